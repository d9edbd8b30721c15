// The side panel on real files: the file-information texts, the metadata
// list grouped by directory, the histogram, and the layout a drag of the
// splitter bar leads to.
#include "display_fixture.h"
#include "file_info.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTextDocument>
#include <QTreeWidget>

#include <sys/stat.h>

#include <algorithm>

namespace pelora::viewer {
namespace {

class SidePanel : public testing::DisplayTest {};

TEST_F(SidePanel, FileInformationTexts)
{
    testing::writePicture(folder + "/a.png", 30, 20);
    open();
    const QString path = folder + "/sized.bin";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(1234567));
    }
    ASSERT_EQ(::chmod(path.toUtf8().constData(), 0444), 0);
    CSplitView1* panel = frame->sidePanel();
    panel->FillFileInfo(path, 6000, 4000, 24);
    EXPECT_EQ(panel->controlText(2052), QStringLiteral("Name: sized.bin"));
    EXPECT_EQ(panel->controlText(2049), folder);
    EXPECT_EQ(panel->controlText(2054), QStringLiteral("Size: 1.177 MB (1,234,567 bytes)"));
    EXPECT_EQ(panel->controlText(2051), QStringLiteral("Attributes: A___R_"));
    const QString facts = QStringLiteral("Dimensions: 6000 × 4000 pixels; Depth: 24 bits per pixel");
    const QLabel* factsLabel = panel->findChild<QLabel*>(QStringLiteral("c2053"));
    ASSERT_NE(factsLabel, nullptr);
    EXPECT_EQ(factsLabel->toolTip().isEmpty() ? panel->controlText(2053) : factsLabel->toolTip(), facts);
    EXPECT_EQ(panel->controlText(2055).count(u'\n'), 2);
    EXPECT_TRUE(panel->controlText(2055).startsWith(QStringLiteral("Created: ")));

    const CExifManager& exif = panel->exifManager();
    EXPECT_EQ(exif.InfoKeys[0], QStringLiteral("Name"));
    EXPECT_EQ(exif.InfoValues[0], QStringLiteral("sized.bin"));
    EXPECT_EQ(exif.DefaultReportName, QStringLiteral("sized.bin"));
    EXPECT_EQ(exif.InfoKeys[1], QStringLiteral("Folder"));
    EXPECT_EQ(exif.InfoValues[1], folder);
    EXPECT_EQ(exif.InfoValues[2], QStringLiteral("1.177 MB (1,234,567 bytes)"));
    EXPECT_EQ(exif.InfoKeys[4], QStringLiteral("Changed"));
    EXPECT_EQ(exif.InfoValues[5], QStringLiteral("6000 × 4000 pixels"));
    EXPECT_EQ(exif.InfoValues[6], QStringLiteral("24 bits per pixel"));

    // The byte count is grouped in every unit, bytes too.
    struct SizeCase {
        qint64 bytes;
        const char* text;
    } sizes[] = {{999, "Size: 999 bytes"},
                 {1000, "Size: 1,000 bytes"},
                 {1023, "Size: 1,023 bytes"},
                 {1024, "Size: 1.000 KB (1,024 bytes)"}};
    for (const SizeCase& c : sizes) {
        QFile file(path);
        ASSERT_TRUE(file.resize(c.bytes));
        panel->FillFileInfo(path, 1, 1, 24);
        EXPECT_EQ(panel->controlText(2054), QString::fromUtf8(c.text));
    }

    // A picture moved or deleted since the folder was read: said so, with
    // no size, attributes, times or pixels made up for the file that is gone.
    panel->FillFileInfo(folder + "/missing.jpg", 0, 0, 0);
    EXPECT_EQ(panel->controlText(2054), QString());
    EXPECT_EQ(panel->controlText(2051), QStringLiteral("Moved or deleted"));
    EXPECT_EQ(panel->controlText(2055), QString());
    EXPECT_EQ(panel->controlText(2053), QString());
    for (int i : {2, 3, 5, 6})
        EXPECT_EQ(exif.InfoValues[i], QString()) << i;
}

// The longest facts a camera picture gives fit their lines in both
// languages at the normal window size, or say in full where they do not.
TEST_F(SidePanel, TheLongestFileFactsFitTheirLines)
{
    for (const QString& lang : {QStringLiteral("ENU"), QStringLiteral("JPN")}) {
        SCOPED_TRACE(lang.toStdString());
        frame.reset();
        app.reset();
        language = lang;
        testing::writePicture(folder + "/a.png", 30, 20);
        open();
        CSplitView1* panel = frame->sidePanel();
        panel->FillFileInfo(folder + "/a.png", 12000, 8000, 24);
        QCoreApplication::processEvents();
        render(QStringLiteral("longest-facts-") + lang);
        EXPECT_EQ(testing::clippedTexts(panel).join(u'\n').toStdString(), "");
        const QLabel* facts = panel->findChild<QLabel*>(QStringLiteral("c2053"));
        ASSERT_NE(facts, nullptr);
        const QString full = facts->toolTip().isEmpty() ? facts->text() : facts->toolTip();
        EXPECT_TRUE(full.contains(QStringLiteral("12000")) && full.contains(QStringLiteral("24")))
            << full.toStdString();
    }
}

// The file facts fit above the third strip whatever the font's line height:
// the fixed rows of the form clipped the third time line of a taller font.
TEST_F(SidePanel, FileFactsFitWithATallerFont)
{
    const QFont before = QApplication::font();
    QFont taller = before;
    taller.setPointSizeF(before.pointSizeF() * 1.4);
    QApplication::setFont(taller);
    testing::writePicture(folder + "/a.png", 30, 20);
    open(1280, 760, 1);
    ASSERT_EQ(show("a.png"), 0);
    CSplitView1* panel = frame->sidePanel();
    QStringList clipped;
    int lowest = 0;
    for (int id : {2052, 2049, 2054, 2053, 2051, 2055}) {
        const QLabel* l = panel->findChild<QLabel*>(QStringLiteral("c%1").arg(id));
        ASSERT_NE(l, nullptr);
        EXPECT_GE(l->y(), lowest) << id; // in order, none over another
        lowest = l->geometry().bottom() + 1;
        const QSize room = l->contentsRect().size();
        const QSize needed = QFontMetrics(l->font()).size(0, l->text());
        if (needed.height() > room.height())
            clipped << QStringLiteral("%1 needs %2 in %3").arg(id).arg(needed.height()).arg(room.height());
    }
    EXPECT_LE(lowest, 165); // above the third strip
    render("facts-taller-font");
    QApplication::setFont(before);
    EXPECT_EQ(clipped.join(u'\n').toStdString(), "");
}

// Names are text, never markup: every label of the panel shows a file named
// like a tag as it is written.
TEST_F(SidePanel, FileNamesAreShownAsWritten)
{
    const QString name = QStringLiteral("<b>&\"x.jpg");
    addSample("harbour-intel.jpg", name);
    open();
    ASSERT_EQ(show(name), 0);
    CSplitView1* panel = frame->sidePanel();
    EXPECT_EQ(panel->controlText(2052), QStringLiteral("Name: ") + name);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    // A tip, too, shows markup-like text as written.
    QTextDocument tip;
    tip.setHtml(plainToolTip(QStringLiteral("<b>bold</b> & more\nline")));
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("<b>bold</b> & more\nline"));
    // What is drawn is as wide as the whole name, not as "&\"x.jpg".
    const QLabel* shown = panel->findChild<QLabel*>(QStringLiteral("c2052"));
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(shown->sizeHint().width(),
              shown->fontMetrics().horizontalAdvance(QStringLiteral("Name: ") + name));
}

TEST_F(SidePanel, MetadataGroupedByDirectoryWithTheFirstEntryFocused)
{
    addSample("harbour-intel.jpg");
    addSample("plain-no-exif.jpg");
    open();
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    const QTreeWidget* list = frame->sidePanel()->metadataList();
    const int entries = frame->sidePanel()->exifManager().EntryCount;
    ASSERT_GT(entries, 10);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Tiff"));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    QStringList groups;
    int rows = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isFirstColumnSpanned())
            groups.append(list->topLevelItem(i)->text(0));
        else
            ++rows;
    }
    EXPECT_EQ(rows, entries);
    EXPECT_TRUE(groups.contains(QStringLiteral("Exif")));
    EXPECT_TRUE(frame->enabled(4005));

    ASSERT_EQ(show("plain-no-exif.jpg"), 0);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString());
    // The empty row's own icon, the seventh of the list's bitmap.
    const QList<QPixmap> icons = app->resources().bitmapStrip(231, 16);
    ASSERT_GT(icons.size(), 6);
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(list->topLevelItem(0)->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              icons[6].toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(frame->sidePanel()->exifManager().EntryCount, 0);
    EXPECT_FALSE(frame->enabled(4005));
    EXPECT_FALSE(frame->enabled(4006));
}

TEST_F(SidePanel, HistogramScaledToSixty)
{
    addSample("harbour-intel.jpg");
    open();
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    const LumHistogram& h = frame->sidePanel()->histogram();
    const uint32_t* channels[4] = {h.red, h.green, h.blue, h.luminance};
    for (const uint32_t* c : channels)
        EXPECT_EQ(*std::max_element(c, c + 256), 60u);
}

// The panel's picture is matched to the screen (sRGB offscreen) as the
// image view's is, and shown as stored with the setting off.
TEST_F(SidePanel, TaggedPicturesShowTheImageViewsColours)
{
    const QColor stored(90, 160, 60);
    testing::writeAdobeRgbPicture(folder + "/tagged.png", stored);
    open(1280, 760, 1);
    auto& view = app->property()->settings().view;
    view.Gamma = 10;
    const auto panelColour = [this] {
        frame->sidePanel()->Redraw = true;
        return frame->sidePanel()->grab().toImage().pixelColor(720, 20);
    };
    view.ColourManagement = 1;
    ASSERT_EQ(show("tagged.png"), 0);
    const QColor expected = testing::adobeRgbInSrgb(stored);
    const QColor shown = panelColour();
    render("panel-tagged-matched");
    EXPECT_NEAR(shown.red(), expected.red(), 2);
    EXPECT_NEAR(shown.green(), expected.green(), 2);
    EXPECT_NEAR(shown.blue(), expected.blue(), 2);
    EXPECT_GT(std::abs(shown.red() - stored.red()) + std::abs(shown.blue() - stored.blue()), 10);

    view.ColourManagement = 0;
    EXPECT_EQ(panelColour(), stored);
}

// Layouts 0 and 2 leave the histogram out, so a step there does not count it:
// the panel counts it when it is first drawn. It is the histogram of the copy
// the picture was shown with, also after a zoom has reloaded the picture at
// another reduction, and the switch to layout 1 draws what a step in layout
// 1 draws.
TEST_F(SidePanel, HistogramCountedWhenFirstDrawnIsThatOfTheCopyShown)
{
    // Larger than the work area, so that the fit and 200 % copies differ,
    // and busy enough for their histograms to differ too.
    QImage busy(2600, 1700, QImage::Format_RGB32);
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x)
            busy.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y) % 253));
    ASSERT_TRUE(busy.save(folder + "/busy.jpg", "JPEG", 90));
    addSample("harbour-intel.jpg");
    open(1280, 760, 0);
    CSplitView1* panel = frame->sidePanel();
    const auto& lum = app->lumora().lum();
    const auto counted = [&lum](LumHandle* image) {
        LumHistogram h{};
        EXPECT_EQ(lum.lumGetHistogram(0, image, &h, nullptr), 0);
        scaleHistogram(h);
        return h;
    };
    const auto sameCounts = [](const LumHistogram& a, const LumHistogram& b) {
        return std::equal(a.red, a.red + 256, b.red) && std::equal(a.green, a.green + 256, b.green) &&
               std::equal(a.blue, a.blue + 256, b.blue) &&
               std::equal(a.luminance, a.luminance + 256, b.luminance);
    };

    ASSERT_EQ(show("busy.jpg"), 0);
    const float fitScale = frame->picture.LoadScale;
    ASSERT_LT(fitScale, 1.0f);
    const LumHistogram atFit = counted(frame->picture.Image);
    ASSERT_TRUE(frame->runCommand(4028)); // 200 %: the file again, at another reduction
    ASSERT_NE(frame->picture.LoadScale, fitScale);
    EXPECT_FALSE(sameCounts(counted(frame->picture.Image), atFit));
    ASSERT_TRUE(frame->runCommand(4053));
    render("histogram-after-zoom-layout1");
    EXPECT_TRUE(sameCounts(panel->histogram(), atFit));

    ASSERT_TRUE(frame->runCommand(4052));
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    const LumHistogram harbour = counted(frame->picture.Image);
    ASSERT_TRUE(frame->runCommand(4053));
    const QImage switched = render("histogram-switched-layout1");
    EXPECT_TRUE(sameCounts(panel->histogram(), harbour));
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    const QImage stepped = render("histogram-stepped-layout1");
    EXPECT_TRUE(sameCounts(panel->histogram(), harbour));
    EXPECT_EQ(switched, stepped);
}

// What the window shows after each step, painted once as the screen is
// (only what the step marked for update is drawn again), is what a fresh
// drawing of the whole window gives: the panel repaints only what changed,
// and pictures without metadata in a row keep the list's empty row.
TEST_F(SidePanel, EachStepLeavesTheScreenAsAFreshDrawingOfTheWindow)
{
    for (const char* name : {"harbour-intel.jpg", "plain-no-exif.jpg", "meadow-motorola.jpg"})
        addSample(name);
    testing::writePicture(folder + "/a.png", 300, 200);
    testing::writePicture(folder + "/b.bmp", 120, 90);
    open(1280, 760, 0);
    const auto screen = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // The offscreen screen's grab reads the window's backing store.
        return frame->screen()->grabWindow(frame->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [this] { return frame->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QStringList steps = {
        "harbour-intel.jpg", "a.png", "b.bmp", "plain-no-exif.jpg", "meadow-motorola.jpg", "a.png",
        "harbour-intel.jpg"};
    for (int layout : {0, 1}) {
        ASSERT_TRUE(frame->runCommand(4052 + layout));
        for (const QString& name : steps) {
            SCOPED_TRACE(name.toStdString() + " in layout " + std::to_string(layout));
            ASSERT_EQ(show(name), 0);
            const QImage shown = screen();
            ASSERT_EQ(shown.size(), QSize(1280, 760));
            EXPECT_TRUE(shown == fresh());
        }
    }
}

// The third strip runs under the whole list: 690 pixels in layout 1, where
// the list is 688 wide, and 340 beside the image view.
TEST_F(SidePanel, TheThirdStripSpansTheListInEachLayout)
{
    testing::writePicture(folder + "/a.png", 300, 200);
    open(1280, 760, 0);
    ASSERT_EQ(show("a.png"), 0);
    const QList<QPixmap> strips = app->resources().bitmapStrip(232, 345);
    ASSERT_EQ(strips.size(), 4);
    struct Case {
        int command, x;
        bool drawn;
    } cases[] = {
        {4052, 345, true}, {4052, 355, false}, {4053, 345, true}, {4053, 600, true}, {4053, 699, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " at " + std::to_string(c.x));
        ASSERT_TRUE(frame->runCommand(c.command));
        const QImage panel = frame->sidePanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& strip = strips[c.x - 10 < 345 ? 2 : 3].toImage();
        const QColor expected = strip.pixelColor((c.x - 10) % 345, 8);
        EXPECT_EQ(panel.pixelColor(c.x, 165 + 8) == expected, c.drawn);
    }
}

TEST_F(SidePanel, DraggingTheSplitterBarSnapsTheLayout)
{
    testing::writePicture(folder + "/a.png", 300, 200);
    open(1000, 600);
    ASSERT_EQ(show("a.png"), 0);
    auto* splitter = frame->findChild<QSplitter*>();
    struct Step {
        int panel, layout;
    } steps[] = {{100, 2}, {900, 1}, {500, 0}, {300, 0}, {880, 1}, {300, 1}};
    for (const Step& s : steps) {
        // The bar as the user leaves it.
        splitter->setSizes({s.panel, 1000 - s.panel});
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->Layout, s.layout) << s.panel;
    }
}

} // namespace
} // namespace pelora::viewer
