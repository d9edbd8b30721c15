/*
 * Looks up each listed slot by its own name; a failed open leaves them all unassigned.
 */
#include "lumora_binder.h"

namespace pelora::viewer {

CLumora::CLumora(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
#define PELORA_BIND(name) entries_.name = reinterpret_cast<decltype(entries_.name)>(module_.symbol(#name));
    PELORA_LUMORA_SLOTS(PELORA_BIND)
#undef PELORA_BIND
}

} // namespace pelora::viewer
