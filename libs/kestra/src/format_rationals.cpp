// The rational formatter: RATIONAL and SRATIONAL values. Where a rule's
// result is a rounded or truncated quotient of two integers it is computed in
// integer arithmetic, so a quotient that is mathematically whole (1/99 s,
// F8) never loses one to floating-point error before truncation.
#include "format_rules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kestra {

namespace {

// One value: numerator and denominator with a denominator of 0 read as 1.
struct Ratio {
    int64_t n = 0;
    int64_t d = 1;
    bool negative() const { return (n < 0) != (d < 0) && n != 0; }
    uint64_t magnitude() const { return static_cast<uint64_t>(std::llabs(n)); }
    uint64_t divisor() const { return static_cast<uint64_t>(std::llabs(d)); }
    double value() const { return double(n) / double(d); }
};

Ratio ratioAt(const std::vector<uint32_t>& w, size_t i, bool isSigned)
{
    uint32_t n = 2 * i < w.size() ? w[2 * i] : 0;
    uint32_t d = 2 * i + 1 < w.size() ? w[2 * i + 1] : 0;
    if (d == 0)
        d = 1;
    if (isSigned)
        return {static_cast<int32_t>(n), static_cast<int32_t>(d)};
    return {n, d};
}

// The k of a denominator 10^k, else 0.
int decimalCount(int64_t d)
{
    if (d <= 0)
        return 0;
    int k = 0;
    while (d % 10 == 0) {
        d /= 10;
        ++k;
    }
    return d == 1 ? k : 0;
}

uint64_t pow10(int k)
{
    uint64_t p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// |n/d| rounded half up to `unitsPerOne` steps: floor(|n/d| * u + 1/2).
uint64_t roundedSteps(const Ratio& r, uint64_t unitsPerOne)
{
    return (2 * r.magnitude() * unitsPerOne + r.divisor()) / (2 * r.divisor());
}

// A value with its denominator's decimal count: whole part and, for k > 0,
// exactly k fraction digits.
struct Decimal {
    uint64_t whole = 0;
    uint64_t fraction = 0;
    int digits = 0;
};

Decimal decimalOf(const Ratio& r)
{
    int k = decimalCount(r.d);
    if (k == 0)
        return {roundedSteps(r, 1), 0, 0};
    uint64_t scale = pow10(k);
    return {r.magnitude() / scale, r.magnitude() % scale, k};
}

void appendDecimal(TextBuilder& t, const Decimal& v)
{
    if (v.digits > 0)
        t.appendf("%llu.%0*llu", (unsigned long long)v.whole, v.digits, (unsigned long long)v.fraction);
    else
        t.appendf("%llu", (unsigned long long)v.whole);
}

// F-numbers with one decimal below F10 (F2.8, F11).
void fNumber(TextBuilder& t, uint64_t tenths, bool plain)
{
    uint64_t whole = tenths / 10;
    const char* prefix = plain ? "" : "F";
    if (whole < 10)
        t.appendf("%s%llu.%01llu", prefix, (unsigned long long)whole, (unsigned long long)(tenths % 10));
    else
        t.appendf("%s%llu", prefix, (unsigned long long)whole);
}

// The floating-point form for values computed from powers (APEX).
void fNumberFromDouble(TextBuilder& t, double f, bool plain)
{
    double v = f + 0.05;
    if (!(v >= 0) || v > 4e9)
        v = 0;
    auto whole = static_cast<uint64_t>(v);
    auto tenth = static_cast<uint64_t>((v - double(whole)) * 10);
    fNumber(t, whole * 10 + std::min<uint64_t>(tenth, 9), plain);
}

void sign(TextBuilder& t, const Ratio& r)
{
    if (r.negative())
        t.append('-');
}

// ExposureTime (0x829A). Zero shows as 0 sec.; times of a quarter second up
// to one second show tenths, shorter ones as 1/n, longer whole seconds.
void exposureTime(TextBuilder& t, const Ratio& r, bool plain)
{
    const char* unit = plain ? "" : " sec.";
    if (r.n == 0) {
        t.appendf("0%s", unit);
        return;
    }
    sign(t, r);
    uint64_t n = r.magnitude(), d = r.divisor();
    if (n >= d)
        t.appendf("%llu%s", (unsigned long long)(n / d), unit);
    else if (4 * n > d)
        t.appendf("0.%llu%s", (unsigned long long)(10 * n / d), unit);
    else
        t.appendf("1/%llu%s", (unsigned long long)(d / n), unit);
}

// ShutterSpeedValue (0x9201), APEX: t = 2^-v seconds.
void shutterSpeed(TextBuilder& t, const Ratio& r, bool plain)
{
    double v = r.value();
    auto clamp = [](double x) { return x >= 0 && x < 4e9 ? static_cast<unsigned long long>(x) : 0ULL; };
    if (v <= 0)
        t.appendf(plain ? "%llu" : "%llu sec.", clamp(std::pow(2.0, -v)));
    else
        t.appendf(plain ? "1/%llu" : "1/%llu sec.", clamp(std::pow(2.0, v)));
}

// One decimal, rounded half up: CompressedBitsPerPixel, SubjectDistance,
// FocalLength.
void oneDecimal(TextBuilder& t, const Ratio& r, const char* unit, bool plain)
{
    sign(t, r);
    uint64_t tenths = roundedSteps(r, 10);
    t.appendf("%llu.%llu%s", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10),
              plain ? "" : unit);
}

// BrightnessValue, ExposureBiasValue: signed, two decimals (-1/3 is -0.33).
void twoDecimals(TextBuilder& t, const Ratio& r)
{
    sign(t, r);
    uint64_t hundredths = roundedSteps(r, 100);
    t.appendf("%llu.%02llu", (unsigned long long)(hundredths / 100), (unsigned long long)(hundredths % 100));
}

// LensSpecification (0xA432): 24-70mm, F2.8-4.0.
void lensSpecification(TextBuilder& t, const std::vector<uint32_t>& w, bool isSigned, bool plain)
{
    static const char* const kBefore[4] = {"", "", ", F", ""};
    static const char* const kBeforePlain[4] = {"", "", ", ", ""};
    static const char* const kAfter[4] = {"-", "mm", "-", ""};
    static const char* const kAfterPlain[4] = {"-", "", "-", ""};
    for (size_t i = 0; i < 4; ++i) {
        Ratio r = ratioAt(w, i, isSigned);
        t.append((plain ? kBeforePlain : kBefore)[i]);
        sign(t, r);
        appendDecimal(t, decimalOf(r));
        t.append((plain ? kAfterPlain : kAfter)[i]);
    }
}

// GPS latitude, longitude (and their destinations): degrees, minutes and
// seconds, each followed by its label.
void coordinate(TextBuilder& t, const std::vector<uint32_t>& w, bool isSigned, const TextSource& text)
{
    static const uint32_t kLabels[3] = {kTextDegrees, kTextMinutes, kTextSeconds};
    size_t values = std::max<size_t>(3, w.size() / 2);
    for (size_t i = 0; i < values; ++i) {
        Ratio r = ratioAt(w, i, isSigned);
        if (i >= 3)
            t.append(' ');
        sign(t, r);
        appendDecimal(t, decimalOf(r));
        if (i < 3)
            t.append(text.string(kLabels[i]));
        if (t.str().size() >= kTextLimit)
            break;
    }
}

// GPSTimeStamp (0x0007): hh:mm:ss.
void gpsTime(TextBuilder& t, const std::vector<uint32_t>& w, bool isSigned)
{
    size_t values = std::max<size_t>(3, w.size() / 2);
    for (size_t i = 0; i < values; ++i) {
        Ratio r = ratioAt(w, i, isSigned);
        sign(t, r);
        // floor(n/d + 0.05)
        uint64_t whole = (20 * r.magnitude() + r.divisor()) / (20 * r.divisor());
        t.appendf(i == 2 ? "%02llu" : "%02llu:", (unsigned long long)whole);
        if (t.str().size() >= kTextLimit)
            break;
    }
}

} // namespace

void appendRationalList(TextBuilder& t, const std::vector<uint32_t>& words, bool isSigned)
{
    std::string out;
    for (size_t i = 0; i < words.size() / 2 && out.size() < kTextLimit; ++i) {
        Ratio r = ratioAt(words, i, isSigned);
        if (r.negative())
            out += '-';
        Decimal v = decimalOf(r);
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v.whole).ptr);
        if (v.digits > 0) {
            char* end = std::to_chars(digits, digits + sizeof digits, v.fraction).ptr;
            out += '.';
            out.append(size_t(v.digits) - size_t(end - digits), '0');
            out.append(digits, end);
        }
        out += ", ";
    }
    t.append(out);
    t.cutTwo();
}

std::string formatRationals(const FormatRequest& req, const Elements& e, const TextSource& text)
{
    TextBuilder t;
    bool isSigned = req.type == 10;
    Ratio first = ratioAt(e.words, 0, isSigned);
    switch (req.tag) {
    case 0x011A:
    case 0x011B:
        sign(t, first);
        t.appendf("%llu", (unsigned long long)(first.magnitude() / first.divisor()));
        break;
    case 0x829A:
        exposureTime(t, first, req.plain);
        break;
    case 0x829D:
        if (first.negative())
            t.append('-');
        fNumber(t, roundedSteps(first, 10), req.plain);
        break;
    case 0x9202:
    case 0x9205: {
        Ratio apex = ratioAt(e.words, 0, true);
        fNumberFromDouble(t, std::pow(2.0, apex.value() * 0.5), req.plain);
        break;
    }
    case 0x9201:
        shutterSpeed(t, ratioAt(e.words, 0, true), req.plain);
        break;
    case 0x9102:
        oneDecimal(t, first, " bit/pixel", req.plain);
        break;
    case 0x9206:
        oneDecimal(t, first, " m", req.plain);
        break;
    case 0x920A:
        oneDecimal(t, first, " mm", req.plain);
        break;
    case 0x9203:
    case 0x9204:
        twoDecimals(t, ratioAt(e.words, 0, true));
        break;
    case 0xA404: {
        std::vector<uint32_t> words = e.words;
        // A zoom ratio of 0 means no digital zoom: show 1.
        if (words.size() >= 2 && first.magnitude() / first.divisor() == 0)
            words[0] = words[1] ? words[1] : 1;
        appendRationalList(t, words, isSigned);
        break;
    }
    case 0xA432:
        lensSpecification(t, e.words, isSigned, req.plain);
        break;
    case 0x0002:
    case 0x0004:
    case 0x0014:
    case 0x0016:
        coordinate(t, e.words, isSigned, text);
        break;
    case 0x0007:
        gpsTime(t, e.words, isSigned);
        break;
    default:
        appendRationalList(t, e.words, isSigned);
        break;
    }
    return t.take();
}

} // namespace kestra
