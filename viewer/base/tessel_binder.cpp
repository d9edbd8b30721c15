/*
 * Expands the slot list to fill the entry table, which is emptied again if the library is
 * rejected.
 */
#include "tessel_binder.h"

namespace pelora::viewer {

CTessel::CTessel(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
    PELORA_TESSEL_SLOTS(PELORA_BIND_ENTRY)
    if (entries_.tesGetFileVersionEx == nullptr) {
        module_.close();
        entries_ = {};
    }
}

} // namespace pelora::viewer
