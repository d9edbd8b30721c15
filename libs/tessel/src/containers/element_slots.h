// Typed element slots shared by the queue and the stacks. Every slot is
// stored at its element's size (4, 2, 8, 1, 4, 8, 16, 16 bytes for types
// 0-7). A type-6 slot holds (size, 1, block): the library owns the block
// and frees it when the element is freed or its container is destroyed
// while still holding it.
#ifndef TESSEL_CONTAINERS_ELEMENT_SLOTS_H
#define TESSEL_CONTAINERS_ELEMENT_SLOTS_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessel::containers {

constexpr uint32_t kMemoryBlockType = 6;
constexpr uint32_t kValuePointerType = 7;

// Bytes of one element; 0 for an unknown type.
size_t elementSize(uint32_t type);

// What kind of container an object is, checked on every command so that a
// record handed to the wrong export is refused instead of misread.
enum class Kind : uint32_t { Queue = 0x51554555, BoundedStack = 0x53544b31, HistoryStack = 0x53544b32 };

enum class StoreStatus { Ok, NoBlock };

class ElementSlots {
public:
    // nullptr when the type is unknown, capacity below 1 or memory is short.
    static std::unique_ptr<ElementSlots> create(uint32_t type, int32_t capacity);
    ~ElementSlots();

    uint32_t type() const { return type_; }
    uint32_t capacity() const { return capacity_; }

    // Copies an element in. For type 6 with owned 0 the bytes are copied
    // into a new zero-filled block; otherwise the given block is kept. A
    // block the slot held before is freed once the new element is in; on
    // NoBlock the slot is unchanged.
    StoreStatus store(uint32_t slot, const void* element);
    // Copies the slot's bytes out (all 16 for types 6 and 7).
    void read(uint32_t slot, void* element) const;
    // Forgets the slot's block without freeing it (the element left the
    // container and its new holder owns the block).
    void release(uint32_t slot);
    // Frees the slot's block.
    void freeBlock(uint32_t slot);
    bool equals(uint32_t slot, const void* element) const;

private:
    ElementSlots(uint32_t type, uint32_t capacity, size_t size, uint8_t* bytes)
        : type_(type), capacity_(capacity), size_(size), bytes_(bytes)
    {
    }
    uint8_t* at(uint32_t slot) const { return bytes_ + size_t{slot} * size_; }

    uint32_t type_;
    uint32_t capacity_;
    size_t size_;
    uint8_t* bytes_;
};

// Frees the block named by a type-6 element and clears the element;
// false when it names none.
bool freeElementBlock(void* element);

// Memory blocks of the library: zero-filled, freed with freeMemoryBlock.
void* allocateMemoryBlock(size_t size);
void freeMemoryBlock(void* block);

} // namespace tessel::containers

#endif
