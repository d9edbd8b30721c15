// Queues, stacks, the history stack the viewer keeps and bit arrays, through
// the exports.
#include "tessel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Ties a container to a scope: the constructor creates it through one of the exports, the call
// operator sends commands to it, and the destructor destroys it. An instance must not be copied,
// because both copies would destroy the same object.
struct Created {
    TesContainer record{};
    int32_t (*drive)(uint32_t, TesContainer*, void*);
    uint32_t destroyCode;
    Created(int32_t (*d)(uint32_t, TesContainer*, void*), uint32_t createCode, int32_t type, int32_t capacity,
            uint32_t destroy)
        : drive(d), destroyCode(destroy)
    {
        // The create command reads two numbers from its data, first the element type and then the
        // capacity.
        int32_t parameters[2] = {type, capacity};
        // A failed creation does not throw, so a test has to look at result before it relies on
        // the container.
        result = drive(createCode, &record, parameters);
    }
    ~Created()
    {
        // After a failed creation there is no object, and so nothing to destroy.
        if (record.object)
            drive(destroyCode, &record, nullptr);
    }
    int32_t operator()(uint32_t command, void* data) { return drive(command, &record, data); }
    int32_t result;
};

Created history(int32_t capacity = 20)
{
    // Returning the temporary directly builds it in the caller's variable. Naming it first could
    // bring in a copy and a second destroy.
    return Created(&tesStack, TES_HISTORY_CREATE, TES_ELEMENT_INT32, capacity, TES_HISTORY_DESTROY);
}

TEST(Queue, CapacityTwoFillsDrainsAndRefills)
{
    Created q(&tesQueue, TES_QUEUE_CREATE, TES_ELEMENT_INT32, 2, TES_QUEUE_DESTROY);
    ASSERT_EQ(q.result, TES_OK);
    EXPECT_EQ(q.record.capacity, 2u);
    int32_t v = 10, w = 20, x = 30, out = 0;
    // The answer follows the write position modulo the capacity: 1 after the first element, 0 when
    // it wraps after the second, and 1 again after the refill below. It is not the number of
    // elements held.
    EXPECT_EQ(q(TES_QUEUE_ENQUEUE, &v), 1);
    EXPECT_EQ(q(TES_QUEUE_ENQUEUE, &w), 0);
    EXPECT_EQ(q(TES_QUEUE_ENQUEUE, &x), TES_CONTAINER_FULL);
    EXPECT_EQ(q(TES_QUEUE_COUNT, nullptr), 2);
    EXPECT_EQ(q(TES_QUEUE_FIND, &w), 1);
    // FIND counts from the oldest element. A value that is not there gives the capacity, which is
    // why the answer is still 2 further down, when the queue is empty.
    EXPECT_EQ(q(TES_QUEUE_FIND, &x), 2);
    EXPECT_EQ(q(TES_QUEUE_PEEK, &out), TES_OK);
    EXPECT_EQ(out, 10);
    EXPECT_EQ(q(TES_QUEUE_DEQUEUE, &out), TES_OK);
    EXPECT_EQ(out, 10);
    EXPECT_EQ(q(TES_QUEUE_ENQUEUE | 0x7F, &x), 1); // the low byte of a command is ignored
    std::vector<int32_t> seen;
    // Walking the queue goes from oldest to newest and removes nothing, so both elements can still
    // be dequeued afterwards.
    EXPECT_EQ(q(TES_QUEUE_BEGIN, nullptr), TES_OK);
    while (q(TES_QUEUE_NEXT, &out) == TES_OK)
        seen.push_back(out);
    EXPECT_EQ(seen, (std::vector<int32_t>{20, 30}));
    EXPECT_EQ(q(TES_QUEUE_DEQUEUE, &out), TES_OK);
    EXPECT_EQ(q(TES_QUEUE_DEQUEUE, &out), TES_OK);
    EXPECT_EQ(out, 30);
    EXPECT_EQ(q(TES_QUEUE_DEQUEUE, &out), TES_ERROR);
    EXPECT_EQ(q(TES_QUEUE_FIND, &x), 2);
    EXPECT_EQ(q(0x0A00, &out), TES_ERROR);
}

TEST(Queue, CreationFailuresAndWrongRecords)
{
    TesContainer record{};
    // Each array has one wrong number, the type in the first and the capacity in the second, so
    // that the two checks are tested apart.
    int32_t badType[2] = {8, 4};
    int32_t badCapacity[2] = {0, 0};
    EXPECT_EQ(tesQueue(TES_QUEUE_CREATE, &record, badType), TES_ERROR);
    EXPECT_EQ(tesQueue(TES_QUEUE_CREATE, &record, badCapacity), TES_ERROR);
    EXPECT_EQ(record.object, nullptr);
    // The record is still empty after the refusals, and commands on it must fail without touching
    // an object.
    EXPECT_EQ(tesQueue(TES_QUEUE_COUNT, &record, nullptr), TES_ERROR);
    EXPECT_EQ(tesQueue(TES_QUEUE_COUNT, nullptr, nullptr), TES_ERROR);
    // Null create data: int32 elements, capacity 16.
    ASSERT_EQ(tesQueue(TES_QUEUE_CREATE, &record, nullptr), TES_OK);
    EXPECT_EQ(record.capacity, 16u);
    EXPECT_EQ(record.elementType, 0u);
    // A queue record handed to the stack export is refused, not misread.
    int32_t value = 1;
    EXPECT_EQ(tesStack(TES_STACK_PUSH, &record, &value), TES_ERROR);
    EXPECT_EQ(tesStack(TES_HISTORY_PUSH, &record, &value), TES_ERROR);
    EXPECT_EQ(tesQueue(TES_QUEUE_ENQUEUE, &record, nullptr), TES_ERROR);
    // This record is not held by Created, so the test destroys it itself. The null object
    // afterwards marks it as gone.
    EXPECT_EQ(tesQueue(TES_QUEUE_DESTROY, &record, nullptr), TES_OK);
    EXPECT_EQ(record.object, nullptr);
}

TEST(Queue, MemoryBlocksAreCopiedOwnedAndFreed)
{
    Created q(&tesQueue, TES_QUEUE_CREATE, TES_ELEMENT_MEMORY_BLOCK, 4, TES_QUEUE_DESTROY);
    ASSERT_EQ(q.result, TES_OK);
    char text[] = "picture bytes";
    // sizeof counts the terminator, so 14 bytes are stored and the copy can be compared as a
    // string.
    TesMemoryBlock element{static_cast<int32_t>(sizeof text), 0, text};
    EXPECT_GE(q(TES_QUEUE_ENQUEUE, &element), 0);
    EXPECT_GE(q(TES_QUEUE_ENQUEUE, &element), 0); // stays held: destroy frees it
    TesMemoryBlock out{};
    // Memory blocks cannot be searched for, even with an element that was just stored.
    EXPECT_EQ(q(TES_QUEUE_FIND, &element), TES_ERROR);
    EXPECT_EQ(q(TES_QUEUE_DEQUEUE, &out), TES_OK);
    EXPECT_EQ(out.size, static_cast<int32_t>(sizeof text));
    // Dequeuing hands the block over: the caller now owns it and must return it with FREE_BLOCK.
    EXPECT_EQ(out.owned, 1);
    ASSERT_NE(out.block, nullptr);
    // A different address shows that the queue took its own copy, so the caller's array may change
    // or go away after the enqueue.
    EXPECT_NE(out.block, static_cast<void*>(text));
    char copy[sizeof text] = {};
    tesGlobalCopy(copy, out.block, sizeof copy);
    EXPECT_STREQ(copy, text);
    EXPECT_EQ(q(TES_QUEUE_FREE_BLOCK, &out), TES_OK);
    EXPECT_EQ(out.block, nullptr);
    // Freeing cleared the pointer, which turns a second free into an error instead of a double
    // release.
    EXPECT_EQ(q(TES_QUEUE_FREE_BLOCK, &out), TES_ERROR);
}

TEST(BoundedStack, PushPopPeekAndFull)
{
    Created s(&tesStack, TES_STACK_CREATE, TES_ELEMENT_DOUBLE, 2, TES_STACK_DESTROY);
    ASSERT_EQ(s.result, TES_OK);
    double a = 1.5, b = 2.5, out = 0;
    EXPECT_EQ(s(TES_STACK_POP, &out), TES_ERROR);
    // A bounded stack answers with the index of the new element, so 0 is a success here.
    EXPECT_EQ(s(TES_STACK_PUSH, &a), 0);
    EXPECT_EQ(s(TES_STACK_PUSH, &b), 1);
    EXPECT_EQ(s(TES_STACK_PUSH, &b), TES_CONTAINER_FULL);
    EXPECT_EQ(s(TES_STACK_PEEK, &out), TES_OK);
    EXPECT_EQ(out, 2.5);
    EXPECT_EQ(s(TES_STACK_POP, &out), TES_OK);
    EXPECT_EQ(s(TES_STACK_POP, &out), TES_OK);
    EXPECT_EQ(out, 1.5);
    // Doubles carry no block, so there is nothing this command could free.
    EXPECT_EQ(s(TES_STACK_FREE_BLOCK, &out), TES_ERROR);
}

// Steps back until the stack refuses and collects the values on the way, newest first. The code
// that ended the walk goes to lastResult, so the caller can check why it stopped.
std::vector<int32_t> stepBackAll(Created& h, int32_t& lastResult)
{
    std::vector<int32_t> values;
    int32_t out = -1;
    // Success is a position and can be any number from 0 up, so the loop tests the sign and does
    // not compare with TES_OK.
    while ((lastResult = h(TES_HISTORY_BACK, &out)) >= 0)
        values.push_back(out);
    return values;
}

TEST(HistoryStack, TwentyFivePushesKeepTheNewestTwenty)
{
    auto h = history();
    ASSERT_EQ(h.result, TES_OK);
    // Positions run round the ring of 20: push 19 answers 19, push 20 answers 0 and push 25
    // answers 5. The last five pushes overwrite the values 1 to 5.
    for (int32_t i = 1; i <= 25; ++i)
        EXPECT_EQ(h(TES_HISTORY_PUSH, &i), i % 20);
    int32_t out = 0;
    EXPECT_EQ(h(TES_HISTORY_CURRENT, &out), 5);
    EXPECT_EQ(out, 25);

    std::vector<int32_t> kept;
    EXPECT_EQ(h(TES_HISTORY_BEGIN, nullptr), TES_OK);
    // The walk starts at the oldest surviving entry, 6, although it lies in the middle of the
    // ring.
    while (h(TES_HISTORY_NEXT, &out) >= 0)
        kept.push_back(out);
    std::vector<int32_t> expected;
    for (int32_t i = 6; i <= 25; ++i)
        expected.push_back(i);
    EXPECT_EQ(kept, expected);

    int32_t last = 0;
    const auto back = stepBackAll(h, last);
    EXPECT_EQ(last, TES_ERROR); // the 21st step back
    ASSERT_EQ(back.size(), 20u);
    EXPECT_EQ(back.front(), 25);
    EXPECT_EQ(back.back(), 6);
}

TEST(HistoryStack, BackForwardAndPushDiscardsTheForwardEntries)
{
    auto h = history();
    for (int32_t i = 1; i <= 5; ++i)
        h(TES_HISTORY_PUSH, &i);
    int32_t out = 0;
    EXPECT_EQ(h(TES_HISTORY_FORWARD, &out), TES_ERROR); // nothing stepped back over
    // BACK gives the entry it leaves together with the position it arrives at: value 5, position
    // 4. FORWARD gives the entry it arrives at, so going back and then forward yields the same
    // value twice.
    EXPECT_EQ(h(TES_HISTORY_BACK, &out), 4);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(h(TES_HISTORY_BACK, &out), 3);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(h(TES_HISTORY_CURRENT, &out), 3);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(h(TES_HISTORY_FORWARD, &out), 4);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(h(TES_HISTORY_BACK, &out), 3);
    // Two steps back, then a push: 4 and 5 can no longer come back.
    EXPECT_EQ(h(TES_HISTORY_BACK, &out), 2);
    int32_t nine = 9;
    // The push happens at position 2, so 9 takes the place of 3 as well, and the walk below finds
    // 9, 2 and 1.
    EXPECT_EQ(h(TES_HISTORY_PUSH, &nine), 3);
    EXPECT_EQ(h(TES_HISTORY_FORWARD, &out), TES_ERROR);
    EXPECT_EQ(h(TES_HISTORY_CURRENT, &out), 3);
    EXPECT_EQ(out, 9);
    int32_t last = 0;
    EXPECT_EQ(stepBackAll(h, last), (std::vector<int32_t>{9, 2, 1}));
}

// Blocks of entries the ring overwrites, and those still held at destroy,
// are freed (the sanitizer build reports any that leak).
TEST(HistoryStack, MemoryBlocksOfOverwrittenEntriesAreFreed)
{
    Created h(&tesStack, TES_HISTORY_CREATE, TES_ELEMENT_MEMORY_BLOCK, 2, TES_HISTORY_DESTROY);
    ASSERT_EQ(h.result, TES_OK);
    char bytes[] = "block";
    TesMemoryBlock element{static_cast<int32_t>(sizeof bytes), 0, bytes};
    // Five pushes into two places overwrite three entries and leave two for the destructor.
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(h(TES_HISTORY_PUSH, &element), 0);
    TesMemoryBlock out{};
    // CURRENT leaves the entry in the stack, so the test reads the block but does not free it.
    EXPECT_GE(h(TES_HISTORY_CURRENT, &out), 0);
    char copy[sizeof bytes] = {};
    tesGlobalCopy(copy, out.block, sizeof copy);
    EXPECT_STREQ(copy, "block");
}

TEST(HistoryStack, EmptyStackAndIterationOnAnotherStack)
{
    auto h = history(3);
    auto other = history(3);
    int32_t out = 77;
    EXPECT_EQ(h(TES_HISTORY_CURRENT, &out), TES_ERROR);
    EXPECT_EQ(h(TES_HISTORY_BACK, &out), TES_ERROR);
    // Refused commands leave the caller's variable as it was.
    EXPECT_EQ(out, 77);
    EXPECT_EQ(h(TES_HISTORY_BEGIN, nullptr), TES_OK);
    EXPECT_EQ(h(TES_HISTORY_NEXT, &out), TES_ERROR);
    int32_t one = 1;
    h(TES_HISTORY_PUSH, &one);
    EXPECT_EQ(h(TES_HISTORY_BEGIN, nullptr), TES_OK);
    EXPECT_EQ(other(TES_HISTORY_NEXT, &out), TES_ERROR); // the iteration belongs to h
    // The refused call on the other stack did not disturb the walk over h. The first entry answers
    // 0, so loops over NEXT must accept 0.
    EXPECT_EQ(h(TES_HISTORY_NEXT, &out), 0);
    EXPECT_EQ(out, 1);
}

TEST(BitArray, CreateSetTestFreeAndSlotLimit)
{
    int32_t handle = -1;
    // 100 bits need 13 bytes, and the answer of 16 is that size rounded up.
    ASSERT_EQ(tesBitArray(TES_BITS_CREATE, 10, 10, &handle), 16);
    EXPECT_EQ(tesBitArray(TES_BITS_TEST, 9, 9, &handle), 0);
    EXPECT_EQ(tesBitArray(TES_BITS_SET, 9, 9, &handle), 1);
    EXPECT_EQ(tesBitArray(TES_BITS_TEST, 9, 9, &handle), 1);
    EXPECT_EQ(tesBitArray(TES_BITS_TEST, 8, 9, &handle), 0);
    // Both coordinates must be checked separately. Whichever of them counts whole rows, one of
    // these two pairs would give bit 10, which lies inside the 100 bits.
    EXPECT_EQ(tesBitArray(TES_BITS_SET, 10, 0, &handle), TES_ERROR);
    EXPECT_EQ(tesBitArray(TES_BITS_SET, 0, 10, &handle), TES_ERROR);
    EXPECT_EQ(tesBitArray(TES_BITS_CLEAR, 9, 9, &handle), 0);
    EXPECT_EQ(tesBitArray(TES_BITS_TEST, 9, 9, &handle), 0);
    EXPECT_EQ(tesBitArray(TES_BITS_FREE, 0, 0, &handle), handle);
    EXPECT_EQ(tesBitArray(TES_BITS_TEST, 0, 0, &handle), TES_ERROR);

    // Slots are shared by the whole process and handed out from the lowest. The numbering from 0
    // holds because the array above was freed; one left over by another test would break it.
    for (int i = 0; i < 64; ++i) {
        int32_t slot = -1;
        ASSERT_GE(tesBitArray(TES_BITS_CREATE, 1, 1, &slot), 0) << i;
        EXPECT_EQ(slot, i);
    }
    int32_t extra = -1;
    EXPECT_EQ(tesBitArray(TES_BITS_CREATE, 1, 1, &extra), TES_ERROR);
    EXPECT_EQ(tesBitArray(TES_BITS_FREE_ALL, 0, 0, nullptr), 64);
    // In 32 bits this product wraps to 1 and would pass as a tiny array. All slots were freed just
    // before, so a lack of slots cannot be the reason for the error.
    EXPECT_EQ(tesBitArray(TES_BITS_CREATE, 0xFFFFFFFFu, 0xFFFFFFFFu, &extra), TES_ERROR);
}

TEST(Memory, CopyIsForwardByteByByteAndFillSets)
{
    char buffer[9] = "ab......";
    // A copy that allowed for the overlap would give "abab....". Six bytes from offset 2 end just
    // before the terminator.
    tesCopyMemory(buffer + 2, buffer, 6); // overlapping forward copy repeats "ab"
    EXPECT_STREQ(buffer, "abababab");
    tesFillMemory(buffer, 'z', 3);
    EXPECT_STREQ(buffer, "zzzbabab");
    tesGlobalCopy(buffer, nullptr, 3);
    EXPECT_STREQ(buffer, "zzzbabab");
}

} // namespace
