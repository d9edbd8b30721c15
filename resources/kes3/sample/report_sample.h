// Builds an HTML report page from a text library's template the way the
// report writer does (rows from part 0, blocks into 25 slots, the page from
// part 10), with sample values. Used to look at the page and by the tests.
#ifndef PELORA_KES3_REPORT_SAMPLE_H
#define PELORA_KES3_REPORT_SAMPLE_H

#include "kes3text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelora::kes3 {

// The part lengths the viewer passes when it loads each template.
inline constexpr std::array<uint32_t, 11> kShortFormLengths{285, 226, 204, 347, 71, 3, 91, 33, 0, 0, 505};
inline constexpr std::array<uint32_t, 11> kLongFormLengths{285, 226, 204, 347, 71, 3, 91, 33, 19, 30, 874};
inline constexpr uint32_t kShortFormId = 64000;
inline constexpr uint32_t kLongFormId = 64001;

// Cuts a template resource into its eleven parts (an absent part is empty).
// Nothing when the size is not the sum of the lengths or a present part does
// not end in a NUL at its length.
std::optional<std::vector<std::string>> splitTemplate(const void* bytes, uint32_t size,
                                                      const std::array<uint32_t, 11>& lengths);

// The printf conversions of a format in order ("%s", "%04x", ...); "%%" is
// text, not a conversion.
std::vector<std::string> conversions(std::string_view format);

// The conversions each part must hold, exactly and in this order; part 0's
// tag may be "%04x", "%x" or "%d".
bool partHasPlaceholders(int part, std::string_view format, bool longForm);

struct SampleOptions {
    bool longForm = false;
    bool fileInformation = true; // the seven "key : value" lines
    std::string pictureLink;     // empty: no picture block
    std::string pictureName;
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// The whole page. The parts must have passed partHasPlaceholders; names and
// wordings of the sample entries come from the library's strings.
std::string buildSamplePage(const std::vector<std::string>& parts, Kes3GetStringFn getString,
                            const SampleOptions& options);

} // namespace pelora::kes3

#endif
