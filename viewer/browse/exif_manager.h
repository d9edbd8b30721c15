// CExifManager: the viewer's side of the metadata library. It has the
// library parse the picture shown, keeps the seven file-information texts of
// the picture for the reports, and writes the three reports: CSV, a short or
// long HTML page, and the HTML page with a reduced copy of the picture.
#pragma once

#include "picture_record.h"

#include "kestra.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pelora::viewer {

class CEtcetera;
class CKestra;
class CLumora;
class CResourceLibrary;
struct SettingsRecord;

// Export flag bits of the child frame's metadata commands.
enum ExportFlag : uint32_t {
    ExportFormMask = 0x000F,   // 0 CSV, else HTML
    ExportShortForm = 0x2000,  // short HTML form; clear: long form
    ExportNoFileInfo = 0x4000, // leave the file-information blocks out
    ExportPicture = 0x8000,    // put a reduced copy of the picture in
};

// What the save dialog is asked.
struct SaveRequest {
    int form = 0;             // 0 CSV, 1 HTML
    QString defaultExtension; // ".csv", ".htm"
    QString filter;
    QString proposedName;
    QString startFolder; // empty: where the dialog last was
};

// The chosen file: its name and its folder.
struct SaveChoice {
    QString fileName;
    QString folder;
};

// The reduced copy of the picture an HTML report links.
struct ReducedCopy {
    QString path, name;
    int width = 0, height = 0;
};

class CExifManager {
public:
    static constexpr uint32_t ParseFlags = 0x301;

    CExifManager(const CKestra& kestra, const CLumora& lumora, const CEtcetera& etcetera,
                 const CResourceLibrary& resources, const SettingsRecord& settings,
                 const std::string& programPath);
    ~CExifManager();
    CExifManager(const CExifManager&) = delete;
    CExifManager& operator=(const CExifManager&) = delete;

    std::array<uint32_t, 3> ProgramVersion{};
    int WindowsMajor = 0;
    int32_t EntryCount = 0;
    KesLimits Limits{512, 65536, 65536};
    KesTextEntry EntryRecord{};
    static const std::array<const char*, 6> SectionNames;
    std::array<QString, 7> InfoKeys, InfoValues;
    QString DefaultReportName;

    // Section index of an entry kind (0 primary, 1 Exif, 2 GPS, 3
    // interoperability, 4 thumbnail, 5 other).
    static int sectionIndex(uint32_t kind);

    void SetFileInformation(const QStringList& texts);
    int32_t ParsePicture(const QString& path);
    // Starts the enumeration (the number of entries) and reads the next one
    // into EntryRecord (0, or KES_END after the last).
    int32_t BeginEntries();
    int32_t NextEntry();

    // Asks for the file and writes the report; the result of the report (0
    // also when nothing was asked or the user cancelled).
    int32_t Export(QWidget* owner, uint32_t flags, const PictureRecord* picture);

    // The record parts of the exports, open for the tests.
    SaveRequest saveRequest(int form) const;
    void fillCsv(KesCsvJob& job, const SaveChoice& choice) const;
    // The common HTML record; the picture copy is made (when asked) into the
    // temporary folder and described in copy.
    void fillHtml(KesHtmlJob& job, uint32_t flags, const SaveChoice& choice, const PictureRecord* picture,
                  ReducedCopy* copy) const;
    void fillLongHtml(KesLongHtmlJob& job, uint32_t flags) const;
    ReducedCopy makeReducedCopy(const QString& outputName, const PictureRecord& picture) const;
    int32_t writeReport(uint32_t flags, const SaveChoice& choice, const PictureRecord* picture);

    // The save dialog; runSaveDialog unless replaced.
    static std::optional<SaveChoice> runSaveDialog(QWidget* owner, const SaveRequest& request);
    std::function<std::optional<SaveChoice>(QWidget* owner, const SaveRequest& request)> chooseFile;

private:
    QString formValue(uint32_t flags) const;

    const CKestra& kestra_;
    const CLumora& lumora_;
    const CEtcetera& etcetera_;
    const CResourceLibrary& resources_;
    const SettingsRecord& settings_;
    std::unique_ptr<char[]> name_;
    std::unique_ptr<char[]> text_;
    std::unique_ptr<KesHtmlJob> htmlRecord_;
    std::unique_ptr<KesLongHtmlJob> longHtmlRecord_;
};

// The save dialog's filter from a filter of the form "Name (*.a;*.b)|*.a;*.b||"
// (pairs of a description and its patterns, each ended by '|'): one entry
// "Name (*.a *.b)" per pair, joined by ";;". The patterns are taken from the
// pattern part: the description's own parenthesis is only for the eye.
QString qtFileFilter(const QString& filter);

// The chosen path with the default extension (".csv") added when the name
// typed has none, as a save dialog with a default extension does.
QString withDefaultExtension(const QString& path, const QString& extension);

// Entity-escapes a text from outside the viewer (a file or folder name, a
// setting, file information) before it goes into an HTML field.
QString escapeHtmlText(const QString& text);

} // namespace pelora::viewer
