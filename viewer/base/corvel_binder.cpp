#include "corvel_binder.h"

namespace pelora::viewer {

CCorvel::CCorvel(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
    PELORA_CORVEL_SLOTS(PELORA_BIND_ENTRY)
    // The version is read from the very file the loader opened, so that a
    // copy elsewhere on the search path cannot vouch for this one.
    int32_t major = 0;
    const bool accepted =
        entries_.corGetFileVersion != nullptr &&
        entries_.corGetFileVersion(module_.path().c_str(), &major, nullptr, nullptr, nullptr) == 0 &&
        major == RequiredMajor;
    if (!accepted) {
        module_.close();
        entries_ = {};
    }
}

CCorvel::~CCorvel()
{
    module_.close();
    entries_ = {};
}

} // namespace pelora::viewer
