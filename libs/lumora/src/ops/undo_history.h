// The undo history of one handle: a ring of 32 snapshots of its picture,
// each an in-memory copy or, for large pictures or when memory is short, a
// temporary bitmap file ("TR4" prefix). Undo and redo step through the ring;
// recording a new state drops what had been undone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/history.h"
#include "model/picture.h"

namespace lumora::history {

enum class Storage : int32_t { File = 1, Copy = 2 };

// Pictures above this many pixels are always kept as files.
inline constexpr int64_t kLargePicturePixels = 2048000;
// Below this much available memory snapshots go to files.
inline constexpr uint64_t kMemoryReserveBytes = 128000000;

// Where a snapshot of a picture of this many pixels goes, given the available
// physical memory (no figure counts as short memory).
Storage chooseStorage(int64_t pixels, std::optional<uint64_t> availableBytes);

// MemAvailable of /proc/meminfo in bytes, or nothing when it cannot be read.
std::optional<uint64_t> availableMemory();

// One stored state. Releasing it deletes its file or frees its copy.
struct Snapshot {
    Storage kind = Storage::Copy;
    int32_t action = 0;
    std::string path;              // Storage::File: the temporary bitmap file
    bool alpha = false;            // Storage::File: the alpha flag, which a bitmap file does not carry
    std::unique_ptr<Picture> copy; // Storage::Copy
    ~Snapshot();
};

class UndoRecord {
public:
    static constexpr int32_t kCapacity = 32;

    // Stores the picture as the newest state. LUM_OK, or LUM_ERROR_HISTORY
    // when no snapshot could be made (the history then lacks this state).
    int32_t record(const Picture& picture, UndoAction action);
    // Steps back (undo) or forward (redo) and puts that state's picture into
    // current. The action code of the state now shown, LUM_ERROR when there
    // is nothing to step to, LUM_ERROR_HISTORY when the state could not be
    // read back; on any failure current and the history stay as they were.
    int32_t undo(Picture& current);
    int32_t redo(Picture& current);

    // The ring, for inspection.
    int32_t stored() const { return stored_; }
    int32_t position() const { return position_; }
    const Snapshot* newest() const;

private:
    struct Counters {
        int32_t top = 0, bottom = 0, count = 0, redo = 0, stored = 0, position = 0;
    };
    int32_t show(const Snapshot* snapshot, Picture& current, const Counters& before);

    std::array<std::unique_ptr<Snapshot>, kCapacity> slots_;
    int32_t top_ = 0;      // slot the next state goes into
    int32_t bottom_ = 0;   // oldest state
    int32_t count_ = 0;    // states in effect
    int32_t redo_ = 0;     // undone states that can be redone
    int32_t stored_ = 0;   // states after the last recording
    int32_t position_ = 0; // states in effect as the caller sees them

    Counters counters() const { return {top_, bottom_, count_, redo_, stored_, position_}; }
    void restore(const Counters& c)
    {
        top_ = c.top, bottom_ = c.bottom, count_ = c.count, redo_ = c.redo;
        stored_ = c.stored, position_ = c.position;
    }
};

} // namespace lumora::history
