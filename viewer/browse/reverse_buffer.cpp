/*
 * Keeps the visited picture indices in a ring held by the Tessel library and mirrors its positions
 * in counters that decide when history commands are enabled. Reset must succeed before Record or
 * Step does anything; Record pushes an index, and Step moves and returns the index to show.
 */
#include "reverse_buffer.h"

#include "tessel_binder.h"

namespace pelora::viewer {

namespace {
constexpr int32_t HistoryCapacity = 20;
}

CReverseBuffer::CReverseBuffer(const CTessel& tessel) : tessel_(tessel) {}

CReverseBuffer::~CReverseBuffer()
{
    destroyRing();
}

void CReverseBuffer::destroyRing()
{
    // Clearing the handle afterwards makes a repeated call harmless, as when the destructor
    // follows a failed Reset.
    if (Ring.object != nullptr && tessel_.tes().tesStack != nullptr)
        tessel_.tes().tesStack(TES_HISTORY_DESTROY, &Ring, nullptr);
    Ring = {};
}

int CReverseBuffer::Reset()
{
    destroyRing();
    Oldest = Current = Capacity = Newest = Stored = Pushes = 0;
    if (tessel_.tes().tesStack == nullptr)
        return -1;
    int32_t parameters[2] = {TES_ELEMENT_INT32, HistoryCapacity};
    if (tessel_.tes().tesStack(TES_HISTORY_CREATE, &Ring, parameters) != 0)
        return -1;
    // Set only once the ring exists, so zero Capacity tells Record and Step not to call the
    // library.
    Capacity = HistoryCapacity;
    return 0;
}

void CReverseBuffer::Record(int32_t index)
{
    if (Capacity == 0)
        return;
    const auto stack = tessel_.tes().tesStack;
    int32_t below = -1;
    // An index equal to the current entry is not pushed, so recording what Step just returned adds
    // nothing.
    if (stack(TES_HISTORY_CURRENT, &Ring, &below) >= 0 && below == index)
        return;
    int32_t value = index;
    const int32_t position = stack(TES_HISTORY_PUSH, &Ring, &value);
    if (position < 0)
        return;
    Newest = position;
    if (Stored == 0)
        Oldest = 1;
    else if (position == Oldest)
        Oldest = Oldest == Capacity - 1 ? 0 : position + 1;
    Current = position;
    if (Stored < Capacity)
        ++Stored;
    // Saturates at 2, the value canStepBack and canStepForward test for.
    if (Pushes < 2)
        ++Pushes;
}

int32_t CReverseBuffer::Step(int command)
{
    if (Capacity == 0)
        return -1;
    const auto stack = tessel_.tes().tesStack;
    int32_t value = -1;
    int32_t position = -1;
    if (command == CommandHistoryBack) {
        // At the oldest entry nothing moves, and the read below returns that same entry again.
        if (Current != Oldest) {
            int32_t stepped = -1;
            position = stack(TES_HISTORY_BACK, &Ring, &stepped);
        }
        int32_t read = -1;
        position = stack(TES_HISTORY_CURRENT, &Ring, &read);
        if (position >= 0)
            value = read;
    } else {
        int32_t read = -1;
        position = stack(TES_HISTORY_FORWARD, &Ring, &read);
        if (position >= 0)
            value = read;
    }
    if (position >= 0) {
        Current = position;
        if (Stored < Capacity)
            --Stored;
    }
    return value;
}

} // namespace pelora::viewer
