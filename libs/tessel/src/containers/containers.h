// The queue, the two stacks and the bit arrays behind tesQueue, tesStack and
// tesBitArray. Each command returns the export's result directly; failures
// are the documented negative codes.
#ifndef TESSEL_CONTAINERS_CONTAINERS_H
#define TESSEL_CONTAINERS_CONTAINERS_H

#include "tessel.h"

#include <cstdint>

namespace tessel::containers {

int32_t queueCommand(uint32_t command, TesContainer* container, void* data);
int32_t boundedStackCommand(uint32_t command, TesContainer* container, void* data);
int32_t historyStackCommand(uint32_t command, TesContainer* container, void* data);
int32_t bitArrayCommand(uint32_t command, uint32_t first, uint32_t second, int32_t* handle);

// Only bits 8-15 of a queue or stack command count.
inline uint32_t commandCode(uint32_t command)
{
    return command & 0xFF00u;
}

// Element type and capacity of a create command (NULL data: int32, 16).
struct CreateParameters {
    uint32_t type = 0;
    int32_t capacity = 16;
};
CreateParameters createParameters(const void* data);

} // namespace tessel::containers

#endif
