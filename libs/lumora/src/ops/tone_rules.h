// What the tone and quality operations do to one colour. Kept apart from the
// region walking so that the memoised, row-by-row operations can be checked
// against these rules pixel by pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "op_support.h"
#include "ops/colour.h"

namespace lumora::tone {

// curve[i] = trunc((i / 255)^gamma * 255).
inline void gammaCurve(double gamma, uint8_t curve[256])
{
    for (int i = 0; i < 256; ++i)
        curve[i] = clampTruncate(std::pow(i / 255.0, gamma) * 255.0);
}

// Keeps the channels of source that channel does not select (1 red, 2 green,
// 3 blue; anything else takes the whole result).
inline uint32_t limitToChannel(uint32_t source, uint32_t result, int32_t channel)
{
    switch (channel) {
    case 1:
        return packColor(redOf(result), greenOf(source), blueOf(source));
    case 2:
        return packColor(redOf(source), greenOf(result), blueOf(source));
    case 3:
        return packColor(redOf(source), greenOf(source), blueOf(result));
    default:
        return result;
    }
}

// Contrast: luminance low ... low + range becomes 0 ... 255, chroma kept.
inline uint32_t stretchColor(uint32_t color, double low, double range, int32_t channel)
{
    YCbCr c = toYCbCr(color);
    c.y = (c.y - low) * 255.0 / range;
    return limitToChannel(color, fromYCbCr(c), channel);
}

// One colour through a 256-entry curve: one channel, or the luminance with the
// chroma kept. With keep-luminance (0x100) on one channel, the other two are
// set so that the pixel keeps its original luminance and turns neutral.
inline uint32_t curveColor(uint32_t color, const uint8_t curve[256], int32_t channel)
{
    const int32_t which = channel & 15;
    if (which < 1 || which > 3) {
        YCbCr c = toYCbCr(color);
        c.y = curve[clampTruncate(c.y)];
        return fromYCbCr(c);
    }
    uint32_t red = redOf(color), green = greenOf(color), blue = blueOf(color);
    uint32_t& chosen = which == 1 ? red : which == 2 ? green : blue;
    const uint32_t value = curve[chosen];
    chosen = value;
    if (channel & 0x100) {
        const double source = std::trunc(ops::luminanceOf(color));
        const double weight = which == 1 ? 0.2989 : which == 2 ? 0.5866 : 0.1145;
        const double rest = which == 1 ? 0.7011 : which == 2 ? 0.4134 : 0.8855;
        const uint32_t other = clampTruncate(std::min(255.0, std::max(0.0, source - weight * value) / rest));
        if (which != 1)
            red = other;
        if (which != 2)
            green = other;
        if (which != 3)
            blue = other;
    }
    return packColor(red, green, blue);
}

// The parameters of one quality adjustment.
struct QualityShift {
    int32_t hue = 0;        // degrees
    int32_t brightness = 0; // added to Y
    int32_t saturation = 0; // percent added to the chroma magnitude
};

// Turns the chroma by the hue angle, scales it by the saturation and lifts
// the luminance by the brightness.
inline uint32_t shiftQuality(uint32_t color, const QualityShift& shift)
{
    const YCbCr c = toYCbCr(color);
    const double magnitude = std::sqrt(c.cb * c.cb + c.cr * c.cr);
    const double scaled = magnitude + shift.saturation * magnitude / 100.0;
    const double angle = std::atan2(c.cr, c.cb) + shift.hue * std::numbers::pi / 180.0;
    YCbCr out;
    out.y = c.y + shift.brightness;
    out.cb = scaled * std::cos(angle);
    out.cr = scaled * std::sin(angle);
    return fromYCbCr(out);
}

// The same quality shift without the trigonometry. Turning (Cb, Cr) by the
// hue and scaling its length by 1 + saturation / 100 is, in exact arithmetic,
//   Cb' = f (Cb cos h - Cr sin h),  Cr' = f (Cb sin h + Cr cos h);
// the rule's atan2, cos and sin (each within an ulp or two) and this form
// differ by less than 1e-11 in any component. So whenever no component before
// the lift lies within kMargin of 0 and no final component lies within
// kMargin of a whole number, both give the same bytes; otherwise (about one
// pixel in a million) the caller falls back to shiftQuality.
class FastQualityShift {
public:
    static constexpr double kMargin = 1e-6;

    explicit FastQualityShift(const QualityShift& shift)
        : factor_(1.0 + shift.saturation / 100.0),
          cosHue_(std::cos(shift.hue * std::numbers::pi / 180.0)),
          sinHue_(std::sin(shift.hue * std::numbers::pi / 180.0)),
          brightness_(shift.brightness)
    {
    }

    // The shifted colour, or nothing when it sits too close to a boundary to
    // be sure of.
    std::optional<uint32_t> operator()(uint32_t color) const
    {
        const YCbCr c = toYCbCr(color);
        const double cb = factor_ * (c.cb * cosHue_ - c.cr * sinHue_);
        const double cr = factor_ * (c.cb * sinHue_ + c.cr * cosHue_);
        double y = c.y + brightness_;
        double v[3];
        solve(y, cb, cr, v);
        double lowest = 0.0;
        for (double component : v) {
            if (std::fabs(component) < kMargin)
                return std::nullopt; // the lift decision itself is uncertain
            lowest = std::min(lowest, component);
        }
        if (lowest < 0.0) {
            y -= lowest;
            solve(y, cb, cr, v);
        }
        uint32_t bytes[3];
        for (int k = 0; k < 3; ++k) {
            const double clamped = v[k] > 0.0 ? (v[k] < 255.0 ? v[k] : 255.0) : 0.0;
            if (v[k] > 1.0 - kMargin && v[k] < 255.0 + kMargin) {
                const double fraction = v[k] - std::floor(v[k]);
                if (fraction < kMargin || fraction > 1.0 - kMargin)
                    return std::nullopt;
            }
            bytes[k] = uint32_t(clamped);
        }
        return packColor(bytes[0], bytes[1], bytes[2]);
    }

private:
    static void solve(double y, double cb, double cr, double v[3])
    {
        v[0] = 0.999859 * y + 1.14265e-5 * cb + 1.402087703 * cr;
        v[1] = 0.999864 * y - 0.344102 * cb - 0.714225835 * cr;
        v[2] = 1.001063054 * y + 1.771795196 * cb + 0.000231069 * cr;
    }

    double factor_, cosHue_, sinHue_, brightness_;
};

// Squared distance between two colours, the measure of selective quality.
inline int32_t squaredDistance(uint32_t a, uint32_t b)
{
    const int32_t dg = int32_t(greenOf(a)) - int32_t(greenOf(b));
    const int32_t dr = int32_t(redOf(a)) - int32_t(redOf(b));
    const int32_t db = int32_t(blueOf(a)) - int32_t(blueOf(b));
    return dg * dg + dr * dr + db * db;
}

} // namespace lumora::tone
