/*
 * Binds the picture library's entry points and reads its import filter text.
 */
#include "lumora_binder.h"

namespace pelora::viewer {

CLumora::CLumora(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
    PELORA_LUMORA_SLOTS(PELORA_BIND_ENTRY)
}

std::string CLumora::importFilter() const
{
    const auto get = entries_.lumGetCodecFilter;
    if (get == nullptr)
        return {};
    // The first call only asks for the length, which leaves out the terminator. The second must
    // return the same length, or the text is dropped.
    const int32_t length = get(LUM_FILTER_IMPORT, nullptr, 0);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (get(LUM_FILTER_IMPORT, text.data(), static_cast<uint32_t>(text.size())) != length)
        return {};
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace pelora::viewer
