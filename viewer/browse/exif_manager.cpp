/*
 * Runs a picture's metadata through the library and writes it out as a CSV or HTML report. All
 * library work goes through one function, kesBegin, whose first argument selects the job and whose
 * second carries its data. ParsePicture() must find entries before Export() does anything;
 * SetFileInformation() supplies the header texts and the proposed file name. Export() then asks
 * for a file and calls writeReport(), which fills a job record, loads the template for HTML, runs
 * the job and removes the temporary picture copy. The HTML records are members and are reused, so
 * the fill methods reset what they write.
 */
#include "exif_manager.h"

#include "etcetera.h"
#include "fixed_text.h"
#include "kestra_binder.h"
#include "lumora_picture.h"
#include "message_ids.h"
#include "resource_library.h"
#include "settings_record.h"
#include "standard_colours.h"
#include "wait_cursor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>

namespace pelora::viewer {

namespace {

// The same 512 and 65536 stand in Limits, which BeginEntries() hands to the library, so change
// them together.
constexpr size_t NameBufferSize = 512;
constexpr size_t TextBufferSize = 65536;
constexpr int PictureFolderId = 39;

// Copies text into a fixed field of a job record, cut to the field (on a
// character boundary) and always terminated.
template <size_t N>
void put(char (&field)[N], const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // With N = 4, "abé" is four bytes but only three fit. Byte 3 is the second half of the é, so
    // cut goes back to 2 and "ab" is stored.
    if (bytes.size() > static_cast<qsizetype>(N - 1)) {
        qsizetype cut = N - 1;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    // Clearing the whole field ends the text and also wipes what a reused record held from an
    // earlier export.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A text of the resource library used as a format with one text argument.
// The argument is never read as a format itself.
QString formatWithText(const QString& format, const QString& argument)
{
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Each "%s" becomes the argument and "%%" a single percent sign; any other percent sign is
        // copied as it stands. "100%%s" therefore gives "100%s", without the argument.
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u's') {
                out += argument;
                ++i;
                continue;
            }
            if (format[i + 1] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Where the save dialog last left the user, for the whole program run.
QString lastSaveFolder;

} // namespace

QString escapeHtmlText(const QString& text)
{
    // The apostrophe is replaced last: done first, the ampersand of its entity would be escaped
    // again by toHtmlEscaped().
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

// The order is that of the results of sectionIndex(). The report records take only the first five
// names.
const std::array<const char*, 6> CExifManager::SectionNames = {
    "Tiff", "Exif", "GPS", "Interoperability", "Thumbnail", "Unknoun"};

CExifManager::CExifManager(const CKestra& kestra, const CLumora& lumora, const CEtcetera& etcetera,
                           const CResourceLibrary& resources, const SettingsRecord& settings,
                           const std::string& programPath)
    : kestra_(kestra),
      lumora_(lumora),
      etcetera_(etcetera),
      resources_(resources),
      settings_(settings),
      name_(new char[NameBufferSize]()),
      text_(new char[TextBufferSize]()),
      htmlRecord_(new KesHtmlJob()),
      longHtmlRecord_(new KesLongHtmlJob())
{
    // The record points into buffers this object owns. Copying is deleted, so no second object can
    // end up with pointers to them.
    EntryRecord.Name = name_.get();
    EntryRecord.Text = text_.get();
    const auto& tes = etcetera_.tes();
    // Both version functions are optional. Without them the reports carry version 0.0.0 and
    // WindowsMajor stays 0.
    if (tes.tesGetFileVersion != nullptr)
        tes.tesGetFileVersion(programPath.c_str(), &ProgramVersion[0], &ProgramVersion[1], &ProgramVersion[2],
                              nullptr);
    if (tes.tesGetWinVersion != nullptr) {
        TesVersionInfo info{};
        tes.tesGetWinVersion(&info);
        WindowsMajor = static_cast<int>(info.major);
    }
    chooseFile = &CExifManager::runSaveDialog;
}

std::optional<SaveChoice> CExifManager::runSaveDialog(QWidget* owner, const SaveRequest& request)
{
    // saveRequest() leaves the folder empty when lastSaveFolder still exists; that folder is then
    // used here.
    const QString start = request.startFolder.isEmpty() ? lastSaveFolder : request.startFolder;
    QFileDialog dialog(owner, QString(), start, qtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the extension itself before it asks about overwriting
    // the file; it is added again below for dialogs of the desktop that may
    // not.
    dialog.setDefaultSuffix(request.defaultExtension.mid(request.defaultExtension.startsWith(u'.') ? 1 : 0));
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString file = withDefaultExtension(dialog.selectedFiles().constFirst(), request.defaultExtension);
    // A path ending in a slash comes back from withDefaultExtension() unchanged and has no file
    // name, so it counts as a cancelled dialog.
    if (QFileInfo(file).fileName().isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    return SaveChoice{info.fileName(), info.absolutePath()};
}

QString qtFileFilter(const QString& filter)
{
    // "HTML (*.htm;*html)|*.htm;*.html||" splits into four parts, the last two empty. The first
    // pair gives "HTML (*.htm *.html)" and the empty pair ends the loop.
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() && patterns.isEmpty())
            break; // the "||" that ends the list
        // Qt reads the patterns from the parentheses of an entry, so the description's own pair is
        // cut off before the real patterns are added.
        const qsizetype open = name.indexOf(u'(');
        if (open >= 0)
            name = name.left(open).trimmed();
        QStringList globs = patterns.split(u';', Qt::SkipEmptyParts);
        for (QString& glob : globs)
            glob = glob.trimmed();
        entries << (globs.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, globs.join(u' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

QString withDefaultExtension(const QString& path, const QString& extension)
{
    // Only the part after the last slash is examined, so a dot in a folder name is not taken for
    // an extension. Without a slash the index is -1 and the whole path is the name.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (name.isEmpty() || extension.isEmpty())
        return path;
    // A name ending in a dot, or a dot file with nothing after it, has no
    // extension of its own.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && dot + 1 < name.size())
        return path;
    // A dot at the end is dropped before the extension is added: "report." becomes "report.csv",
    // not "report..csv". "report" gives the same, while "report.txt" has already been returned as
    // it is.
    QString out = path;
    if (out.endsWith(u'.'))
        out.chop(1);
    return out + (extension.startsWith(u'.') ? extension : u'.' + extension);
}

CExifManager::~CExifManager() = default;

// The result is an index into SectionNames; a kind not listed here gets the last one, so the index
// is valid for any value.
int CExifManager::sectionIndex(uint32_t kind)
{
    switch (kind) {
    case KES_SECTION_IFD0:
        return 0;
    case KES_SECTION_EXIF:
        return 1;
    case KES_SECTION_GPS:
        return 2;
    case KES_SECTION_INTEROP:
        return 3;
    case KES_SECTION_IFD1:
        return 4;
    default:
        return 5;
    }
}

void CExifManager::SetFileInformation(const QStringList& texts)
{
    // All seven slots are written even when fewer texts come in, so nothing of the previous
    // picture remains.
    for (int i = 0; i < 7; ++i) {
        const QString text = i < texts.size() ? texts[i] : QString();
        // Only the first colon divides: "Time: 10:30" gives the key "Time" and the value "10:30".
        // A text without a colon becomes a value with an empty key.
        const qsizetype colon = text.indexOf(u':');
        InfoKeys[i] = colon < 0 ? QString() : text.left(colon).trimmed();
        InfoValues[i] = (colon < 0 ? text : text.mid(colon + 1)).trimmed();
    }
    DefaultReportName = InfoValues[0].left(259);
}

int32_t CExifManager::ParsePicture(const QString& path)
{
    const auto begin = kestra_.kes().kesBegin;
    if (begin == nullptr) {
        // With -1 as the count, Export() stops at its first check, just as it does for a picture
        // without entries.
        EntryCount = -1;
        return EntryCount;
    }
    QByteArray bytes = path.toUtf8();
    EntryCount = begin(ParseFlags, bytes.data());
    return EntryCount;
}

// The library must be loaded here and in NextEntry(), since neither tests kesBegin; a count of
// zero or more returned by ParsePicture() shows that it is.
int32_t CExifManager::BeginEntries()
{
    return kestra_.kes().kesBegin(KES_JOB_BEGIN, &Limits);
}

int32_t CExifManager::NextEntry()
{
    // Both buffers are emptied first, so that a name or text the library does not write cannot
    // show up as that of the previous entry.
    name_[0] = 0;
    text_[0] = 0;
    return kestra_.kes().kesBegin(KES_JOB_NEXT, &EntryRecord);
}

SaveRequest CExifManager::saveRequest(int form) const
{
    SaveRequest request;
    request.form = form;
    request.defaultExtension = form == 0 ? QStringLiteral(".csv") : QStringLiteral(".htm");
    request.filter = form == 0 ? QStringLiteral("CSV (*.csv)|*.csv||")
                               : QStringLiteral("HTML (*.htm;*html)|*.htm;*.html||");
    request.proposedName = (DefaultReportName + request.defaultExtension).left(259);

    char pictures[260] = {};
    const auto special = etcetera_.tes().tesGetSpecialFolderPath;
    // Without the function, or when it returns 0, the home folder takes the place of the picture
    // folder.
    const bool havePictures = special != nullptr && special(pictures, PictureFolderId) != 0;
    const QString pictureFolder = havePictures ? QString::fromUtf8(pictures) : QDir::homePath();
    if (settings_.StartUp == 1) {
        // No separator is added, so the two resource strings must bring their own. mkdir() creates
        // one level at a time, hence the parent first; its result is ignored because it also fails
        // for a folder that exists.
        const QString first = pictureFolder + resources_.string(strings::ReportFolder);
        const QString reports = first + resources_.string(strings::ReportSubfolder);
        QDir().mkdir(first);
        QDir().mkdir(reports);
        request.startFolder = reports;
    } else if (lastSaveFolder.isEmpty() || !QFileInfo(lastSaveFolder).isDir()) {
        // One dialog style here: the folder rule of the newer style applies
        // whatever the kernel's version.
        request.startFolder = pictureFolder;
    }
    return request;
}

void CExifManager::fillCsv(KesCsvJob& job, const SaveChoice& choice) const
{
    put(job.OutputFolder, choice.folder);
    put(job.OutputName, choice.fileName);
    // Five names are copied, so the "other" section has none in the record.
    for (int i = 0; i < 5; ++i)
        put(job.SectionNames[i], QString::fromLatin1(SectionNames[i]));
    job.HeaderCount = 7;
    for (int i = 0; i < 7; ++i) {
        put(job.HeaderKeys[i], InfoKeys[i]);
        put(job.HeaderValues[i], InfoValues[i]);
    }
}

QString CExifManager::formValue(uint32_t flags) const
{
    // Only these two bits enter the number; the short form shows in the ending instead. Flags
    // 0xA001 give "ac.8000-oo" and 0x4001 give "ac.4000-ms".
    const uint32_t number = (flags & ExportNoFileInfo) | (flags & ExportPicture);
    return QString::asprintf((flags & ExportShortForm) ? "ac.%04x-oo" : "ac.%04x-ms", number);
}

void CExifManager::fillHtml(KesHtmlJob& job, uint32_t flags, const SaveChoice& choice,
                            const PictureRecord* picture, ReducedCopy* copy) const
{
    const bool withPicture = (flags & ExportPicture) != 0;
    const bool withInfo = (flags & ExportNoFileInfo) == 0;
    const bool shortForm = (flags & ExportShortForm) != 0;
    put(job.OutputFolder, choice.folder);
    put(job.OutputName, choice.fileName);

    // The row keeps 14 places whatever is left out, and a zero fills the place of an omitted
    // block. With a picture but no file information it reads 1, 2, eight zeros, 3, 4, 12, 25.
    uint32_t blocks[14] = {1, withPicture ? 2u : 0u};
    const uint32_t info[8] = {12, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 8; ++i)
        blocks[2 + i] = withInfo ? info[i] : 0;
    blocks[10] = 3;
    blocks[11] = 4;
    blocks[12] = 12;
    blocks[13] = 25;
    std::memset(job.Blocks, 0, sizeof job.Blocks);
    std::memcpy(job.Blocks, blocks, sizeof blocks);
    job.BlockCount = 14;

    // Names and information come from outside: they are escaped before they
    // meet the page; the viewer's own markup in its strings stays markup.
    const QString heading =
        formatWithText(resources_.string(strings::ReportHeading), escapeHtmlText(InfoValues[0]));
    // remove() changes the string it is called on, so the title works on a copy and Heading1 keeps
    // its fixed spaces.
    put(job.Title, QString(heading).remove(QStringLiteral("&nbsp;")));
    put(job.Heading1, heading);
    const QDateTime now = QDateTime::currentDateTime();
    put(job.Heading2, now.toString(resources_.string(strings::ReportDateTime)));

    KesItemList& items = job.HeaderItems;
    // Count has to start at zero again for each export, or add() would write further along the
    // arrays every time. The short form adds the most, 2 + 4 + 7 = 13 items, and the arrays must
    // hold them.
    items = KesItemList{};
    auto add = [&items](const QString& name, const QString& value) {
        put(items.Names[items.Count], name);
        put(items.Values[items.Count], value);
        ++items.Count;
    };
    add(QStringLiteral("GENERATOR"),
        QString::asprintf("Pelora %d.%d.%d", ProgramVersion[0], ProgramVersion[1], ProgramVersion[2]));
    add(QStringLiteral("FORM"), formValue(flags));
    // The long form gets its author, times and file information from fillLongHtml() instead.
    if (shortForm) {
        const QString author = escapeHtmlText(fixedFieldText(settings_.metadata.Author));
        add(QStringLiteral("AUTHOR"), author);
        add(QStringLiteral("CHANGEDBY"), author);
        const QString stamp = now.toString(resources_.string(strings::ReportShortDateTime));
        add(QStringLiteral("CREATED"), stamp);
        add(QStringLiteral("CHANGED"), stamp);
        for (int i = 0; i < 7; ++i)
            add(escapeHtmlText(InfoKeys[i]), escapeHtmlText(InfoValues[i]));
    }

    // Seven lines at most are used; the other places, or all ten without file information, are
    // emptied.
    for (int i = 0; i < 10; ++i)
        put(job.TextA[i], i < 7 && withInfo ? escapeHtmlText(InfoKeys[i]) + QStringLiteral(" : ") +
                                                  escapeHtmlText(InfoValues[i])
                                            : QString());
    for (int i = 0; i < 10; ++i)
        put(job.TextB[i], QString());
    // The ids of the four column titles must follow one another in the resource library.
    for (int i = 0; i < 4; ++i)
        put(job.ColumnTitle[i], resources_.string(strings::ReportFirstColumn + i));
    for (int i = 0; i < 5; ++i)
        put(job.SectionNames[i], QString::fromLatin1(SectionNames[i]));
    put(job.Closing, QString());

    // Without a picture this stays empty, with size 0 by 0. It is handed to the caller in that
    // state too, so an empty path tells writeReport() that there is no file to delete.
    ReducedCopy made;
    if (withPicture && picture != nullptr)
        made = makeReducedCopy(choice.fileName, *picture);
    put(job.PicturePath, made.path);
    put(job.PictureName, made.name);
    job.PictureWidth = made.width;
    job.PictureHeight = made.height;
    if (copy != nullptr)
        *copy = made;
}

void CExifManager::fillLongHtml(KesLongHtmlJob& job, uint32_t flags) const
{
    const QString author = escapeHtmlText(fixedFieldText(settings_.metadata.Author));
    // The long form stamps its properties in UTC, while the headings and the short form use local
    // time.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(resources_.string(strings::ReportUtcStamp));
    KesItemList& p = job.Properties;
    p = KesItemList{};
    const QString properties[7][2] = {{"Author", author},
                                      {"LastAuthor", author},
                                      {"Created", stamp},
                                      {"LastSaved", stamp},
                                      {"Category", resources_.string(strings::ReportCategory)},
                                      {"Description", {}},
                                      {"Keywords", {}}};
    for (const auto& property : properties) {
        put(p.Names[p.Count], property[0]);
        put(p.Values[p.Count], property[1]);
        ++p.Count;
    }
    // Extras ends up with eight entries, the form value and the seven file-information texts,
    // which are added even when ExportNoFileInfo is set.
    KesExtraList& x = job.Extras;
    x = KesExtraList{};
    auto extra = [&x](const QString& name, const QString& value) {
        put(x.Names[x.Count], name);
        put(x.Middles[x.Count], QStringLiteral("string"));
        put(x.Values[x.Count], value);
        ++x.Count;
    };
    extra(QStringLiteral("FORM"), formValue(flags));
    for (int i = 0; i < 7; ++i)
        extra(escapeHtmlText(InfoKeys[i]), escapeHtmlText(InfoValues[i]));
}

ReducedCopy CExifManager::makeReducedCopy(const QString& outputName, const PictureRecord& picture) const
{
    ReducedCopy copy;
    // The name follows the report: "trip.htm" gives "trip_Thambnail.jpg" in the temporary folder.
    // Name and path are set before anything can fail, so an early return still carries them, and
    // the size is 0 by 0 until it has been measured.
    const qsizetype dot = outputName.lastIndexOf(u'.');
    copy.name = (dot < 0 ? outputName : outputName.left(dot)) + QStringLiteral("_Thambnail.jpg");
    copy.path = QDir::tempPath() + u'/' + copy.name;
    if (picture.Image == nullptr || picture.LoadedHeight <= 0)
        return copy;
    const auto& lum = lumora_.lum();
    // Aims at a height of 200. For 800 rows the scale is 0.25 plus the small addition, and 800
    // times that is about 200.0004, just above the target and not below it. A picture 100 rows
    // high gets a scale of about 2.
    const float scale = 200.0f / static_cast<float>(picture.LoadedHeight) + 5e-7f;
    LumTransform transform =
        wholePictureTransform(picture.LoadedWidth, picture.LoadedHeight, picture.Depth, scale);
    // The first call only measures: it has no target and leaves the size in the transform. That
    // size is needed to create the image which the second call fills.
    if (lum.lumCopy(0, LUM_COPY_MEASURE, &transform, picture.Image, nullptr, nullptr) != 0)
        return copy;
    copy.width = transform.outWidth;
    copy.height = transform.outHeight;
    const LumoraPicture reduced =
        ownPicture(lum, lum.lumCreateImage(0, copy.width, copy.height, picture.Depth, 0));
    if (reduced == nullptr)
        return copy;
    if (lum.lumCopy(0, LUM_MODE_NO_UNDO, &transform, picture.Image, reduced.get(), nullptr) < 0)
        return copy;
    // The copy is written without a profile, which a browser takes as sRGB.
    if (settings_.view.ColourManagement != 0)
        toStandardColours(lum, picture.Path, reduced.get());
    lum.lumSaveImage(4, reduced.get(), copy.path.toUtf8().constData(), nullptr);
    return copy;
}

int32_t CExifManager::writeReport(uint32_t flags, const SaveChoice& choice, const PictureRecord* picture)
{
    const auto begin = kestra_.kes().kesBegin;
    if (begin == nullptr)
        return -1;
    // Any other value in the low four bits means HTML; which HTML form is decided by
    // ExportShortForm alone.
    if ((flags & ExportFormMask) == 0) {
        auto job = std::make_unique<KesCsvJob>();
        fillCsv(*job, choice);
        return begin(KES_JOB_REPORT | KES_REPORT_CSV, job.get());
    }
    const bool shortForm = (flags & ExportShortForm) != 0;
    // The template has to be loaded before the job runs. A failure is returned as the result of
    // the report, which makes Export() show its message.
    const int32_t loaded =
        kestra_.LoadReportTemplate(shortForm ? CKestra::ShortReportTemplate : CKestra::LongReportTemplate);
    if (loaded != 0)
        return loaded;
    ReducedCopy copy;
    fillHtml(*htmlRecord_, flags, choice, picture, &copy);
    int32_t result;
    if (shortForm) {
        result = begin(KES_JOB_REPORT | KES_REPORT_HTML, htmlRecord_.get());
    } else {
        // The long record contains the common one by value, so fillHtml() must have finished
        // before this copy is taken.
        longHtmlRecord_->Common = *htmlRecord_;
        fillLongHtml(*longHtmlRecord_, flags);
        result = begin(KES_JOB_REPORT | KES_REPORT_HTML_LONG, longHtmlRecord_.get());
    }
    // The copy is deleted whether or not the report succeeded. If makeReducedCopy() stopped early
    // there may be no file, and remove() then merely returns false.
    if (!copy.path.isEmpty())
        QFile::remove(copy.path);
    return result;
}

int32_t CExifManager::Export(QWidget* owner, uint32_t flags, const PictureRecord* picture)
{
    if (EntryCount <= 0)
        return 0;
    const int form = (flags & ExportFormMask) == 0 ? 0 : 1;
    const std::optional<SaveChoice> choice = chooseFile(owner, saveRequest(form));
    if (!choice)
        return 0;
    // Remembered before the report is written, so the next dialog opens here even if the writing
    // fails.
    lastSaveFolder = choice->folder;
    WaitCursor wait;
    const int32_t result = writeReport(flags, *choice, picture);
    if (result != 0)
        etcetera_.ErrorBoxById(owner, message::ReportNotWritten, BoxExclamation);
    return result;
}

} // namespace pelora::viewer
