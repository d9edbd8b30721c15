// A ring-buffer queue. head is the slot read last (it starts one before the
// first slot), tail the next slot to write.
#include "containers/containers.h"
#include "containers/element_slots.h"

#include <cstring>
#include <memory>
#include <new>

namespace tessel::containers {

CreateParameters createParameters(const void* data)
{
    CreateParameters parameters;
    if (data) {
        int32_t values[2];
        // Copied with memcpy so that data needs no alignment: type first, then capacity. A
        // negative type turns into a large unsigned value, which ElementSlots::create refuses.
        std::memcpy(values, data, sizeof values);
        parameters.type = static_cast<uint32_t>(values[0]);
        parameters.capacity = values[1];
    }
    return parameters;
}

namespace {

// With capacity 3, a new queue has head 2 and tail 0. Three enqueues bring tail back to 0 while
// head stays at 2, so a full ring has the same positions as an empty one and the flags and count
// must tell them apart.
struct Queue {
    // Stays the first member, so that queueOf finds the tag at the same place whichever kind of
    // container the object is.
    Kind kind = Kind::Queue;
    std::unique_ptr<ElementSlots> slots;
    uint32_t head = 0;
    uint32_t tail = 0;
    bool full = false;
    bool empty = true;
    uint32_t count = 0;
};

// One iteration of queues for the whole process, as callers expect; it
// remembers the queue it walks so that a step on another queue cannot read
// outside that queue's slots.
struct QueueIteration {
    const Queue* queue = nullptr;
    uint32_t cursor = 0;
    uint32_t remaining = 0;
} iteration;

Queue* queueOf(TesContainer* container)
{
    auto* queue = container ? static_cast<Queue*>(container->object) : nullptr;
    return queue && queue->kind == Kind::Queue ? queue : nullptr;
}

int32_t create(TesContainer* container, const void* data)
{
    const auto parameters = createParameters(data);
    auto slots = ElementSlots::create(parameters.type, parameters.capacity);
    if (!slots)
        return TES_ERROR;
    auto* queue = new (std::nothrow) Queue;
    if (!queue)
        return TES_ERROR;
    queue->slots = std::move(slots);
    // One before slot 0, because dequeue, peek and find step forward from head before they read.
    queue->head = queue->slots->capacity() - 1;
    container->capacity = queue->slots->capacity();
    container->elementType = parameters.type;
    container->object = queue;
    return TES_OK;
}

void destroy(TesContainer* container, Queue* queue)
{
    // Slots that left the queue were cleared, so only held blocks are freed.
    for (uint32_t i = 0; i < queue->slots->capacity(); ++i)
        queue->slots->freeBlock(i);
    // A later queue could be allocated at the same address and would otherwise pass for the one
    // being walked.
    if (iteration.queue == queue)
        iteration = {};
    delete queue;
    container->object = nullptr;
}

int32_t enqueue(Queue& q, const void* element)
{
    if (q.full)
        return TES_CONTAINER_FULL;
    // Storing comes before any change to the ring, so a failed block allocation leaves the queue
    // as it was.
    if (q.slots->store(q.tail, element) != StoreStatus::Ok)
        return TES_CONTAINER_NO_BLOCK;
    // Writing into head's slot uses up the last free one. The test has to come before tail
    // advances.
    if (q.tail == q.head)
        q.full = true;
    q.tail = (q.tail + 1) % q.slots->capacity();
    q.empty = false;
    ++q.count;
    return static_cast<int32_t>(q.tail);
}

int32_t dequeue(Queue& q, void* element)
{
    if (q.empty)
        return TES_ERROR;
    const uint32_t capacity = q.slots->capacity();
    q.head = (q.head + 1) % capacity;
    q.slots->read(q.head, element);
    q.slots->release(q.head); // the caller now holds the element's block
    // Nothing is left once the slot after head is the next to write: with one element in slot 0 of
    // 3, head becomes 0 and tail is 1.
    if ((q.head + 1) % capacity == q.tail)
        q.empty = true;
    q.full = false;
    --q.count;
    return TES_OK;
}

int32_t find(const Queue& q, const void* element)
{
    const uint32_t type = q.slots->type();
    if (type == kMemoryBlockType || type == kValuePointerType)
        return TES_ERROR;
    const uint32_t capacity = q.slots->capacity();
    for (uint32_t i = 0, slot = (q.head + 1) % capacity; i < q.count; ++i, slot = (slot + 1) % capacity)
        if (q.slots->equals(slot, element))
            return 1;
    // Absence is reported as 2, apart from TES_ERROR, which here means that the type cannot be
    // searched.
    return 2;
}

} // namespace

int32_t queueCommand(uint32_t command, TesContainer* container, void* data)
{
    if (!container)
        return TES_ERROR;
    const uint32_t code = commandCode(command);
    // Create is handled before queueOf, since the container need not hold a queue yet.
    if (code == TES_QUEUE_CREATE)
        return create(container, data);
    Queue* queue = queueOf(container);
    if (!queue)
        return TES_ERROR;
    const bool needsData = code == TES_QUEUE_DEQUEUE || code == TES_QUEUE_ENQUEUE || code == TES_QUEUE_PEEK ||
                           code == TES_QUEUE_FREE_BLOCK || code == TES_QUEUE_FIND || code == TES_QUEUE_NEXT;
    if (needsData && !data)
        return TES_ERROR;
    const uint32_t capacity = queue->slots->capacity();
    switch (code) {
    case TES_QUEUE_DESTROY:
        destroy(container, queue);
        return TES_OK;
    case TES_QUEUE_DEQUEUE:
        return dequeue(*queue, data);
    case TES_QUEUE_ENQUEUE:
        return enqueue(*queue, data);
    case TES_QUEUE_PEEK:
        if (queue->empty)
            return TES_ERROR;
        // The element stays queued, so for type 6 the caller sees a block that the queue still
        // owns.
        queue->slots->read((queue->head + 1) % capacity, data);
        return TES_OK;
    case TES_QUEUE_FREE_BLOCK:
        if (queue->slots->type() != kMemoryBlockType)
            return TES_ERROR;
        return freeElementBlock(data) ? TES_OK : TES_ERROR;
    case TES_QUEUE_COUNT:
        return static_cast<int32_t>(queue->count);
    case TES_QUEUE_FIND:
        return find(*queue, data);
    case TES_QUEUE_BEGIN:
        // Start and length are fixed here, so elements enqueued later are not visited, while each
        // step reads its slot as it is at that moment.
        iteration = {queue, (queue->head + 1) % capacity, queue->count};
        return TES_OK;
    case TES_QUEUE_NEXT:
        if (iteration.queue != queue || iteration.remaining == 0)
            return TES_ERROR;
        queue->slots->read(iteration.cursor, data);
        iteration.cursor = (iteration.cursor + 1) % capacity;
        --iteration.remaining;
        return TES_OK;
    default:
        return TES_ERROR;
    }
}

} // namespace tessel::containers
