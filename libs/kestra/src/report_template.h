// The HTML report templates: eleven NUL-terminated parts taken from the text
// library, checked for the placeholders each part must hold, and filled by
// substituting arguments in order (never by handing a part to printf).
#pragma once

#include "kestra.h"
#include "text_source.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestra {

inline constexpr size_t kTemplateParts = 11;

struct ReportTemplate {
    std::vector<char> buffer;
    std::array<uint32_t, kTemplateParts> lengths{};
    std::array<size_t, kTemplateParts> starts{};
    int presentParts = 0;
    bool loaded = false;

    // A part without its NUL; empty when absent.
    std::string_view part(size_t i) const
    {
        return lengths[i] ? std::string_view(buffer.data() + starts[i], lengths[i] - 1) : std::string_view();
    }
};

// Loads template job.ResourceId into `out`; on failure `out` is unchanged.
int32_t loadTemplate(const TextSource& text, const KesTemplateJob& job, ReportTemplate& out);

using TemplateArg = std::variant<std::string_view, int64_t>;

// Copies `format`, replacing each conversion (%s, %d, %x with an optional
// zero flag and width) by the next argument; %% is a percent sign, any other
// '%' stays as it is, and conversions without an argument left become empty.
void fillTemplate(std::string& out, std::string_view format, std::span<const TemplateArg> args);
inline void fillTemplate(std::string& out, std::string_view format, std::initializer_list<TemplateArg> args)
{
    fillTemplate(out, format, std::span<const TemplateArg>(args.begin(), args.size()));
}

} // namespace kestra
