// The bounded stack and the history stack. The history stack is a ring of
// capacity entries with a cursor (top, the next slot to write): stepping back
// moves the cursor toward older entries and stepping forward brings them back
// until the next push, which forgets what lay ahead of the cursor.
#include "containers/containers.h"
#include "containers/element_slots.h"

#include <memory>
#include <new>

namespace tessel::containers {

namespace {

// top is the slot of the newest element, so -1 means empty and top + 1 is both the next slot to
// write and the number of elements.
struct BoundedStack {
    Kind kind = Kind::BoundedStack;
    std::unique_ptr<ElementSlots> slots;
    int32_t top = -1;
};

// With capacity 3, pushing A, B, C, D leaves D, B, C in the slots, with top and bottom at 1, and
// back and kept at 3. One step back then hands out D and makes top 0, back 2 and forward 1. After
// each command back + forward equals kept.
struct HistoryStack {
    Kind kind = Kind::HistoryStack;
    std::unique_ptr<ElementSlots> slots;
    uint32_t top = 0;    // next slot to write
    uint32_t bottom = 0; // oldest kept slot
    uint32_t back = 0;   // entries a step back can reach
    uint32_t kept = 0;
    uint32_t forward = 0; // entries a step forward can bring back
};

// One iteration of history stacks for the whole process, tied to the stack
// it walks (see the queue's iteration).
struct HistoryIteration {
    const HistoryStack* stack = nullptr;
    uint32_t cursor = 0;
    uint32_t remaining = 0;
} iteration;

// The container must not be null; both command functions check that first. kind is the first
// member of either stack, so the tag is compared before the rest of the record is used.
template <typename Stack>
Stack* stackOf(TesContainer* container, Kind kind)
{
    auto* stack = static_cast<Stack*>(container->object);
    return stack && stack->kind == kind ? stack : nullptr;
}

template <typename Stack>
int32_t create(TesContainer* container, const void* data)
{
    const auto parameters = createParameters(data);
    auto slots = ElementSlots::create(parameters.type, parameters.capacity);
    if (!slots)
        return TES_ERROR;
    auto* stack = new (std::nothrow) Stack;
    if (!stack)
        return TES_ERROR;
    stack->slots = std::move(slots);
    container->capacity = stack->slots->capacity();
    container->elementType = parameters.type;
    container->object = stack;
    return TES_OK;
}

template <typename Stack>
void destroy(TesContainer* container, Stack* stack)
{
    // Goes over all slots, not just the live ones, because history entries forgotten by a push
    // still hold their blocks until overwritten. Unwritten and released slots hold a null block,
    // and freeing null does nothing.
    for (uint32_t i = 0; i < stack->slots->capacity(); ++i)
        stack->slots->freeBlock(i);
    delete stack;
    container->object = nullptr;
}

bool needsData(uint32_t code)
{
    // Only bits 8-11 are looked at, so one list serves the command codes of both stacks.
    switch (code & 0x0F00u) {
    case 0x0200:
    case 0x0300:
    case 0x0400:
    case 0x0500:
    case 0x0700:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t boundedStackCommand(uint32_t command, TesContainer* container, void* data)
{
    if (!container)
        return TES_ERROR;
    const uint32_t code = commandCode(command);
    if (code == TES_STACK_CREATE)
        return create<BoundedStack>(container, data);
    auto* stack = stackOf<BoundedStack>(container, Kind::BoundedStack);
    if (!stack || (needsData(code) && !data))
        return TES_ERROR;
    auto& slots = *stack->slots;
    switch (code) {
    case TES_STACK_DESTROY:
        destroy(container, stack);
        return TES_OK;
    case TES_STACK_POP:
        if (stack->top < 0)
            return TES_ERROR;
        // The read has to come first, because release zeroes a type-6 slot.
        slots.read(static_cast<uint32_t>(stack->top), data);
        slots.release(static_cast<uint32_t>(stack->top)); // the caller holds its block now
        --stack->top;
        return TES_OK;
    case TES_STACK_PUSH:
        if (static_cast<uint32_t>(stack->top + 1) == slots.capacity())
            return TES_CONTAINER_FULL;
        if (slots.store(static_cast<uint32_t>(stack->top + 1), data) != StoreStatus::Ok)
            return TES_CONTAINER_NO_BLOCK;
        // The result is the index of the new top, 0 for the first push.
        return ++stack->top;
    case TES_STACK_PEEK:
        if (stack->top < 0)
            return TES_ERROR;
        slots.read(static_cast<uint32_t>(stack->top), data);
        return TES_OK;
    case TES_STACK_FREE_BLOCK:
        if (slots.type() != kMemoryBlockType)
            return TES_ERROR;
        return freeElementBlock(data) ? TES_OK : TES_ERROR;
    default:
        return TES_ERROR;
    }
}

int32_t historyStackCommand(uint32_t command, TesContainer* container, void* data)
{
    if (!container)
        return TES_ERROR;
    const uint32_t code = commandCode(command);
    if (code == TES_HISTORY_CREATE)
        return create<HistoryStack>(container, data);
    auto* stack = stackOf<HistoryStack>(container, Kind::HistoryStack);
    if (!stack || (needsData(code) && !data))
        return TES_ERROR;
    auto& s = *stack;
    auto& slots = *s.slots;
    const uint32_t capacity = slots.capacity();
    switch (code) {
    case TES_HISTORY_DESTROY:
        if (iteration.stack == stack)
            iteration = {};
        destroy(container, stack);
        return TES_OK;
    case TES_HISTORY_BACK:
        if (s.back < 1)
            return TES_ERROR;
        // The cursor moves first and the slot it lands on is read, so the step hands out the entry
        // it crossed. Stepping forward reads before it moves, for the same reason.
        s.top = s.top == 0 ? capacity - 1 : s.top - 1;
        --s.back;
        ++s.forward;
        slots.read(s.top, data);
        return static_cast<int32_t>(s.top);
    case TES_HISTORY_PUSH:
        // A push is not refused for lack of room: in a full ring top is the oldest slot, and store
        // frees that entry's block.
        if (slots.store(s.top, data) != StoreStatus::Ok)
            return TES_CONTAINER_NO_BLOCK;
        // bottom also equals top on a new stack and after stepping back over everything. back is 0
        // then, the pushed entry becomes the oldest, and bottom must stay.
        if (s.back != 0 && s.bottom == s.top)
            s.bottom = (s.bottom + 1) % capacity; // the ring was full: the oldest is gone
        // At capacity a push drops one entry and adds one, so the counts stand. Below it, kept
        // shrinks to back: after three pushes and two steps back, the next push makes back and
        // kept 2.
        if (s.back != capacity) {
            ++s.back;
            s.kept = s.back;
        }
        s.top = (s.top + 1) % capacity;
        s.forward = 0;
        return static_cast<int32_t>(s.top);
    case TES_HISTORY_CURRENT:
        if (s.kept == 0)
            return TES_ERROR;
        // Reads the slot just behind the cursor but returns the cursor itself.
        slots.read(s.top == 0 ? capacity - 1 : s.top - 1, data);
        return static_cast<int32_t>(s.top);
    case TES_HISTORY_FORWARD:
        if (s.forward < 1)
            return TES_ERROR;
        slots.read(s.top, data);
        s.top = (s.top + 1) % capacity;
        ++s.back;
        --s.forward;
        return static_cast<int32_t>(s.top);
    case TES_HISTORY_BEGIN:
        // The walk runs from oldest to newest over all kept entries, including those ahead of the
        // cursor.
        iteration = {stack, s.bottom, s.kept};
        return TES_OK;
    case TES_HISTORY_NEXT: {
        if (iteration.stack != stack || iteration.remaining == 0)
            return TES_ERROR;
        const uint32_t slot = iteration.cursor;
        slots.read(slot, data);
        iteration.cursor = (slot + 1) % capacity;
        --iteration.remaining;
        return static_cast<int32_t>(slot);
    }
    default:
        return TES_ERROR;
    }
}

} // namespace tessel::containers
