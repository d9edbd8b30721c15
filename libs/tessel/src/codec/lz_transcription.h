// Test oracle: the Lempel-Ziv coder written out step by step the plain way
// (byte-wise comparisons, one bit at a time, a real ring buffer in the
// expander), with none of the shortcuts of lz_compress.cpp and lz_expand.cpp.
// The tests require both to agree byte for byte.
#ifndef TESSEL_CODEC_LZ_TRANSCRIPTION_H
#define TESSEL_CODEC_LZ_TRANSCRIPTION_H

#include "lz_format.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessel::codec::transcription {

class BitSink {
public:
    // Bits fill each byte from the least significant end. used_ counts the bits taken in the last
    // byte, and 0 means the next bit opens a new byte.
    void bit(int b)
    {
        if (used_ == 0) {
            bytes_.push_back(0);
        }
        if (b != 0) {
            bytes_.back() = uint8_t(bytes_.back() | (1u << used_));
        }
        used_ = (used_ + 1) % 8;
    }
    void field(uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            bit(int((value >> i) & 1u));
        }
    }
    // Complete bytes only.
    std::vector<uint8_t> complete() const
    {
        std::vector<uint8_t> out = bytes_;
        // Drops an unfinished last byte. Since compress() ends with eight zero bits, the dropped
        // bits are padding: 19 token bits become 27 and give 3 bytes, and 16 become 24 and also
        // give 3.
        if (used_ != 0) {
            out.pop_back();
        }
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// nullopt when the pack would not be smaller (or the mode is bad).
inline std::optional<std::vector<uint8_t>> compress(const std::vector<uint8_t>& source, uint32_t mode)
{
    const auto window = lzWindowFor(mode);
    if (!window || source.empty()) {
        return std::nullopt;
    }
    const int N = int(window->size), F = int(window->longestMatch);
    const int NIL = N;
    // The bytes from slot N on mirror the start of the ring, so a comparison starting near slot N
    // - 1 can run on without wrapping.
    std::vector<uint8_t> ring(N + F + 1, 0);
    // Entry NIL is a real element: relinking may write dad[NIL] when a child is absent, which
    // spares a test, and nothing reads it back.
    std::vector<int> lson(N + 257, NIL), rson(N + 257, NIL), dad(N + 257, NIL);
    int matchLength = 0, matchPosition = 0;

    auto insert = [&](int r) {
        // A root has no string of its own, so the first step goes right and a whole tree hangs
        // from rson of its root.
        int cmp = 1, p = N + 1 + ring[r], misses = 0;
        rson[r] = lson[r] = NIL;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != NIL)
                    p = rson[p];
                else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != NIL)
                    p = lson[p];
                else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            int i;
            // Starts at 1 because strings in one tree share their first byte.
            for (i = 1; i < F; i++) {
                if ((cmp = ring[r + i] - ring[p + i]) != 0)
                    break;
            }
            // Strictly longer, so among equal lengths the first node met on the way down supplies
            // the position.
            if (i > matchLength) {
                matchPosition = p;
                misses = 0;
                if ((matchLength = i) >= F)
                    break;
            } else if (++misses == 21) {
                break;
            }
        }
        // Reached after a full match or the 21st miss: r takes over the parent and both children
        // of p.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        // Marks p as outside the trees, so the later remove(p) returns at once.
        dad[p] = NIL;
    };
    auto remove = [&](int p) {
        int q;
        if (dad[p] == NIL)
            return;
        if (rson[p] == NIL)
            q = lson[p];
        else if (lson[p] == NIL)
            q = rson[p];
        else {
            // With two children, the replacement is the largest node of the left subtree. If that
            // is not the left child itself, its own left subtree first moves up into its place;
            // lson[q] has to be read for this before it is overwritten.
            q = lson[p];
            if (rson[q] != NIL) {
                do {
                    q = rson[q];
                } while (rson[q] != NIL);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = NIL;
    };

    const bool delta = lzDeltaFilterOn(mode);
    std::size_t next = 0;
    uint8_t previous = 0;
    auto take = [&]() {
        // Callers check next against the source size first. With the filter on, bytes 10, 12, 11
        // become 10, 2, 255.
        uint8_t b = source[next++];
        if (!delta)
            return b;
        uint8_t d = uint8_t(b - previous);
        previous = b;
        return d;
    };

    BitSink out;
    int s = 0, r = N - F, len = 0;
    for (; len < F && next < source.size(); len++)
        ring[r + len] = take();
    // Enters the F strings that start in the zeros before the first position, so early input can
    // match them. The string at r goes in last because matchLength and matchPosition describe the
    // latest insertion.
    for (int i = 1; i <= F; i++)
        insert(r - i);
    insert(r);
    do {
        // Near the end of the input, a comparison can run past the len bytes still to be coded.
        if (matchLength > len)
            matchLength = len;
        if (matchLength < 3) {
            matchLength = 1;
            out.bit(1);
            out.field(ring[r], 8);
        } else {
            out.bit(0);
            // Lengths are stored less 3. A match of 12 gives m = 9: a zero flag, then 2 in two
            // bits and 4 in three bits.
            const uint32_t m = uint32_t(matchLength - 3);
            if (m == 0)
                out.field(0, 2);
            else if (m <= 4) {
                out.field(1, 2);
                out.field(m - 1, 2);
            } else if (m <= 12) {
                out.field(2, 2);
                out.field(m - 5, 3);
            } else if (m <= 16) {
                out.field(3, 2);
                out.field(0, 2);
                out.field(m - 13, 2);
            } else if (m <= 20) {
                out.field(3, 2);
                out.field(1, 2);
                out.field(m - 17, 2);
            } else if (m <= 36) {
                out.field(3, 2);
                out.field(2, 2);
                out.field(m - 21, 4);
            } else {
                out.field(3, 2);
                out.field(3, 2);
                // Unlike the shorter classes, this one stores m without subtracting its lower
                // bound.
                out.field(m, int(window->longLengthBits));
            }
            // The position is the absolute ring slot, not a distance back, so the expander must
            // start at the same slot.
            out.field(uint32_t(matchPosition), int(window->positionBits));
        }
        // Saved because each insert() below overwrites matchLength.
        const int last = matchLength;
        int i = 0;
        for (; i < last && next < source.size(); i++) {
            // The string at s leaves its tree before its first byte is overwritten, so strings in
            // the trees never change.
            remove(s);
            const uint8_t c = take();
            ring[s] = c;
            // Keeps the mirror past slot N equal to the first F - 1 slots.
            if (s < F - 1)
                ring[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            insert(r);
        }
        // With the input used up, the window still slides over the rest of the token, and len
        // shrinks by one per step. Nothing is inserted once no bytes remain.
        while (i++ < last) {
            remove(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                insert(r);
        }
    } while (len > 0);
    // Pushes the last token bits into a complete byte; complete() then cuts the surplus.
    out.field(0, 8);
    std::vector<uint8_t> coded = out.complete();
    if (coded.size() >= source.size() - 1) {
        return std::nullopt;
    }
    return coded;
}

// The expander as the format describes it, over a ring of N + F + 1 bytes.
// Returns the bytes produced (possibly fewer than size when the pack ends).
inline std::vector<uint8_t> expand(const std::vector<uint8_t>& coded, uint32_t mode, std::size_t size)
{
    const auto window = lzWindowFor(mode);
    const int N = int(window->size), F = int(window->longestMatch);
    std::vector<uint8_t> ring(N + F + 1, 0), out;
    std::size_t bitAt = 0;
    // Reads a value least significant bit first, mirroring BitSink::field, and returns false when
    // the coded bytes run out.
    auto field = [&](int width, uint32_t& value) {
        value = 0;
        for (int i = 0; i < width; ++i, ++bitAt) {
            if (bitAt / 8 >= coded.size())
                return false;
            value |= uint32_t((coded[bitAt / 8] >> (bitAt % 8)) & 1u) << i;
        }
        return true;
    };
    // The same start slot and zeroed ring as in compress(), so that stored positions mean the same
    // bytes.
    int r = N - F;
    while (out.size() < size) {
        uint32_t flag, v, g, m, p;
        if (!field(1, flag))
            break;
        if (flag) {
            if (!field(8, v))
                break;
            ring[r] = uint8_t(v);
            r = (r + 1) & (N - 1);
            out.push_back(uint8_t(v));
            continue;
        }
        if (!field(2, g))
            break;
        if (g == 0)
            m = 0;
        else if (g == 1) {
            if (!field(2, v))
                break;
            m = 1 + v;
        } else if (g == 2) {
            if (!field(3, v))
                break;
            m = 5 + v;
        } else {
            uint32_t h;
            if (!field(2, h))
                break;
            if (h == 0) {
                if (!field(2, v))
                    break;
                m = 13 + v;
            } else if (h == 1) {
                if (!field(2, v))
                    break;
                m = 17 + v;
            } else if (h == 2) {
                if (!field(4, v))
                    break;
                m = 21 + v;
            } else {
                if (!field(int(window->longLengthBits), m))
                    break;
            }
        }
        if (!field(int(window->positionBits), p))
            break;
        // Copies m + 3 bytes one at a time, since the source may overlap what is being written:
        // with p one slot behind r, the previous byte is repeated. The size limit can cut the last
        // match short.
        for (uint32_t k = 0; k <= m + 2 && out.size() < size; ++k) {
            const uint8_t c = ring[(p + k) & uint32_t(N - 1)];
            ring[r] = c;
            r = (r + 1) & (N - 1);
            out.push_back(c);
        }
    }
    // Undone after expansion because the ring must hold filtered bytes, as it did when coding. 10,
    // 2, 255 sums back to 10, 12, 11.
    if (lzDeltaFilterOn(mode)) {
        uint8_t previous = 0;
        for (uint8_t& b : out) {
            b = uint8_t(b + previous);
            previous = b;
        }
    }
    return out;
}

} // namespace tessel::codec::transcription

#endif
