/*
 * Cuts a text library resource into template parts, checks them, and builds output text from a
 * format and its arguments. Loading works on a local template: lengths first, then the resource,
 * the closing NULs and the placeholder counts, and only a template that passes them all is moved
 * to the caller. Filling is separate: it sees only the format it is given, not the template or its
 * loaded flag, so loading has to come first.
 */
#include "report_template.h"

#include <charconv>
#include <cstdio>
#include <numeric>

namespace kestra {

namespace {

// Occurrences of "%s", each search going on two characters after the last
// match.
int countStrings(std::string_view part)
{
    int count = 0;
    for (size_t at = part.find("%s"); at != std::string_view::npos; at = part.find("%s", at + 2))
        ++count;
    return count;
}

// The tokens in this order; each may be one of several alternatives.
bool holdsInOrder(std::string_view part,
                  std::initializer_list<std::initializer_list<std::string_view>> tokens)
{
    size_t from = 0;
    for (auto alternatives : tokens) {
        // npos is the largest size_t, so an alternative that is not found loses to one that is,
        // and the earliest match wins.
        size_t best = std::string_view::npos;
        for (std::string_view token : alternatives)
            best = std::min(best, part.find(token, from));
        if (best == std::string_view::npos)
            return false;
        from = best + 2;
    }
    return true;
}

bool placeholdersValid(const ReportTemplate& t)
{
    // Parts 8 and 9 may be absent; an empty part elsewhere fails its count. All eleven present
    // therefore means both optional parts are there, and part 10 must then hold two more strings.
    const bool longForm = t.presentParts == 11;
    constexpr int kStrings[10] = {3, 2, 2, 4, 1, 1, 1, 2, 3, 4};
    for (size_t i = 0; i < 10; ++i) {
        if ((i == 8 || i == 9) && t.lengths[i] == 0)
            continue;
        if (countStrings(t.part(i)) != kStrings[i])
            return false;
    }
    if (!holdsInOrder(t.part(0), {{"%s"}, {"%04x", "%x", "%d"}, {"%s"}, {"%s"}}))
        return false;
    if (!holdsInOrder(t.part(2), {{"%d"}, {"%s"}, {"%s"}, {"%d"}}))
        return false;
    return countStrings(t.part(10)) == (longForm ? 29 : 27);
}

} // namespace

int32_t loadTemplate(const TextSource& text, const KesTemplateJob& job, ReportTemplate& out)
{
    ReportTemplate t;
    uint64_t sum = 0;
    for (size_t i = 0; i < kTemplateParts; ++i) {
        t.lengths[i] = job.PartLengths[i];
        // Parts lie back to back: lengths 5 and 3 give starts 0 and 5. The 64-bit sum cannot wrap
        // on eleven 32-bit lengths.
        t.starts[i] = static_cast<size_t>(sum);
        sum += job.PartLengths[i];
        if (job.PartLengths[i])
            ++t.presentParts;
    }
    if (sum < 1 || sum != job.TotalLength)
        return KES_TEMPLATE_LENGTHS;
    if (!text.getResource)
        return KES_TEMPLATE_MISSING;
    uint32_t size = 0;
    const void* resource = text.getResource("HTML_FORM", job.ResourceId, &size);
    // A resource shorter than the parts it should hold is as good as missing:
    // reading the parts would run past its end.
    if (!resource || sum < 9 || size < sum)
        return KES_TEMPLATE_MISSING;
    const char* bytes = static_cast<const char*>(resource);
    t.buffer.assign(bytes, bytes + sum);
    // part() drops the last byte of a part unseen, so that byte has to be the NUL.
    for (size_t i = 0; i < kTemplateParts; ++i)
        if (t.lengths[i] && t.buffer[t.starts[i] + t.lengths[i] - 1] != '\0')
            return KES_TEMPLATE_FORM;
    if (!placeholdersValid(t))
        return KES_TEMPLATE_PLACEHOLDERS;
    t.loaded = true;
    out = std::move(t);
    return KES_OK;
}

void fillTemplate(std::string& out, std::string_view format, std::span<const TemplateArg> args)
{
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        if (format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool zero = false;
        if (format[j] == '0') {
            zero = true;
            ++j;
        }
        int width = 0;
        // The bound keeps the width to 999 at most; a fourth digit is then taken as the conversion
        // and leaves the '%' as plain text.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 100)
            width = width * 10 + (format[j++] - '0');
        char conversion = j < format.size() ? format[j] : '\0';
        if (conversion != 's' && conversion != 'd' && conversion != 'x') {
            out.push_back(c);
            continue;
        }
        // The loop's own increment steps past the conversion letter. Without an argument not even
        // the padding is written.
        i = j;
        if (next == args.end())
            continue;
        const TemplateArg& arg = *next++;
        std::string piece;
        if (conversion == 's') {
            if (auto s = std::get_if<std::string_view>(&arg))
                piece = *s;
            else
                piece = std::to_string(std::get<int64_t>(arg));
        } else {
            // Text given to a numeric conversion prints as 0.
            int64_t v = std::holds_alternative<int64_t>(arg) ? std::get<int64_t>(arg) : 0;
            char digits[32];
            auto r = conversion == 'x'
                         ? std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(v), 16)
                         : std::to_chars(digits, digits + sizeof digits, v);
            piece.assign(digits, r.ptr);
        }
        // Zeros go behind a minus sign: -42 under %05d becomes -0042. Longer pieces are never cut.
        if (piece.size() < size_t(width))
            piece.insert(zero ? (piece[0] == '-' ? 1 : 0) : 0, size_t(width) - piece.size(),
                         zero ? '0' : ' ');
        out += piece;
    }
}

} // namespace kestra
