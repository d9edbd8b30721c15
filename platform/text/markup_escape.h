// Escaping outside text for HTML text and attribute values: the five
// characters markup gives meaning to become character references, every
// other byte (UTF-8 included) stands as it is. Used wherever a file name or
// other outside text goes into a report page, so a name holding '<' or a
// quote cannot change the page's markup.
#pragma once

#include <string>
#include <string_view>

namespace pelora::platform {

inline std::string escapeMarkup(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace pelora::platform
