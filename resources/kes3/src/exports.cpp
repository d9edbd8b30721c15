// The two lookups the metadata library binds by name. Both only read constant
// tables, so they cannot fail other than by not finding what is asked for.
#include "kes3text.h"
#include "pelora_export.h"
#include "text_table.h"

#include <algorithm>
#include <cstring>

using namespace pelora::kes3;

PELORA_EXPORT const char* kes3GetString(uint32_t id)
{
    // Identifiers are 16-bit; a wider value must not alias a smaller one.
    if (id > 0xFFFF)
        return nullptr;
    const auto table = stringTable();
    const auto found =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const StringEntry& entry, uint32_t key) { return entry.id < key; });
    return found != table.end() && found->id == id ? found->text : nullptr;
}

PELORA_EXPORT const void* kes3GetResource(const char* type, uint32_t id, uint32_t* size)
{
    if (type == nullptr)
        return nullptr;
    for (const auto& resource : resourceTable()) {
        if (resource.id == id && std::strcmp(resource.type, type) == 0) {
            if (size != nullptr)
                *size = resource.size;
            return resource.bytes;
        }
    }
    return nullptr;
}
