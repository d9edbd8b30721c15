#include "export_guard.h"
#include "registry/hive_store.h"
#include "tessel.h"

#include <cstring>

using namespace tessel;
using namespace tessel::registry;

namespace {

int32_t setRegData(int32_t root, const char* subKey, const char* valueName, uint32_t type,
                   const uint8_t* data, uint32_t size)
{
    // Null data is accepted together with size 0, which passes on an empty value.
    if (!subKey || (size > 0 && !data))
        return TES_ERROR;
    std::vector<uint8_t> bytes(data, data + size);
    // A null value name becomes the empty name, which stands for the key's default value.
    return writeValue(root, subKey, valueName ? valueName : "", type, std::move(bytes)) == RegStatus::Ok
               ? TES_OK
               : TES_ERROR;
}

int32_t getRegData(int32_t mode, int32_t root, const char* subKey, const char* valueName, uint8_t* data,
                   uint32_t* size)
{
    if (!size)
        return TES_ERROR;
    const uint32_t capacity = *size;
    *size = 0;
    if (!subKey)
        return TES_ERROR;
    const ReadValue read = readValue(root, subKey, valueName ? valueName : "");
    if (read.status != RegStatus::Ok)
        return TES_ERROR;
    const auto& bytes = read.value.data;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (mode == TES_REG_READ && data) {
        // A caller that states its buffer's size is never written past it; it
        // learns the size it needs instead.
        if (capacity != 0 && length > capacity) {
            *size = length;
            return TES_ERROR;
        }
        if (length)
            std::memcpy(data, bytes.data(), length);
    }
    *size = length;
    return TES_OK;
}

} // namespace

PELORA_EXPORT int32_t tesSetRegData(int32_t root, const char* subKey, const char* valueName, uint32_t type,
                                    const uint8_t* data, uint32_t size)
{
    return guarded(int32_t{TES_ERROR}, [&] { return setRegData(root, subKey, valueName, type, data, size); });
}

PELORA_EXPORT int32_t tesGetRegData(int32_t mode, int32_t root, const char* subKey, const char* valueName,
                                    uint32_t, uint8_t* data, uint32_t* size)
{
    return guarded(int32_t{TES_ERROR}, [&] { return getRegData(mode, root, subKey, valueName, data, size); });
}
