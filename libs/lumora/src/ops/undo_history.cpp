/*
 * Keeps a handle's past pictures in a ring of slots and steps through them. Recording takes the
 * snapshot first and only then moves the counters; undo and redo save the counters, move them, and
 * let show either rebuild the picture or put the counters back. The free functions at the end
 * reach the ring through handle.undo, which createHistory fills and releaseHistory empties. A
 * snapshot owns its temporary file, so overwriting a slot or deleting the ring removes the file
 * too.
 */
#include "undo_history.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <unistd.h>

#include "model/handle.h"
#include "model/services.h"
#include "operations.h"

namespace lumora {

namespace history {

// Exactly 2048000 pixels (1600 by 1280) is not above the limit, so such a picture is still copied
// if at least 128000000 bytes are available.
Storage chooseStorage(int64_t pixels, std::optional<uint64_t> availableBytes)
{
    if (pixels > kLargePicturePixels)
        return Storage::File;
    if (!availableBytes || *availableBytes < kMemoryReserveBytes)
        return Storage::File;
    return Storage::Copy;
}

std::optional<uint64_t> availableMemory()
{
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file)
        return std::nullopt;
    std::optional<uint64_t> result;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            result = uint64_t(kib) * 1024u;
            break;
        }
    }
    std::fclose(file);
    return result;
}

Snapshot::~Snapshot()
{
    if (kind == Storage::File && !path.empty())
        ::unlink(path.c_str());
}

namespace {

int32_t wrap(int32_t slot)
{
    // The remainder of a negative number is negative or zero in C++, so the capacity is added
    // before the second remainder: -1 becomes 31, and 32 becomes 0.
    return (slot % UndoRecord::kCapacity + UndoRecord::kCapacity) % UndoRecord::kCapacity;
}

// A snapshot of the picture, or nullptr when none could be made; nothing is
// left behind then (a half-written file is deleted with the snapshot).
std::unique_ptr<Snapshot> takeSnapshot(const Picture& picture, UndoAction action)
{
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->action = int32_t(action);
    const int64_t pixels = int64_t(picture.width()) * picture.height();
    // A large picture goes to a file whatever memory there is, so /proc/meminfo is not read for
    // it.
    snapshot->kind = chooseStorage(pixels, pixels > kLargePicturePixels ? std::nullopt : availableMemory());
    if (snapshot->kind == Storage::Copy) {
        // An exact copy (pixels, palette, alpha byte and flag), so undo gives
        // back precisely what was there.
        snapshot->copy = clonePicture(picture);
        if (!snapshot->copy)
            return nullptr;
        return snapshot;
    }
    std::optional<std::string> path = createTemporaryFile();
    if (!path)
        return nullptr;
    // Stored before the checks below, so that each early return deletes the file through the
    // snapshot's destructor.
    snapshot->path = *path;
    snapshot->alpha = picture.hasAlpha();
    // The file's full name must fit the 260-byte path buffers of the interface.
    char resolved[PATH_MAX];
    if (!::realpath(path->c_str(), resolved) || std::string_view(resolved).size() > 259)
        return nullptr;
    if (saveBitmapFile(picture, path->c_str()) != LUM_OK)
        return nullptr;
    return snapshot;
}

std::unique_ptr<Picture> pictureOfSnapshot(const Snapshot& snapshot)
{
    // Cloned again, because the slot must keep its own copy for later steps to the same state.
    if (snapshot.kind == Storage::Copy)
        return snapshot.copy ? clonePicture(*snapshot.copy) : nullptr;
    std::unique_ptr<Picture> picture = decodeFile(snapshot.path.c_str());
    if (picture && picture->bitsPerPixel() == 32)
        picture->setAlpha(snapshot.alpha);
    return picture;
}

} // namespace

int32_t UndoRecord::record(const Picture& picture, UndoAction action)
{
    std::unique_ptr<Snapshot> snapshot;
    try {
        snapshot = takeSnapshot(picture, action);
    } catch (const std::bad_alloc&) {
        snapshot.reset();
    }
    if (!snapshot)
        return LUM_ERROR_HISTORY;
    // While states are in effect, equal ends mean a full ring. With both at 5, bottom_ moves to 6,
    // slot 5 is overwritten, top_ becomes 6 and count_ stays 32. The test must come before count_
    // and top_ change.
    if (count_ != 0 && bottom_ == top_)
        bottom_ = wrap(bottom_ + 1);            // full: the oldest state goes
    slots_[size_t(top_)] = std::move(snapshot); // releases a redo state or the oldest
    if (count_ < kCapacity)
        ++count_;
    top_ = wrap(top_ + 1);
    // Undone states beyond the slot just filled can no longer be reached, though their snapshots
    // stay until overwritten.
    redo_ = 0;
    stored_ = count_;
    if (position_ < kCapacity)
        ++position_;
    return LUM_OK;
}

int32_t UndoRecord::undo(Picture& current)
{
    if (position_ <= 1)
        return LUM_ERROR;
    const Counters before = counters();
    if (count_ > 0) {
        top_ = wrap(top_ - 1);
        ++redo_;
        --count_;
    }
    // top_ is one past the state in effect: with states in slots 0 and 1, top_ goes from 2 to 1
    // and slot 0 is shown.
    const Snapshot* snapshot = count_ > 0 ? slots_[size_t(wrap(top_ - 1))].get() : nullptr;
    --position_;
    return show(snapshot, current, before);
}

int32_t UndoRecord::redo(Picture& current)
{
    if (stored_ - position_ < 1)
        return LUM_ERROR;
    const Counters before = counters();
    const Snapshot* snapshot = nullptr;
    if (redo_ > 0) {
        // Undo left the undone state in the slot at top_, so it is read before top_ moves past it.
        snapshot = slots_[size_t(top_)].get();
        top_ = wrap(top_ + 1);
        ++count_;
        --redo_;
    }
    ++position_;
    return show(snapshot, current, before);
}

// The restored picture is built completely before it replaces the current
// one, so a state that cannot be read back leaves the handle's picture (and
// the history's place) as they were instead of leaving the handle empty.
int32_t UndoRecord::show(const Snapshot* snapshot, Picture& current, const Counters& before)
{
    if (!snapshot) {
        restore(before);
        return LUM_ERROR;
    }
    std::unique_ptr<Picture> restored;
    try {
        restored = pictureOfSnapshot(*snapshot);
    } catch (const std::bad_alloc&) {
        restored.reset();
    }
    if (!restored) {
        restore(before);
        return LUM_ERROR_HISTORY;
    }
    current.swap(*restored);
    return snapshot->action;
}

const Snapshot* UndoRecord::newest() const
{
    return count_ > 0 ? slots_[size_t(wrap(top_ - 1))].get() : nullptr;
}

} // namespace history

bool createHistory(LumHandle& handle)
{
    handle.undo = new (std::nothrow) history::UndoRecord;
    return handle.undo != nullptr;
}

int32_t recordState(LumHandle& handle, UndoAction action)
{
    auto* record = static_cast<history::UndoRecord*>(handle.undo);
    const Picture* picture = pictureOf(&handle);
    if (!record || !picture)
        return LUM_OK;
    return record->record(*picture, action);
}

void releaseHistory(LumHandle& handle) noexcept
{
    delete static_cast<history::UndoRecord*>(handle.undo);
    // Null makes a second release harmless and lets reverseAction answer LUM_ERROR.
    handle.undo = nullptr;
}

int32_t reverseAction(int32_t direction, LumHandle* handle)
{
    Picture* picture = pictureOf(handle);
    if (!picture || !handle->undo)
        return LUM_ERROR;
    auto* record = static_cast<history::UndoRecord*>(handle->undo);
    switch (direction) {
    case 1:
        return record->undo(*picture);
    case 2:
        return record->redo(*picture);
    default:
        return LUM_ERROR;
    }
}

} // namespace lumora
