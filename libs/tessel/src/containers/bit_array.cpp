// Up to 64 two-dimensional bit arrays. Bit (row, column) is bit number
// k = row + column * rows, kept in word k / 32 under the mask 1 << (31 - k % 32).
#include "containers/containers.h"

#include <array>
#include <cstdlib>
#include <memory>

namespace tessel::containers {

namespace {

struct FreeWords {
    void operator()(uint32_t* words) const { std::free(words); }
};

struct BitArray {
    std::unique_ptr<uint32_t, FreeWords> words;
    uint32_t rows = 0;
    uint32_t columns = 0;
};

constexpr int kSlots = 64;
std::array<BitArray, kSlots> arrays;
// Bit i is set while slot i holds an array.
uint64_t used = 0;

bool inUse(int32_t slot)
{
    // The range test comes first because shifting by a negative count or by 64 or more is
    // undefined.
    return slot >= 0 && slot < kSlots && (used >> slot & 1u);
}

int32_t create(uint32_t rows, uint32_t columns, int32_t* handle)
{
    int slot = 0;
    while (slot < kSlots && (used >> slot & 1u))
        ++slot;
    if (slot == kSlots)
        return TES_ERROR;
    // Widened before multiplying, so large dimensions cannot wrap around.
    const uint64_t bits = uint64_t{rows} * columns;
    const uint64_t words = (bits + 31) / 32;
    if (words > 0x7FFFFFFFu / 4)
        return TES_ERROR; // the size in bytes must fit the result
    // Zeroed memory makes new bits read as clear. An array without bits still gets one word, so
    // null can only mean failure, yet the size returned is 0.
    auto* memory = static_cast<uint32_t*>(std::calloc(words == 0 ? 1 : words, sizeof(uint32_t)));
    if (!memory)
        return TES_ERROR;
    arrays[slot] = {std::unique_ptr<uint32_t, FreeWords>(memory), rows, columns};
    used |= uint64_t{1} << slot;
    *handle = slot;
    return static_cast<int32_t>(words * 4);
}

} // namespace

int32_t bitArrayCommand(uint32_t command, uint32_t first, uint32_t second, int32_t* handle)
{
    // Handled before the handle check because it needs no handle.
    if (command == TES_BITS_FREE_ALL) {
        for (auto& a : arrays)
            a = {};
        used = 0;
        return kSlots;
    }
    if (!handle)
        return TES_ERROR;
    if (command == TES_BITS_CREATE)
        return create(first, second, handle);
    const int32_t slot = *handle;
    if (!inUse(slot))
        return TES_ERROR;
    BitArray& a = arrays[static_cast<size_t>(slot)];
    if (command == TES_BITS_FREE) {
        // Assigning an empty array frees the words and sets both dimensions to 0.
        a = {};
        used &= ~(uint64_t{1} << slot);
        return slot;
    }
    if (command < TES_BITS_SET || command > TES_BITS_TEST)
        return TES_ERROR;
    // Each index is checked on its own, since a row past the end could otherwise land on a bit of
    // a later column.
    if (first >= a.rows || second >= a.columns)
        return TES_ERROR;
    const uint64_t k = uint64_t{first} + uint64_t{second} * a.rows;
    uint32_t& word = a.words.get()[k / 32];
    // With 3 rows, row 1 of column 2 gives k = 7: word 0, mask 1 << 24.
    const uint32_t mask = 1u << (31 - k % 32);
    switch (command) {
    case TES_BITS_SET:
        word |= mask;
        return 1;
    case TES_BITS_CLEAR:
        word &= ~mask;
        return 0;
    default:
        return (word & mask) ? 1 : 0;
    }
}

} // namespace tessel::containers
