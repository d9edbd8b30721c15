/*
 * Binds a library's exported functions by name into a table of pointers.
 */
#include "tessel_binder.h"

namespace pelora::viewer {

CTessel::CTessel(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
#define PELORA_BIND(name) entries_.name = reinterpret_cast<decltype(entries_.name)>(module_.symbol(#name));
    PELORA_TESSEL_SLOTS(PELORA_BIND)
#undef PELORA_BIND
    if (entries_.tesGetFileVersionEx == nullptr) {
        // Pointers into a closed module would dangle, so the table is cleared too.
        module_.close();
        entries_ = {};
    }
}

} // namespace pelora::viewer
