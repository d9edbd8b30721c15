#include "float_conversion.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace tessel::numeric {

int32_t truncateToInt32(double value)
{
    // Both bounds are exact doubles; NaN fails both comparisons.
    if (value > -2147483649.0 && value < 2147483648.0) {
        return int32_t(value);
    }
    return INT32_MIN;
}

int64_t truncateToInt64(double value)
{
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        return int64_t(value);
    }
    return INT64_MIN;
}

std::optional<std::string> doubleText(double value, int32_t format)
{
    static const char* const formats[] = {"%e", "%f", "%g", "%a"};
    if (format < 0 || format > 3) {
        return std::nullopt;
    }
    // The host may have switched LC_NUMERIC to a locale with a decimal comma;
    // these texts are data, so they are always written in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = cLocale != locale_t(0) ? uselocale(cLocale) : locale_t(0);
    // "%f" of the largest doubles needs 316 characters.
    char text[400];
    const int length = std::snprintf(text, sizeof text, formats[format], value);
    if (previous != locale_t(0)) {
        uselocale(previous);
    }
    if (length < 0) {
        return std::nullopt;
    }
    std::string result(text);
    if (result.size() > kDoubleTextLongest) {
        result.resize(kDoubleTextLongest);
    }
    return result;
}

} // namespace tessel::numeric
