// Queues, stacks, bit arrays and the memory exports.
#include "containers/containers.h"
#include "export_guard.h"
#include "tessel.h"

#include <cstring>

using namespace tessel;
using namespace tessel::containers;

PELORA_EXPORT int32_t tesQueue(uint32_t command, TesContainer* container, void* data)
{
    return guarded(int32_t{TES_ERROR}, [&] { return queueCommand(command, container, data); });
}

PELORA_EXPORT int32_t tesStack(uint32_t command, TesContainer* container, void* data)
{
    return guarded(int32_t{TES_ERROR}, [&] {
        // Commands 0x2000-0x3FFF (bits 13-15 equal 001) drive the history stack.
        return (command >> 13 & 7u) == 1 ? historyStackCommand(command, container, data)
                                         : boundedStackCommand(command, container, data);
    });
}

PELORA_EXPORT int32_t tesBitArray(uint32_t command, uint32_t first, uint32_t second, int32_t* handle)
{
    return guarded(int32_t{TES_ERROR}, [&] { return bitArrayCommand(command, first, second, handle); });
}

PELORA_EXPORT void tesCopyMemory(void* destination, const void* source, uint32_t count)
{
    if (!destination || !source)
        return;
    // Forward, one byte at a time: an overlapping destination ahead of the
    // source repeats the leading bytes, which callers use to fill patterns.
    auto* out = static_cast<volatile uint8_t*>(destination);
    const auto* in = static_cast<const volatile uint8_t*>(source);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = in[i];
}

PELORA_EXPORT void tesFillMemory(void* destination, uint8_t value, uint32_t count)
{
    if (destination)
        std::memset(destination, value, count);
}

PELORA_EXPORT void tesGlobalCopy(void* destination, void* block, uint32_t count)
{
    if (destination && block && count >= 1)
        std::memcpy(destination, block, count);
}
