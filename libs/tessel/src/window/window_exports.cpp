// Folder dialog, work area, client rectangle, button capture and clock.
#include "export_guard.h"
#include "files/file_times.h"
#include "tessel.h"
#include "window/window_services.h"

#include <ctime>

using namespace tessel;
using namespace tessel::window;

namespace {

// Returns 1 only when a folder was chosen and its path was copied into the caller's buffer.
// Cancelling, a null argument and a path that is too long all give 0.
int32_t showDirListBox(const TesFolderDialog* dialog, char* folder)
{
    if (!dialog || !folder)
        return 0;
    const auto chosen = chooseFolder(folderRequestFrom(*dialog));
    // A path that does not fit the caller's 260 bytes is not a choice it can use.
    return chosen && copyToFixedBuffer(folder, kPathCapacity, *chosen) ? 1 : 0;
}

// The C interface carries a window as a 64-bit integer, which must hold the address of a live
// QWidget of this process. Zero becomes a null pointer, which clientRect and captureButton both
// accept.
QWidget* widgetOf(uint64_t window)
{
    return reinterpret_cast<QWidget*>(static_cast<uintptr_t>(window));
}

} // namespace

PELORA_EXPORT int32_t tesShowDirListBox(const TesFolderDialog* dialog, char* folder)
{
    return guarded(int32_t{0}, [&] { return showDirListBox(dialog, folder); });
}

PELORA_EXPORT void tesGetTime(TesSystemTime* time, int32_t which)
{
    if (!time)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *time = toCalendar(now, which == 1);
}

PELORA_EXPORT void tesGetClient(uint64_t window, TesRect* rect)
{
    if (rect)
        guardedVoid([&] { *rect = clientRect(widgetOf(window)); });
}

PELORA_EXPORT int32_t tesGetWorkArea(TesRect* rect, uint32_t)
{
    // A null rect gives 0 before workArea is reached.
    return guarded(int32_t{0}, [&] { return int32_t{rect && workArea(*rect)}; });
}

PELORA_EXPORT int32_t tesCaptureButton(uint64_t window)
{
    return guarded(int32_t{1}, [&] { return captureButton(widgetOf(window)); });
}
