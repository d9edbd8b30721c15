// The integer formatter: SHORT, LONG and SLONG values. Enumerated tags of
// TIFF 6.0, Exif 2.32 and the GPS attributes map each value to a wording of
// the text library; values without a wording show as hexadecimal.
#include "format_rules.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace kestra {

namespace {

using Pairs = std::initializer_list<std::pair<uint32_t, uint32_t>>;

// Returns the identifier paired with v, or 0 if there is none. As 0 means "no wording" to the
// callers, no table may use it as an identifier.
uint32_t pick(uint32_t v, Pairs pairs)
{
    for (auto [value, id] : pairs)
        if (value == v)
            return id;
    return 0;
}

// Values lo..hi map to consecutive identifiers counting down from first.
uint32_t countDown(uint32_t v, uint32_t lo, uint32_t hi, uint32_t first)
{
    // The range test comes first, so the unsigned subtraction cannot wrap. With lo 1, hi 8 and
    // first 0xFFB0, the value 6 gives 0xFFB0 - 5 = 0xFFAB.
    return v >= lo && v <= hi ? first - (v - lo) : 0;
}

// Maps the first element v of an enumerated tag to a wording identifier; 0 makes formatIntegers
// show the elements as hexadecimal. Only tag 0x0212 looks at the second element.
uint32_t wordingFor(uint16_t tag, uint32_t v, uint32_t second)
{
    switch (tag) {
    case 0x001E:
        return pick(v, {{0, 0xFED9}, {1, 0xFED8}});
    case 0x00FF:
        return pick(v, {{1, 0xFFDC}, {2, 0xFFDB}, {3, 0xFFDA}});
    case 0x0103:
        return pick(
            v,
            {{1, 0xFFB4}, {2, 0xFFD9}, {3, 0xFFD8}, {4, 0xFFD7}, {5, 0xFFD6}, {6, 0xFFB3}, {32773, 0xFFD5}});
    case 0x0106:
        return pick(v, {{0, 0xFFD4},
                        {1, 0xFFD3},
                        {2, 0xFFB1},
                        {3, 0xFFD2},
                        {4, 0xFFD1},
                        {5, 0xFFD0},
                        {6, 0xFFB2},
                        {8, 0xFFCF}});
    case 0x0107:
        return pick(v, {{1, 0xFFCE}, {2, 0xFFCD}, {3, 0xFFCC}});
    case 0x010A:
        return pick(v, {{1, 0xFFCB}, {2, 0xFFCA}});
    case 0x0112:
        return countDown(v, 1, 8, 0xFFB0);
    case 0x011C:
        return pick(v, {{1, 0xFFA8}, {2, 0xFFA7}});
    case 0x0122:
        return countDown(v, 1, 5, 0xFFC9);
    case 0x0128:
    case 0xA210:
        return pick(v, {{2, 0xFFF9}, {3, 0xFFFA}});
    case 0x013D:
        return pick(v, {{1, 0xFFC4}, {2, 0xFFC3}});
    case 0x014C:
        return pick(v, {{1, 0xFFC2}, {2, 0xFFC1}});
    case 0x0152:
        return pick(v, {{0, 0xFFC0}, {1, 0xFFBF}, {2, 0xFFBE}});
    case 0x0212:
        // Only the pairs 2, 1 and 2, 2 have a wording; other pairs show as hexadecimal.
        if (v == 2 && second == 1)
            return 0xFFA6;
        if (v == 2 && second == 2)
            return 0xFFA5;
        return 0;
    case 0x0213:
        return pick(v, {{1, 0xFFA4}, {2, 0xFFA3}});
    case 0x8822:
        // Value 0 has an identifier outside the run, while 1 to 8 give 0xFF70 down to 0xFF69.
        return v == 0 ? 0xFFE6 : countDown(v, 1, 8, 0xFF70);
    case 0x8830:
        return countDown(v, 0, 7, 0xFF68);
    case 0x9207:
        // Values outside 1 to 6 share 0xFFE7, so this tag always yields an identifier.
        return v >= 1 && v <= 6 ? countDown(v, 1, 6, 0xFF60) : 0xFFE7;
    case 0x9208:
        if (v == 0)
            return 0xFFE5;
        if (v == 255)
            return 0xFF46;
        // The values have a gap but the identifiers do not: 1 to 4 give 0xFF5A to 0xFF57, and 9 to
        // 24 go on from 0xFF56 to 0xFF47. A 0 from the first run means "outside it", so the second
        // is tried; 5 to 8 are in neither.
        if (uint32_t id = countDown(v, 1, 4, 0xFF5A))
            return id;
        return countDown(v, 9, 24, 0xFF56);
    case 0xA001:
        return pick(v, {{1, 0xFF78}, {65535, 0xFFE4}});
    case 0xA217:
        if (v == 1)
            return 0xFFE6;
        if (uint32_t id = countDown(v, 2, 5, 0xFF37))
            return id;
        // Value 6 is in neither the run above nor these pairs and shows as hexadecimal.
        return pick(v, {{7, 0xFF33}, {8, 0xFF32}});
    case 0xA401:
        return pick(v, {{0, 0xFF2D}, {1, 0xFF2C}});
    case 0xA402:
        return countDown(v, 0, 2, 0xFF2B);
    case 0xA403:
        return pick(v, {{0, 0xFF28}, {1, 0xFF27}});
    case 0xA406:
        return countDown(v, 0, 3, 0xFF26);
    case 0xA407:
        return countDown(v, 0, 4, 0xFF22);
    case 0xA408:
        return countDown(v, 0, 2, 0xFF1D);
    case 0xA409:
        return countDown(v, 0, 2, 0xFF1A);
    case 0xA40A:
        return countDown(v, 0, 2, 0xFF17);
    case 0xA40C:
        return countDown(v, 0, 3, 0xFF14);
    default:
        return 0;
    }
}

// Flash (Exif 2.32, 4.6.5): mode, fired, return light and red-eye, each
// wording ending in a separator of which the last is removed.
void flashText(TextBuilder& t, uint32_t v, const TextSource& text)
{
    // Takes at most the first 255 characters of a wording.
    auto add = [&](uint32_t id) { t.append(text.string(id).substr(0, 255)); };
    // When this bit is set a single wording is the whole result and the other bits are not looked
    // at. Otherwise four parts follow: 0x19 adds 0xFF3C for the mode bits 0x18, 0xFF44 for bit 0,
    // 0xFF43 as both return bits are clear, and 0xFF39 as 0x40 is clear.
    if (v & 0x20) {
        add(0xFF3A);
    } else {
        switch (v & 0x18) {
        case 0x18:
            add(0xFF3C);
            break;
        case 0x10:
            add(0xFF3D);
            break;
        case 0x08:
            add(0xFF3E);
            break;
        default:
            add(0xFF3F);
            break;
        }
        add(v & 0x01 ? 0xFF44 : 0xFF45);
        switch (v & 0x06) {
        case 6:
            add(0xFF40);
            break;
        case 4:
            add(0xFF41);
            break;
        case 2:
            add(0xFF42);
            break;
        default:
            add(0xFF43);
            break;
        }
        add(v & 0x40 ? 0xFF38 : 0xFF39);
    }
    t.cutTwo();
}

// Every number of the value: SLONG as signed, the others unsigned.
void number(TextBuilder& t, const FormatRequest& r, uint32_t v, const char* suffix)
{
    // The same 32 bits 0xFFFFFFFF show as -1 for SLONG and as 4294967295 for the other types.
    if (r.type == 9)
        t.appendf("%d%s", static_cast<int32_t>(v), suffix);
    else
        t.appendf("%u%s", v, suffix);
}

// Shows every element with at least four digits and more only where needed: 5 gives 0x0005 and
// 0x12345 gives 0x12345. Elements past the text limit are left out.
void hexList(TextBuilder& t, const Elements& e)
{
    // Built in one buffer: a value of thousands of elements would otherwise
    // cost a call per element.
    std::string out;
    // A four-digit item takes eight characters with its separator, the longest twelve. The loop
    // stops once the limit is reached, so the text never exceeds the limit by more than one item.
    out.reserve(std::min<size_t>(e.words.size() * 8, kTextLimit + 12));
    for (uint32_t w : e.words) {
        int digits = 4;
        // Testing digits < 8 first keeps the shift at 28 bits or less; shifting a 32-bit value by
        // 32 would be undefined.
        while (digits < 8 && (w >> (4 * digits)) != 0)
            ++digits;
        out += "0x";
        for (int i = digits - 1; i >= 0; --i)
            out += "0123456789abcdef"[(w >> (4 * i)) & 15];
        out += ", ";
        if (out.size() >= kTextLimit)
            break;
    }
    t.append(out);
    t.cutTwo();
}

} // namespace

// Tags that are plain numbers, lists, flash bits or areas are written directly; the rest go
// through wordingFor. A plain request drops the unit but keeps the number.
std::string formatIntegers(const FormatRequest& r, const Elements& e, const TextSource& text)
{
    TextBuilder t;
    uint32_t v = e.word(0);
    switch (r.tag) {
    case 0x0100:
    case 0x0101:
    case 0xA002:
    case 0xA003:
        number(t, r, v, r.plain ? "" : " pixel");
        return t.take();
    case 0xA405:
        number(t, r, v, r.plain ? "" : " mm");
        return t.take();
    case 0x8831:
    case 0x8832:
    case 0x8834:
    case 0x8835:
        number(t, r, v, "");
        return t.take();
    case 0x0102:
    case 0x0115:
    case 0x8827:
        for (uint32_t w : e.words) {
            number(t, r, w, ", ");
            if (t.str().size() >= kTextLimit)
                break;
        }
        t.cutTwo();
        return t.take();
    case 0x9209:
        flashText(t, v, text);
        return t.take();
    case 0x9214:
    case 0xA214:
        // x, y for a point; x, y; w, h for a rectangle.
        for (size_t i = 0; i < e.words.size(); ++i) {
            // Elements 10, 20, 30, 40 give "10, 20; 30, 40". Both separators are two characters
            // long, so cutTwo fits whether the value ends after the second element or a later one.
            number(t, r, e.words[i], i == 1 ? "; " : ", ");
            if (t.str().size() >= kTextLimit)
                break;
        }
        t.cutTwo();
        return t.take();
    default:
        break;
    }
    // A wording stands for the whole value, even if more elements follow; without one, hexList
    // shows them too.
    if (uint32_t id = wordingFor(r.tag, v, e.word(1)))
        t.append(text.string(id));
    else
        hexList(t, e);
    return t.take();
}

} // namespace kestra
