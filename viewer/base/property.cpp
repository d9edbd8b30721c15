/*
 * Keeps the user's settings: it reads them from the per-user store, lets a sheet edit them and
 * writes back what changed. Load fills two records side by side. settings_ holds the values in use
 * and snapshot_ what the store is taken to hold, with a marker or an empty text where a default
 * was used. Save compares the two and writes the differences; a first run skips the comparison.
 * The folder, gesture and window methods work on settings_ alone, so their changes reach the store
 * only through Save.
 */
#include "property.h"

#include "fixed_text.h"
#include "tessel_binder.h"

#include "corvel.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace pelora::viewer {

namespace {

constexpr int32_t RootCurrentUser = TES_HKEY_CURRENT_USER;
constexpr int32_t QuerySizeMode = 3; // any mode but 2 only reports the size

// The gesture sampling periods the gesture library is tuned for.
constexpr int32_t SamplingPeriods[] = {3, 4, 6, 8, 11, 16, 22, 32, 44};

// Rounds up to the next listed period: 5 gives 6 and 44 stays 44. Zero, negative values and values
// above 44 give 11 with valid false, which tells Load that the 11 is a default.
int32_t roundSamplingPeriod(int32_t value, bool& valid)
{
    valid = false;
    if (value <= 0)
        return 11;
    for (int32_t period : SamplingPeriods) {
        if (period >= value) {
            valid = true;
            return period;
        }
    }
    return 11;
}

// Copies text into a fixed field, cut so that it always ends within it.
template <size_t N>
void copyField(char (&field)[N], const QByteArray& text)
{
    // Clearing the whole field supplies the terminator, since at most N - 1 bytes are copied, and
    // removes the tail of a longer earlier text.
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<size_t>(text.size(), N - 1));
}

template <size_t N>
QByteArray fieldText(const char (&field)[N])
{
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, N)));
}

} // namespace

// The position is the contract: the first sixteen names stand in the order of dwordFields, and 16
// and 17 are the two texts. Reordering one list without the other would store values under the
// wrong names.
const std::array<const char*, 18> CProperty::ValueNames = {
    "ApplicationLook",  "ExifFormat",     "ExifMeta-data", "Gamma",      "RQ_DrawTracks",
    "RQ_PointSize",     "RQ_TimerElapse", "RQ_WipeTracks", "Menubar",    "Pane",
    "ShowFolderDialog", "Start-up",       "Toolbar",       "UserHeight", "UserWidth",
    "ViewTimerElapse",  "Author",         "Folder"};

// Gives pointers into the record passed in, so the same index reaches the same field in settings_
// and in snapshot_.
std::array<int32_t*, CProperty::DwordCount> CProperty::dwordFields(SettingsRecord& r)
{
    return {&r.window.ApplicationLook,
            &r.metadata.ExifFormat,
            &r.metadata.ExifMetaData,
            &r.view.Gamma,
            &r.gesture.RQ_DrawTracks,
            &r.gesture.RQ_PointSize,
            &r.gesture.RQ_TimerElapse,
            &r.gesture.RQ_WipeTracks,
            &r.Menubar,
            &r.window.Pane,
            &r.folder.ShowFolderDialog,
            &r.StartUp,
            &r.Toolbar,
            &r.window.UserHeight,
            &r.window.UserWidth,
            &r.view.ViewTimerElapse};
}

CProperty::CProperty(const CTessel& tessel) : tessel_(tessel)
{
    // Load derives the limit and the default of ApplicationLook from this version. Without the
    // entry point osVersion_ keeps its initial value.
    if (tessel_.tes().tesGetWinVersion != nullptr)
        tessel_.tes().tesGetWinVersion(&osVersion_);
}

// Asks for the size first and reads only when it is exactly 4 bytes. The returned size does not
// tell success, because a failed read returns it too; callers test value against the marker
// instead.
uint32_t CProperty::ReadDword(const char* name, int32_t& value) const
{
    uint32_t size = 0;
    tessel_.tes().tesGetRegData(QuerySizeMode, RootCurrentUser, KeyPath, name, TES_REG_DWORD, nullptr, &size);
    if (size == 4) {
        uint32_t capacity = 4;
        int32_t read = 0;
        if (tessel_.tes().tesGetRegData(TES_REG_READ, RootCurrentUser, KeyPath, name, TES_REG_DWORD,
                                        reinterpret_cast<uint8_t*>(&read), &capacity) == 0) {
            value = read;
            return size;
        }
    }
    value = static_cast<int32_t>(DefaultedMarker);
    return size;
}

// Gives an empty text when the value is missing, larger than capacity or not readable. A text it
// does return is at most capacity - 1 bytes long, so it fits a field of that capacity with its
// terminator.
QString CProperty::readString(const char* name, uint32_t capacity) const
{
    uint32_t size = 0;
    tessel_.tes().tesGetRegData(QuerySizeMode, RootCurrentUser, KeyPath, name, TES_REG_SZ, nullptr, &size);
    if (size < 1 || size > capacity)
        return {};
    QByteArray buffer(static_cast<qsizetype>(capacity), '\0');
    uint32_t room = capacity;
    if (tessel_.tes().tesGetRegData(TES_REG_READ, RootCurrentUser, KeyPath, name, TES_REG_SZ,
                                    reinterpret_cast<uint8_t*>(buffer.data()), &room) != 0)
        return {};
    buffer.truncate(size);
    // A text that fills the whole buffer has no room for its terminator.
    const qsizetype end = buffer.indexOf('\0');
    // With a capacity of 256, 256 bytes without a NUL are refused, while 255 such bytes are
    // accepted.
    if (end < 0 && size == capacity)
        return {};
    if (end >= 0)
        buffer.truncate(end);
    return QString::fromUtf8(buffer);
}

QString CProperty::pictureFolder() const
{
    char buffer[TES_MAX_PATH] = {};
    // Here 0 means failure, whereas for tesGetLoginName and tesGetRegData 0 means success.
    if (tessel_.tes().tesGetSpecialFolderPath(buffer, 39) == 0)
        return {};
    const QString pictures = fixedFieldText(buffer);
    // A desktop without a pictures folder (no user-dirs set up) names one
    // that does not exist; the folder dialogs would open beside it with its
    // name typed in. The home folder stands in for it then.
    char home[TES_MAX_PATH] = {};
    // If the home folder cannot be had either, the name of the missing pictures folder is still
    // returned.
    if (!QFileInfo(pictures).isDir() && tessel_.tes().tesGetSpecialFolderPath(home, 40) != 0)
        return fixedFieldText(home);
    return pictures;
}

QString CProperty::loginName() const
{
    char buffer[256] = {};
    if (tessel_.tes().tesGetLoginName(buffer) != 0)
        return {};
    return fixedFieldText(buffer);
}

void CProperty::Load()
{
    auto fields = dwordFields(settings_);
    auto snapshots = dwordFields(snapshot_);
    const int osMajor = static_cast<int>(osVersion_.major);
    const int osMinor = static_cast<int>(osVersion_.minor);
    const WorkArea area = primaryWorkArea();

    // Each value: read, test, and either keep it (its snapshot is the value)
    // or take the default (its snapshot is the marker, so it is written).
    auto load = [&](int index, auto valid, int32_t fallback) {
        int32_t value = 0;
        ReadDword(ValueNames[index], value);
        // The marker is tested first, so a missing value gets its default even if the marker would
        // pass the value's own test.
        if (value != static_cast<int32_t>(DefaultedMarker) && valid(value)) {
            *fields[index] = value;
            *snapshots[index] = value;
        } else {
            *fields[index] = fallback;
            *snapshots[index] = static_cast<int32_t>(DefaultedMarker);
        }
    };
    // The returned test holds a view of the list, not a copy of its numbers, so it must be used
    // within the statement that makes it, as the load calls do.
    auto oneOf = [](std::initializer_list<int32_t> allowed) {
        return [allowed](int32_t v) { return std::find(allowed.begin(), allowed.end(), v) != allowed.end(); };
    };
    auto range = [](int32_t low, int32_t high) { return [=](int32_t v) { return v >= low && v <= high; }; };

    load(
        0, [&](int32_t v) { return (v >= 210 && v <= lookLimit(osMajor)) || v == SystemLook; },
        lookDefault(osMajor, osMinor));
    load(1, oneOf({0, 8192}), 8192);
    load(2, oneOf({0, 1}), 0);
    load(3, range(2, 30), 10);
    load(4, oneOf({0, 1}), 1);
    load(5, oneOf({0, 1}), 0);

    // The period is rounded rather than just accepted or refused, so it does not go through load.
    // The snapshot takes the rounded value: a stored 10 runs as 11 and is not rewritten for that
    // alone.
    int32_t period = 0;
    ReadDword(ValueNames[6], period);
    bool periodValid = false;
    const int32_t rounded = roundSamplingPeriod(period, periodValid);
    settings_.gesture.RQ_TimerElapse = rounded;
    snapshot_.gesture.RQ_TimerElapse = periodValid ? rounded : static_cast<int32_t>(DefaultedMarker);

    load(7, oneOf({0, 1}), 0);
    load(8, oneOf({0, 5}), 0);
    load(9, range(0, 2), 0);
    load(10, oneOf({0, 1}), 1);
    load(11, oneOf({0, 1}), 1);
    load(12, oneOf({0, 5}), 0);
    // On a work area less than 720 high the range is empty, so nothing stored is accepted and the
    // height becomes the area's own: 600 gives 600. The width below works alike with 1024.
    load(13, range(720, area.bottom), std::min(720, area.bottom));
    load(14, range(1024, area.right), std::min(1024, area.right));
    // Only whole thousands pass: 3000 is kept, while 2500 and 500 give 5000.
    load(
        15, [](int32_t v) { return v >= 1000 && v <= 10000 && v % 1000 == 0; }, 5000);

    loadSwitches();
    loadRecentFolders();

    const QString storedFolder = readString(ValueNames[17], TES_MAX_PATH);
    const QFileInfo folderInfo(storedFolder);
    // A stored folder that no longer exists is replaced as well. The empty snapshot makes Save see
    // a difference and write the replacement.
    if (storedFolder.isEmpty() || !folderInfo.isDir()) {
        copyField(settings_.Folder, pictureFolder().toUtf8());
        copyField(snapshot_.Folder, QByteArray());
    } else {
        copyField(settings_.Folder, storedFolder.toUtf8());
        copyField(snapshot_.Folder, storedFolder.toUtf8());
    }

    const QString storedAuthor = readString(ValueNames[16], sizeof settings_.metadata.Author);
    if (storedAuthor.isEmpty()) {
        copyField(settings_.metadata.Author, loginName().toUtf8());
        copyField(snapshot_.metadata.Author, QByteArray());
    } else {
        copyField(settings_.metadata.Author, storedAuthor.toUtf8());
        copyField(snapshot_.metadata.Author, storedAuthor.toUtf8());
    }
}

void CProperty::Save()
{
    // Without this, records that were never filled could overwrite the stored values.
    if (Loaded == 0)
        return;
    // Noted before StartUp is cleared, because the rest of Save and its helpers still need it.
    // Clearing comes before the loop so that 0 is stored and the next start is no first run.
    const bool firstRun = settings_.StartUp != 0;
    if (firstRun)
        settings_.StartUp = 0;

    auto fields = dwordFields(settings_);
    auto snapshots = dwordFields(snapshot_);
    for (int i = 0; i < DwordCount; ++i) {
        if (!firstRun && *fields[i] == *snapshots[i])
            continue;
        const int32_t value = *fields[i];
        tessel_.tes().tesSetRegData(RootCurrentUser, KeyPath, ValueNames[i], TES_REG_DWORD,
                                    reinterpret_cast<const uint8_t*>(&value), 4);
    }

    saveSwitches(firstRun);
    saveRecentFolders(firstRun);

    auto saveText = [&](const char* name, const QByteArray& current, const QByteArray& snapshot,
                        qsizetype limit) {
        if (!firstRun &&
            QString::fromUtf8(current).compare(QString::fromUtf8(snapshot), Qt::CaseInsensitive) == 0)
            return;
        // The text must end within its field, terminator included.
        if (current.size() >= limit)
            return;
        // The size leaves out the terminator; readString copes with a stored text that has none.
        tessel_.tes().tesSetRegData(RootCurrentUser, KeyPath, name, TES_REG_SZ,
                                    reinterpret_cast<const uint8_t*>(current.constData()),
                                    static_cast<uint32_t>(current.size()));
    };
    saveText(ValueNames[16], fieldText(settings_.metadata.Author), fieldText(snapshot_.metadata.Author),
             static_cast<qsizetype>(sizeof settings_.metadata.Author));
    saveText(ValueNames[17], fieldText(settings_.Folder), fieldText(snapshot_.Folder),
             static_cast<qsizetype>(sizeof settings_.Folder));
}

// Recent folders --------------------------------------------------------------

namespace {

QByteArray recentValueName(int i)
{
    return "RecentFolder" + QByteArray::number(i + 1);
}

} // namespace

// The snapshot keeps each slot as stored, while the list keeps only distinct folders that exist.
// With slots A, B, C and B gone, the list is A, C; Save then writes C to slot 2 and empties slot
// 3.
void CProperty::loadRecentFolders()
{
    recentFolders_.clear();
    for (int i = 0; i < RecentFolderCount; ++i) {
        const QString folder = readString(recentValueName(i).constData(), TES_MAX_PATH);
        recentSnapshot_.append(folder);
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !recentFolders_.contains(folder))
            recentFolders_.append(folder);
    }
}

void CProperty::saveRecentFolders(bool firstRun)
{
    for (int i = 0; i < RecentFolderCount; ++i) {
        // Past the end of the list value(i) is an empty text, which clears slots no longer used.
        const QByteArray value = recentFolders_.value(i).toUtf8();
        if (!firstRun && recentSnapshot_.value(i).toUtf8() == value)
            continue;
        if (value.size() >= TES_MAX_PATH)
            continue;
        tessel_.tes().tesSetRegData(RootCurrentUser, KeyPath, recentValueName(i).constData(), TES_REG_SZ,
                                    reinterpret_cast<const uint8_t*>(value.constData()),
                                    static_cast<uint32_t>(value.size()));
    }
}

// Checks the disk at every call but leaves the stored list alone, so a folder that comes back is
// offered again.
QStringList CProperty::RecentFolders() const
{
    QStringList present;
    for (const QString& folder : recentFolders_)
        if (QFileInfo(folder).isDir())
            present.append(folder);
    return present;
}

void CProperty::AddRecentFolder(const QString& folder)
{
    // Paths the store cannot hold whole are not kept.
    if (folder.isEmpty() || folder.toUtf8().size() >= TES_MAX_PATH)
        return;
    // Removing first moves a known folder to the front instead of listing it twice: adding C to A,
    // B, C gives C, A, B.
    recentFolders_.removeAll(folder);
    recentFolders_.prepend(folder);
    while (recentFolders_.size() > RecentFolderCount)
        recentFolders_.removeLast();
}

// Gesture flags and the on/off values -----------------------------------------

int32_t CProperty::gestureFlags(const GestureGroup& gesture)
{
    // 0x100 is set either way; drawing tracks adds 0x8000000 to it.
    int32_t flags = gesture.RQ_DrawTracks != 0 ? 0x8000100 : 0x100;
    if (gesture.RQ_Tolerant != 0)
        flags |= static_cast<int32_t>(COR_FLAG_TOLERANT);
    return flags;
}

namespace {

// The on/off values kept beside the eighteen of the table: each is 0 or 1,
// and a missing or invalid value gives its default.
struct Switch {
    const char* name;
    int32_t fallback;
    // Gives the field within whichever record is passed, so one table row serves loading,
    // comparing and saving.
    int32_t& (*field)(SettingsRecord&);
};

const Switch Switches[] = {
    {CProperty::TolerantValueName, 0, [](SettingsRecord& r) -> int32_t& { return r.gesture.RQ_Tolerant; }},
    {CProperty::ColourManagementValueName, 1,
     [](SettingsRecord& r) -> int32_t& { return r.view.ColourManagement; }},
    {CProperty::OrientationValueName, 1,
     [](SettingsRecord& r) -> int32_t& { return r.view.ExifOrientation; }},
    {CProperty::KeepZoomValueName, 0, [](SettingsRecord& r) -> int32_t& { return r.view.KeepZoom; }},
};

} // namespace

void CProperty::loadSwitches()
{
    for (const Switch& entry : Switches) {
        int32_t value = entry.fallback;
        ReadDword(entry.name, value);
        // A stored 2, for example, gives the fallback and puts the marker in the snapshot, so that
        // Save writes the default over it.
        const bool valid = value == 0 || value == 1;
        entry.field(settings_) = valid ? value : entry.fallback;
        entry.field(snapshot_) = valid ? value : static_cast<int32_t>(DefaultedMarker);
    }
}

// firstRun has to be passed in, since Save has already cleared StartUp when it calls this.
void CProperty::saveSwitches(bool firstRun)
{
    for (const Switch& entry : Switches) {
        const int32_t value = entry.field(settings_);
        if (!firstRun && value == entry.field(snapshot_))
            continue;
        tessel_.tes().tesSetRegData(RootCurrentUser, KeyPath, entry.name, TES_REG_DWORD,
                                    reinterpret_cast<const uint8_t*>(&value), 4);
    }
}

// Returns 1 only when the application look changed; 0 covers a missing sheet, a cancelled one and
// other changes. The sheet works on a copy, and only groups with Applied set are taken over.
int CProperty::EditSettings()
{
    const int32_t look = settings_.window.ApplicationLook;
    if (!runSettingsSheet)
        return 0;
    const SettingsGroups current{settings_.folder, settings_.view, settings_.window, settings_.gesture,
                                 settings_.metadata};
    SettingsGroups edited = current;
    if (!runSettingsSheet(current, edited))
        return 0;
    if (edited.folder.Applied != 0)
        settings_.folder = edited.folder;
    if (edited.view.Applied != 0)
        settings_.view = edited.view;
    if (edited.window.Applied != 0)
        settings_.window = edited.window;
    if (edited.gesture.Applied != 0) {
        // Stored before the callback runs, because the callback is given the group in settings_.
        settings_.gesture = edited.gesture;
        if (configureGestures)
            configureGestures(settings_.gesture);
    }
    if (edited.metadata.Applied != 0)
        settings_.metadata = edited.metadata;
    return settings_.window.ApplicationLook != look ? 1 : 0;
}

QString CProperty::GetFolder() const
{
    const QByteArray folder = fieldText(settings_.Folder);
    // A field filled to its last byte has no terminator and may hold a cut path, so the pictures
    // folder stands in.
    if (folder.size() >= static_cast<qsizetype>(sizeof settings_.Folder))
        return pictureFolder();
    return QString::fromUtf8(folder);
}

// A path too long for the field is replaced by the pictures folder rather than cut, since a cut
// path would name another folder. Whether the folder exists is not checked here.
void CProperty::SetFolder(const QString& folder)
{
    const QByteArray bytes = folder.toUtf8();
    if (bytes.size() >= static_cast<qsizetype>(sizeof settings_.Folder))
        copyField(settings_.Folder, pictureFolder().toUtf8());
    else
        copyField(settings_.Folder, bytes);
}

WindowRect CProperty::GetSizedWindowRect(int sizeMode) const
{
    const WorkArea area = primaryWorkArea();
    if (sizeMode == 3) {
        // The user's size is limited to the work area and centred: 1024 x 720 in 1920 x 1040 gives
        // left 448, top 160, right 1472, bottom 880.
        const int width = std::min(settings_.window.UserWidth, area.right);
        const int height = std::min(settings_.window.UserHeight, area.bottom);
        WindowRect rect;
        rect.left = (area.right - width) / 2;
        rect.top = (area.bottom - height) / 2;
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return rect;
    }
    static constexpr int full[3] = {100, 100, 90};
    static constexpr int large[3] = {95, 90, 80};
    static constexpr int standard[3] = {90, 80, 70};
    if (sizeMode == 2)
        return centredRect(area, full);
    if (sizeMode == 1)
        return centredRect(area, large);
    // Mode 0 and any mode not handled above end here.
    return centredRect(area, standard);
}

void CProperty::ValidateWindowRect(WindowRect& rect) const
{
    const WorkArea area = primaryWorkArea();
    const bool inside =
        rect.left >= 0 && rect.top >= 0 && rect.right <= area.right && rect.bottom <= area.bottom;
    const bool sized =
        rect.width() > 1 && rect.height() > 1 && rect.width() <= area.right && rect.height() <= area.bottom;
    // On a first run the rectangle is replaced whatever it holds. Later, one that reaches even a
    // pixel outside the work area, such as left at -1, is replaced by the mode 1 size, not moved.
    if (settings_.StartUp == 0 && inside && sized)
        return;
    rect = GetSizedWindowRect(1);
}

} // namespace pelora::viewer
