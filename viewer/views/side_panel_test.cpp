// The side panel on real files: the file-information texts, the metadata
// list grouped by directory, the histogram, and the layout a drag of the
// splitter bar leads to.
#include "testing/display_fixture.h"

#include <QSplitter>
#include <QTreeWidget>

#include <sys/stat.h>

namespace pelora::viewer {
namespace {

class SidePanel : public testing::DisplayTest {};

TEST_F(SidePanel, FileInformationTexts)
{
    testing::writePicture(folder + "/a.png", 30, 20);
    open();
    const QString path = folder + "/sized.bin";
    {
        // The inner block closes the file before the panel reads it. Resizing gives it an exact
        // length without writing any content.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(1234567));
    }
    // Write permission goes only after the file has been opened for writing and closed; the R in
    // the attributes text below depends on it.
    ASSERT_EQ(::chmod(path.toUtf8().constData(), 0444), 0);
    CSplitView1* panel = frame->sidePanel();
    panel->FillFileInfo(path, 6000, 4000, 24);
    EXPECT_EQ(panel->controlText(2052), QStringLiteral("Name: sized.bin"));
    EXPECT_EQ(panel->controlText(2049), folder);
    // A megabyte is 1,048,576 bytes here: 1,234,567 / 1,048,576 is 1.1774, shown with three
    // decimals.
    EXPECT_EQ(panel->controlText(2054), QStringLiteral("Size: 1.177 MB (1,234,567 bytes)"));
    EXPECT_EQ(panel->controlText(2051), QStringLiteral("Attributes: A___R_"));
    EXPECT_EQ(panel->controlText(2053), QStringLiteral("Dimensions: 6000 × 4000 pixels; Depth: 24 bits per pixel"));
    // Two line breaks make three lines. The times vary from run to run, so only the shape and the
    // first caption are checked.
    EXPECT_EQ(panel->controlText(2055).count(u'\n'), 2);
    EXPECT_TRUE(panel->controlText(2055).startsWith(QStringLiteral("Created: ")));

    const CExifManager& exif = panel->exifManager();
    EXPECT_EQ(exif.InfoKeys[0], QStringLiteral("Name"));
    EXPECT_EQ(exif.InfoValues[0], QStringLiteral("sized.bin"));
    EXPECT_EQ(exif.DefaultReportName, QStringLiteral("sized.bin"));
    EXPECT_EQ(exif.InfoKeys[1], QStringLiteral("Folder"));
    EXPECT_EQ(exif.InfoValues[1], folder);
    // The exif manager gets the same facts without the captions of the labels, and with dimensions
    // and depth as separate entries (5 and 6) where the panel joins them in one label.
    EXPECT_EQ(exif.InfoValues[2], QStringLiteral("1.177 MB (1,234,567 bytes)"));
    EXPECT_EQ(exif.InfoKeys[4], QStringLiteral("Changed"));
    EXPECT_EQ(exif.InfoValues[5], QStringLiteral("6000 × 4000 pixels"));
    EXPECT_EQ(exif.InfoValues[6], QStringLiteral("24 bits per pixel"));

    // A file that cannot be read counts 0 bytes.
    panel->FillFileInfo(folder + "/missing.jpg", 0, 0, 0);
    EXPECT_EQ(panel->controlText(2054), QStringLiteral("Size: 0 bytes"));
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
    // Row 0 is a directory heading, so the first real entry, and the current one, is row 1.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    QStringList groups;
    int rows = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // A heading spans the columns and an entry does not, which is how the two kinds of row are
        // told apart. Counting only the others must give exactly one row per metadata entry.
        if (list->topLevelItem(i)->isFirstColumnSpanned())
            groups.append(list->topLevelItem(i)->text(0));
        else
            ++rows;
    }
    EXPECT_EQ(rows, entries);
    EXPECT_TRUE(groups.contains(QStringLiteral("Exif")));
    EXPECT_TRUE(frame->enabled(4005));

    ASSERT_EQ(show("plain-no-exif.jpg"), 0);
    // Moving to a picture without metadata must clear the earlier rows; a single blank row
    // remains, which does not count as an entry.
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString());
    EXPECT_EQ(frame->sidePanel()->exifManager().EntryCount, 0);
    EXPECT_FALSE(frame->enabled(4005));
    EXPECT_FALSE(frame->enabled(4006));
}

TEST_F(SidePanel, HistogramScaledToSixty)
{
    addSample("harbour-intel.jpg");
    open();
    ASSERT_EQ(show("harbour-intel.jpg"), 0);
    const LumHistogram& h = frame->sidePanel()->histogram;
    const uint32_t* channels[4] = {h.red, h.green, h.blue, h.luminance};
    // Each channel must reach 60 by itself, so one scale shared by all four would fail here unless
    // their peaks were equal.
    for (const uint32_t* c : channels)
        EXPECT_EQ(*std::max_element(c, c + 256), 60u);
}

TEST_F(SidePanel, DraggingTheSplitterBarSnapsTheLayout)
{
    testing::writePicture(folder + "/a.png", 300, 200);
    open(1000, 600);
    ASSERT_EQ(show("a.png"), 0);
    auto* splitter = frame->findChild<QSplitter*>();
    struct Step {
        // The steps build on each other and must keep their order, since the result depends on the
        // layout the drag starts from. A panel width of 300 stays in layout 0 when reached from
        // layout 0, but the last step starts in layout 1 and the same 300 stays in layout 1. Going
        // from 900 to 500 is far enough to leave layout 1.
        int panel, layout;
    } steps[] = {{100, 2}, {900, 1}, {500, 0}, {300, 0}, {880, 1}, {300, 1}};
    for (const Step& s : steps) {
        // The bar as the user leaves it.
        splitter->setSizes({s.panel, 1000 - s.panel});
        // Events still queued by the move are handled before the layout is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->Layout, s.layout) << s.panel;
    }
}

} // namespace
} // namespace pelora::viewer
