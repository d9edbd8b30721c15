/*
 * Keeps container elements as raw bytes in one zero-filled allocation and looks after the heap
 * blocks that memory-block elements point to. The containers decide which slots are live: store
 * puts an element in, read copies it out, then release leaves its block to the reader or freeBlock
 * ends it. A zeroed slot means no block, which lets store and freeBlock run on a slot never
 * written.
 */
#include "containers/element_slots.h"

#include "tessel.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tessel::containers {

size_t elementSize(uint32_t type)
{
    // Entry 6 has to equal sizeof(TesMemoryBlock), because store copies that whole struct into the
    // slot.
    static constexpr size_t sizes[] = {4, 2, 8, 1, 4, 8, 16, 16};
    return type < 8 ? sizes[type] : 0;
}

void* allocateMemoryBlock(size_t size)
{
    // calloc may return null for zero bytes, so one byte is requested and null means failure
    // alone.
    return std::calloc(size == 0 ? 1 : size, 1);
}

void freeMemoryBlock(void* block)
{
    std::free(block);
}

std::unique_ptr<ElementSlots> ElementSlots::create(uint32_t type, int32_t capacity)
{
    const size_t size = elementSize(type);
    if (size == 0 || capacity < 1)
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity), size));
    if (!bytes)
        return nullptr;
    auto* slots = new (std::nothrow) ElementSlots(type, static_cast<uint32_t>(capacity), size, bytes);
    if (!slots) {
        // No object exists yet whose destructor would free the buffer.
        std::free(bytes);
        return nullptr;
    }
    return std::unique_ptr<ElementSlots>(slots);
}

ElementSlots::~ElementSlots()
{
    std::free(bytes_);
}

StoreStatus ElementSlots::store(uint32_t slot, const void* element)
{
    if (type_ != kMemoryBlockType) {
        std::memcpy(at(slot), element, size_);
        return StoreStatus::Ok;
    }
    TesMemoryBlock given;
    std::memcpy(&given, element, sizeof given);
    // A given {5, 0, p} is kept as {5, 1, copy of the 5 bytes}; a size of 0 or less copies nothing
    // and gets a one-byte block.
    TesMemoryBlock kept{given.size, 1, given.block};
    if (given.owned == 0) {
        const size_t size = given.size > 0 ? static_cast<size_t>(given.size) : 0;
        kept.block = allocateMemoryBlock(size);
        if (!kept.block)
            return StoreStatus::NoBlock;
        if (given.block && size)
            std::memcpy(kept.block, given.block, size);
    }
    // An element overwritten in place (the history ring reuses its oldest
    // slot) takes its block with it; slots of removed elements are clear.
    TesMemoryBlock previous;
    std::memcpy(&previous, at(slot), sizeof previous);
    freeMemoryBlock(previous.block);
    std::memcpy(at(slot), &kept, sizeof kept);
    return StoreStatus::Ok;
}

void ElementSlots::read(uint32_t slot, void* element) const
{
    std::memcpy(element, at(slot), size_);
}

void ElementSlots::release(uint32_t slot)
{
    if (type_ == kMemoryBlockType)
        std::memset(at(slot), 0, size_);
}

void ElementSlots::freeBlock(uint32_t slot)
{
    if (type_ != kMemoryBlockType)
        return;
    TesMemoryBlock kept;
    std::memcpy(&kept, at(slot), sizeof kept);
    freeMemoryBlock(kept.block);
    std::memset(at(slot), 0, size_);
}

bool ElementSlots::equals(uint32_t slot, const void* element) const
{
    return std::memcmp(at(slot), element, size_) == 0;
}

bool freeElementBlock(void* element)
{
    TesMemoryBlock given;
    std::memcpy(&given, element, sizeof given);
    if (!given.block)
        return false;
    freeMemoryBlock(given.block);
    // Clearing the caller's record makes a second call with it return false instead of freeing
    // twice.
    std::memset(element, 0, sizeof given);
    return true;
}

} // namespace tessel::containers
