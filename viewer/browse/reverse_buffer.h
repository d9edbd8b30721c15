// CReverseBuffer: the pictures the user has visited, as a ring of 20 indices
// that the history commands step back and forward through.
#pragma once

#include "tessel.h"

#include <cstdint>

namespace pelora::viewer {

class CTessel;

constexpr int CommandHistoryBack = 4045;
constexpr int CommandHistoryForward = 4046;

class CReverseBuffer {
public:
    explicit CReverseBuffer(const CTessel& tessel);
    virtual ~CReverseBuffer();
    CReverseBuffer(const CReverseBuffer&) = delete;
    CReverseBuffer& operator=(const CReverseBuffer&) = delete;

    TesContainer Ring{};
    int32_t Oldest = 0;
    int32_t Current = 0;
    int32_t Capacity = 0;
    int32_t Newest = 0;
    int32_t Stored = 0;
    int32_t Pushes = 0;

    int Reset();
    void Record(int32_t index);
    // 4045 steps back, anything else forward; the index to show or -1.
    int32_t Step(int command);

    // Enabling of the history commands (the frame adds its own conditions).
    bool canStepBack() const { return Pushes == 2 && Current != Oldest; }
    bool canStepForward() const { return Pushes == 2 && !(Current == Newest && Current != Oldest); }

private:
    void destroyRing();
    const CTessel& tessel_;
};

} // namespace pelora::viewer
