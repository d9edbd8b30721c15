#include "lumora_binder.h"

namespace pelora::viewer {

CLumora::CLumora(const std::string& folder)
{
    if (!module_.open(folder, FileName))
        return;
    PELORA_LUMORA_SLOTS(PELORA_BIND_ENTRY)
}

} // namespace pelora::viewer
