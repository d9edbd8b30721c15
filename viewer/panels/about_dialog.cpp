/*
 * Builds the About dialog from resource templates and fills its pages with facts read during
 * construction. The dialog's constructor makes the three pages in turn, and each moves its own
 * template's controls into itself before looking them up by number. The component and information
 * pages collect their data first and turn it into text through the free functions componentRow,
 * extensionRows and informationValues, which need no widget. A control the template lacks comes
 * back null, and the page then leaves that part out. After construction the information page still
 * reacts to double-clicks on its list, so the resources and the tessel object must outlive the
 * dialog.
 */
#include "about_dialog.h"

#include "dialog_template.h"
#include "fixed_text.h"
#include "lumora_binder.h"
#include "resource_library.h"
#include "tessel_binder.h"
#include "wait_cursor.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace pelora::viewer {

namespace {

constexpr int AboutTemplate = 253;
constexpr int BannerTemplate = 250;
constexpr int ComponentTemplate = 251;
constexpr int InformationTemplate = 252;
// The string numbers below are bases to which an index is added: captions take 3500 to 3502,
// headings 3507 to 3509 and row labels 3510 to 3519. A longer run of labels would collide with the
// operating-system format at 3520.
constexpr int TabCaptionString = 3500;
constexpr int ComponentHeadingString = 3507;
constexpr int FirstLabelString = 3510;
constexpr int OsFormatString = 3520;
constexpr int FormatsLabelString = 3521;
constexpr int ReportSavedString = 3522;
constexpr int ReportPathString = 3523;
constexpr int DocumentsFolder = 5;
constexpr uint32_t ClockMeasureMs = 500;

// A resource text used as the format of one text argument. Only a single
// "%s" is honoured, so a damaged resource cannot make the formatting read
// arguments that were never passed.
QString formatWithText(const QString& format, const QString& text)
{
    // Only the first placeholder is replaced and the inserted text is not searched again, so a
    // "%s" inside a path stays as it is. A format without a placeholder comes back unchanged and
    // the text is dropped.
    QString result = format;
    const qsizetype at = result.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        result.replace(at, 2, text);
    return result;
}

// Shared setup of the two list pages. It returns null when the page has no tree with that number,
// so callers must check before they add columns or rows.
QTreeWidget* prepareList(QWidget* page, int id)
{
    auto* list = control<QTreeWidget>(page, id);
    if (list == nullptr)
        return nullptr;
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setIconSize(QSize(16, 16));
    return list;
}

} // namespace

QStringList componentRow(const CTessel& tessel, const std::string& fileName)
{
    TesFileVersionInfo version{};
    TesSystemTime time{};
    tessel.tes().tesGetFileVersionEx(fileName.c_str(), TES_MAX_PATH, &version);
    // A file that was not found leaves the path empty and the time zero.
    tessel.tes().tesGetFileTime(TES_TIME_WRITE, version.path, nullptr, nullptr, &time);
    return {QString::fromStdString(fileName),
            QString::asprintf("%d.%d.%d.%d", static_cast<int>(version.major), static_cast<int>(version.minor),
                              static_cast<int>(version.build), static_cast<int>(version.revision)),
            QString::asprintf("%02d/%02d/%d %02d:%02d:%02d", time.month, time.day, time.year, time.hour,
                              time.minute, time.second)};
}

// Works in two passes: the first reduces the filter to a run such as ".BMP.DIB.GIF", the second
// cuts that run into rows by counting dots. The filter "BMP (*.BMP)|*.BMP;*.DIB|" gives ".BMP.DIB"
// in the first row.
std::array<QString, 3> extensionRows(const QByteArray& filter)
{
    // Every second field of the filter is a pattern list: keep its dots and
    // extensions, drop the wildcards and separators.
    QByteArray extensions;
    bool inPatterns = false;
    for (const char c : filter) {
        // Each bar switches between description and pattern field. The description often repeats
        // the patterns in brackets, so reading it too would list extensions twice.
        if (c == '|') {
            inPatterns = !inPatterns;
            continue;
        }
        if (inPatterns && c != ';' && c != '*')
            extensions.append(c);
    }
    const QString upper = QString::fromUtf8(extensions).toUpper();

    std::array<QString, 3> rows;
    int dots = 0;
    size_t row = 0;
    for (const QChar c : upper) {
        if (c == '.') {
            ++dots;
            // The ninth dot starts the next row, yet the counter goes back to 0 and not to 1
            // although that dot is then appended there. The first row therefore holds 8 extensions
            // and the later ones 9 each.
            if (dots == 9) {
                dots = 0;
                // Leaving the loop here keeps the index inside the array: the 27th dot would
                // otherwise write to a fourth row.
                if (++row == rows.size())
                    break;
            }
        }
        rows[row].append(c);
    }
    return rows;
}

// The index of a value is its row on the information page, so it must stay in step with the labels
// chosen in the CAboutPage2 constructor. Rows 0, 4 and 8 are section heads and stay empty.
std::array<QString, 13> informationValues(const SystemFacts& facts, const QString& osFormat)
{
    std::array<QString, 13> values;
    values[1] = fixedFieldText(facts.cpu.vendor);
    values[2] = fixedFieldText(facts.cpu.name);
    values[3] = QString::asprintf("%d", static_cast<int>(facts.cpu.clock));
    // Shifting right by 20 turns bytes into whole mebibytes and drops the remainder: 16 GiB plus
    // 12345 bytes gives 16384.
    values[5] = QString::asprintf("%u", static_cast<uint32_t>(facts.memory.totalPhysical >> 20));
    values[6] = QString::asprintf("%u", static_cast<uint32_t>(facts.memory.availablePhysical >> 20));
    values[7] = QString::asprintf("%d", static_cast<int>(facts.memory.memoryLoad));
    // The operating-system text: major, minor and build as numbers, then the
    // distribution's name in place of the service pack.
    QString os = osFormat;
    const QString numbers[3] = {QString::number(facts.os.major), QString::number(facts.os.minor),
                                QString::number(facts.os.build)};
    // Each pass replaces the first "%d" still left, so the numbers land in the order major, minor,
    // build. A format with fewer placeholders simply shows fewer numbers.
    for (const QString& number : numbers) {
        const qsizetype at = os.indexOf(QStringLiteral("%d"));
        if (at >= 0)
            os.replace(at, 2, number);
    }
    // The name goes in last, after the numbers, so a "%d" within it cannot be mistaken for a
    // placeholder.
    values[9] = formatWithText(os, fixedFieldText(facts.os.servicePack));
    if (facts.filterRead) {
        const std::array<QString, 3> rows = extensionRows(facts.filter);
        for (size_t i = 0; i < rows.size(); ++i)
            values[10 + i] = rows[i];
    }
    return values;
}

// Banner page ----------------------------------------------------------------

CAboutPage0::CAboutPage0(const CResourceLibrary& resources, const CTessel& tessel, QWidget* parent)
    : QWidget(parent), tessel_(tessel)
{
    // The controls must have moved into the page before control() can find them. If the template
    // is missing, the lookup below gives null and the page stays without a picture.
    instantiateTemplate(resources, BannerTemplate, this);
    const QList<QPixmap> banner = resources.bitmapStrip(220, 260);
    if (QLabel* picture = control<QLabel>(this, 2004); picture != nullptr && !banner.isEmpty())
        picture->setPixmap(banner.first());
}

// Component page -------------------------------------------------------------

CAboutPage1::CAboutPage1(const CResourceLibrary& resources, const CTessel& tessel,
                         const std::array<std::string, 10>& modules, QWidget* parent)
    : QWidget(parent), tessel_(tessel)
{
    instantiateTemplate(resources, ComponentTemplate, this);
    // The rows are complete before the list is looked up, one per module and in the order of the
    // array, which also decides the icons further down.
    std::vector<QStringList> rows;
    rows.reserve(modules.size());
    for (const std::string& module : modules)
        rows.push_back(componentRow(tessel_, module));

    list_ = prepareList(this, 2005);
    if (list_ == nullptr)
        return;
    const QList<QPixmap> icons = resources.bitmapStrip(221, 16);
    list_->setColumnCount(3);
    list_->setHeaderLabels({resources.string(ComponentHeadingString),
                            resources.string(ComponentHeadingString + 1),
                            resources.string(ComponentHeadingString + 2)});
    const int widths[3] = {115, 135, 150};
    for (int c = 0; c < 3; ++c) {
        list_->setColumnWidth(c, widths[c]);
        list_->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        auto* item = new QTreeWidgetItem(list_, rows[r]);
        // The program first, with its own picture; then its companions.
        const qsizetype image = r == 0 ? 0 : 1;
        // A strip with a single picture leaves the companions without an icon instead of reading
        // past its end.
        if (image < icons.size())
            item->setIcon(0, QIcon(icons[image]));
    }
    // Shared-object names are longer than the column was made for: the name
    // column grows to fit them and the short version column gives way.
    list_->resizeColumnToContents(0);
    list_->setColumnWidth(0, std::max(widths[0], list_->columnWidth(0)));
    // The version column shrinks from 135 to 90 only if a name really needed more than the 115 set
    // above.
    if (list_->columnWidth(0) > widths[0])
        list_->setColumnWidth(1, 90);
}

// Information page -----------------------------------------------------------

CAboutPage2::CAboutPage2(const CResourceLibrary& resources, const CTessel& tessel, const CLumora& lumora,
                         QWidget* parent)
    : QWidget(parent), resources_(resources), tessel_(tessel)
{
    instantiateTemplate(resources, InformationTemplate, this);
    // Set on every construction, so a replacement has to be assigned afterwards. The title is read
    // when the box opens, by which time the page carries its template's title.
    inform = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText); // a path, not markup
        box.exec();
    };

    SystemFacts facts;
    // The processor and memory structures carry their own size, which is filled in before each
    // query; the operating-system query takes its structure as it is.
    facts.cpu.size = TES_CPU_SUMMARY_SIZE;
    tessel_.tes().tesGetCpuInformationsB(ClockMeasureMs, &facts.cpu);
    facts.memory.length = sizeof facts.memory;
    tessel_.tes().tesGetMemoryStatusEx(&facts.memory);
    tessel_.tes().tesGetWinVersion(&facts.os);
    // The codec function is a pointer that may be null. Then, as with an empty or failed answer,
    // filterRead stays false and the three format rows remain without text.
    if (lumora.lum().lumGetCodecFilter != nullptr) {
        // The first call passes no buffer and only asks for the length; the second fetches the
        // text.
        const int32_t length = lumora.lum().lumGetCodecFilter(LUM_FILTER_IMPORT, nullptr, 0);
        if (length > 0) {
            QByteArray buffer(length + 1, '\0');
            // The buffer has one byte more than the text for its terminator. The result counts
            // only if the second call reports the same length as the first, so a partly filled
            // buffer is never shown.
            if (lumora.lum().lumGetCodecFilter(LUM_FILTER_IMPORT, buffer.data(),
                                               static_cast<uint32_t>(buffer.size())) == length) {
                // Cuts off the extra terminator byte, which would otherwise be part of the filter.
                buffer.truncate(length);
                facts.filter = buffer;
                facts.filterRead = true;
            }
        }
    }
    const std::array<QString, 13> values = informationValues(facts, resources.string(OsFormatString));

    list_ = prepareList(this, 2006);
    if (list_ == nullptr)
        return;
    const QList<QPixmap> icons = resources.bitmapStrip(222, 16);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, palette.color(QPalette::ButtonText));
    list_->setPalette(palette);
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    // The values take whatever the labels leave: longer labels (Japanese)
    // must not push them out of sight behind a horizontal scroll bar that
    // also hides the last row. A value too long for the rest is cut with an
    // ellipsis and shown whole as the row's tip.
    list_->header()->setStretchLastSection(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    // Rows 0 to 9 take strings 3510 to 3519. Row 10 has its label from a separate number, and only
    // when a filter was read; rows 11 and 12 continue its extensions and have no label.
    for (int r = 0; r < 13; ++r) {
        QString label;
        if (r <= 9)
            label = resources.string(FirstLabelString + r);
        if (r == 10 && facts.filterRead)
            label = resources.string(FormatsLabelString);
        auto* item = new QTreeWidgetItem(list_, {label, values[static_cast<size_t>(r)]});
        item->setToolTip(1, values[static_cast<size_t>(r)]);
        // Section heads (processor, memory, system, formats) get image 1.
        const bool head = r == 0 || r == 4 || r == 8 || r == 10;
        if (head && icons.size() > 1)
            item->setIcon(0, QIcon(icons[1]));
        else if (!head && !icons.isEmpty())
            item->setIcon(0, QIcon(icons[0]));
    }
    // The labels decide the first column, never narrower than 130.
    list_->resizeColumnToContents(0);
    list_->setColumnWidth(0, std::max(130, list_->columnWidth(0)));
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the list itself
    // would miss the double-clicks.
    list_->viewport()->installEventFilter(this);
}

// The double-click is acted on but not swallowed: the event goes on to the base class, so the list
// still handles it as usual. The returned path is not needed here.
bool CAboutPage2::eventFilter(QObject* watched, QEvent* event)
{
    if (list_ != nullptr && watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick)
        OnDoubleClick(static_cast<QMouseEvent*>(event)->modifiers());
    return QWidget::eventFilter(watched, event);
}

// Builds the report path by putting the documents folder into a resource text, has the report
// written there and then confirms it. The confirmation appears only after a successful write.
QString CAboutPage2::OnDoubleClick(Qt::KeyboardModifiers modifiers)
{
    // Exactly Ctrl and Shift; Alt with them is another combination.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (held != (Qt::ControlModifier | Qt::ShiftModifier))
        return {};
    char folder[TES_MAX_PATH] = {};
    tessel_.tes().tesGetSpecialFolderPath(folder, DocumentsFolder);
    const QString path = formatWithText(resources_.string(ReportPathString), fixedFieldText(folder));
    const QByteArray pathBytes = path.toUtf8();
    // Any result other than zero counts as a failure: no message is shown and the caller gets an
    // empty path.
    if (tessel_.tes().tesGetCpuInformationsA(nullptr, pathBytes.constData()) != 0)
        return {};
    // The callback is public and may have been cleared; calling an empty std::function would
    // throw.
    if (inform)
        inform(formatWithText(resources_.string(ReportSavedString), path));
    return path;
}

// The dialog -----------------------------------------------------------------

CAboutDlg::CAboutDlg(const CResourceLibrary& resources, const CTessel& tessel, const CLumora& lumora,
                     const std::array<std::string, 10>& modules, QWidget* parent)
    : QDialog(parent)
{
    const WaitCursor wait;
    instantiateTemplate(resources, AboutTemplate, this);
    if (QPushButton* ok = control<QPushButton>(this, 1)) {
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    tabs_ = control<QTabWidget>(this, 2000);
    // Stands in when the template has no tab control. The dialog already has the template's size
    // here, so the tabs fill it with a margin of 6 at the left, top and right and 44 at the
    // bottom.
    if (tabs_ == nullptr) {
        tabs_ = new QTabWidget(this);
        tabs_->setGeometry(rect().adjusted(6, 6, -6, -44));
    }
    const QList<QPixmap> icons = resources.bitmapStrip(233, 16);
    // A picture missing from the strip gives an empty icon, so the tab is still added with its
    // caption alone.
    auto icon = [&](int i) { return i < icons.size() ? QIcon(icons[i]) : QIcon(); };
    // Each page gathers its facts as it is built: all of it under the wait
    // cursor, the clock measurement included.
    page0_ = new CAboutPage0(resources, tessel, tabs_);
    // The tab widget owns the pages through Qt's parent link; the page pointers kept in the dialog
    // are only for access.
    tabs_->addTab(page0_, icon(0), resources.string(TabCaptionString));
    page1_ = new CAboutPage1(resources, tessel, modules, tabs_);
    tabs_->addTab(page1_, icon(1), resources.string(TabCaptionString + 1));
    page2_ = new CAboutPage2(resources, tessel, lumora, tabs_);
    tabs_->addTab(page2_, icon(2), resources.string(TabCaptionString + 2));
    tabs_->setCurrentIndex(0);
}

// Nothing to free by hand: Qt deletes the tabs and pages as children of the dialog.
CAboutDlg::~CAboutDlg() = default;

} // namespace pelora::viewer
