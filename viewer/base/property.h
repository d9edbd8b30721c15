// CProperty: the settings store over the utility library's registry.
#pragma once

#include "settings_record.h"
#include "tessel.h"
#include "work_area.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace pelora::viewer {

class CTessel;

class CProperty {
public:
    static constexpr const char* KeyPath = "Software\\Halvane\\Pelora";
    static constexpr int DwordCount = 16;
    static constexpr uint32_t DefaultedMarker = 0xF0F0F0F0u;
    // The registry value names in the order values are loaded and saved:
    // the sixteen numbers, then "Author" and "Folder".
    static const std::array<const char*, 18> ValueNames;

    explicit CProperty(const CTessel& tessel);
    virtual ~CProperty() = default;

    SettingsRecord& settings() { return settings_; }
    const SettingsRecord& settings() const { return settings_; }
    const SettingsRecord& snapshot() const { return snapshot_; }
    const TesVersionInfo& osVersion() const { return osVersion_; }
    int32_t Loaded = 0;

    // Reads a DWORD value; returns the size the library reported. A value
    // that is not 4 bytes leaves the defaulted marker in value.
    uint32_t ReadDword(const char* name, int32_t& value) const;
    void Load();
    void Save();
    // Runs the settings dialog; 1 when the application look changed.
    int EditSettings();
    QString GetFolder() const;
    void SetFolder(const QString& folder);
    WindowRect GetSizedWindowRect(int sizeMode) const;
    void ValidateWindowRect(WindowRect& rect) const;

    // The settings dialog: fills groups and returns true when it was
    // accepted. Until the dialog exists nothing is handed back.
    std::function<bool(const SettingsGroups& current, SettingsGroups& edited)> runSettingsSheet;
    // Configures the gesture library after the gesture group changed.
    std::function<void(const GestureGroup&)> configureGestures;

    // The looks an operating system offers: 210 up to this limit, and the
    // system look on every one.
    static int32_t lookLimit(int osMajor) { return osMajor <= 5 ? 214 : 218; }
    // New users start with the desktop's own look.
    static int32_t lookDefault(int /*osMajor*/, int /*osMinor*/) { return SystemLook; }

    // Tolerant stroke recognition: one more gesture value, loaded and saved
    // like the DWORD values but outside their table of eighteen.
    static constexpr const char* TolerantValueName = "RQ_Tolerant";
    // Colour management of the display: on (1) unless the user turned it off.
    static constexpr const char* ColourManagementValueName = "ColourManagement";
    // Exif orientation: one more display value, likewise.
    static constexpr const char* OrientationValueName = "ExifOrientation";
    // Keeping the zoom and the scroll place when stepping: one more view
    // value, stored the same way.
    static constexpr const char* KeepZoomValueName = "KeepZoom";
    // The gesture library's option flags for a gesture group.
    static int32_t gestureFlags(const GestureGroup& gesture);

    // Recent folders: the last folders opened, newest first, kept as the text
    // values "RecentFolder1" to "RecentFolder8" beside the eighteen. Folders
    // that no longer exist are dropped when read.
    static constexpr int RecentFolderCount = 8;
    QStringList RecentFolders() const;
    void AddRecentFolder(const QString& folder);

    // The pointers to the sixteen DWORD fields, in value-name order.
    static std::array<int32_t*, DwordCount> dwordFields(SettingsRecord& record);

private:
    void loadRecentFolders();
    void saveRecentFolders(bool firstRun);
    // The on/off values outside the table of eighteen (RQ_Tolerant,
    // ColourManagement, ExifOrientation, KeepZoom).
    void loadSwitches();
    void saveSwitches(bool firstRun);
    QString pictureFolder() const;
    QString loginName() const;
    QString readString(const char* name, uint32_t capacity) const;

    SettingsRecord settings_;
    SettingsRecord snapshot_;
    QStringList recentFolders_;
    QStringList recentSnapshot_;
    TesVersionInfo osVersion_{};
    const CTessel& tessel_;
};

} // namespace pelora::viewer
