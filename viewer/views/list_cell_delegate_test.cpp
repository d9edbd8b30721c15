// The metadata list's cell delegate draws exactly what the style's own cell
// drawing gives, pixel for pixel, in every state a cell is seen in.
#include "list_cell_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace pelora::viewer {
namespace {

QIcon squareIcon(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A list set up as the side panel sets up its metadata list, with rows of
// every kind its texts come in.
std::unique_ptr<QTreeWidget> metadataLikeList()
{
    auto list = std::make_unique<QTreeWidget>();
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setIndentation(0);
    list->setColumnWidth(0, 150);
    list->setColumnWidth(1, 250);
    list->setIconSize(QSize(16, 16));
    list->setUniformRowHeights(true);
    list->resize(338, 420);
    const QIcon entry = squareIcon(QColor(40, 90, 160));
    auto group = [&](const QString& name) {
        auto* row = new QTreeWidgetItem(list.get());
        row->setText(0, name);
        row->setFirstColumnSpanned(true);
        QFont bold = row->font(0);
        bold.setBold(true);
        row->setFont(0, bold);
        row->setIcon(0, squareIcon(QColor(200, 120, 30)));
    };
    auto add = [&](const QString& name, const QString& value) {
        auto* row = new QTreeWidgetItem(list.get());
        row->setText(0, name);
        row->setText(1, value);
        row->setIcon(0, entry);
    };
    group(QStringLiteral("Tiff"));
    add(QStringLiteral("Image input equipment manufacturer"), QStringLiteral("Canon"));
    add(QStringLiteral("Model"), QStringLiteral("Canon PowerShot SD300 with a name longer than the column"));
    add(QStringLiteral("Orientation of image"), QStringLiteral("Top-left"));
    add(QStringLiteral("Empty"), QString());
    add(QStringLiteral("AVAWAY To kerning"), QStringLiteral("WAVE Ty, fi fl ffi"));
    group(QStringLiteral("Exif"));
    add(QStringLiteral("Maker"), QStringLiteral("キヤノン株式会社 EOS 写真"));
    add(QStringLiteral("Comment"), QStringLiteral("مرحبا بالعالم and back to Latin"));
    add(QStringLiteral("Two lines"), QStringLiteral("first line\nsecond line"));
    add(QStringLiteral("Accents"), QStringLiteral("Ça été déjà Ålesund Øre"));
    add(QStringLiteral("Manufacturer notes"),
        QStringLiteral("0x11, 0x00, 0x01, 0x00, 0x03, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x5c, 0x04, 0x00, 0x00"));
    add(QString(), QStringLiteral("Name missing"));
    return list;
}

QImage drawn(QTreeWidget& list, QAbstractItemDelegate* delegate)
{
    list.setItemDelegate(delegate);
    QImage image(list.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    list.render(&image);
    return image;
}

class ListCellDelegate : public ::testing::Test {
protected:
    void SetUp() override
    {
        fusion_.reset(QStyleFactory::create(QStringLiteral("Fusion")));
        ASSERT_NE(fusion_, nullptr);
        list_ = metadataLikeList();
        list_->setStyle(fusion_.get());
    }

    // The same list drawn by the style's delegate and by ours.
    void expectSameAsStyle(const char* state)
    {
        // Changed column widths reach the scroll bars on the next turn of the
        // event loop; both drawings are to see them in place.
        QCoreApplication::processEvents();
        QStyledItemDelegate styles;
        CListCellDelegate ours;
        const QImage expected = drawn(*list_, &styles);
        const QImage actual = drawn(*list_, &ours);
        list_->setItemDelegate(nullptr);
        EXPECT_TRUE(actual == expected) << state;
        if (actual != expected) {
            expected.save(QString("/tmp/cell-exp-%1.png").arg(state));
            actual.save(QString("/tmp/cell-act-%1.png").arg(state));
        }
    }

    std::unique_ptr<QStyle> fusion_;
    std::unique_ptr<QTreeWidget> list_;
};

TEST_F(ListCellDelegate, DrawsAsTheStyleDoes)
{
    expectSameAsStyle("plain");

    list_->show();
    list_->activateWindow();
    list_->setFocus();
    list_->setCurrentItem(list_->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
    expectSameAsStyle("current row with the focus");

    list_->topLevelItem(2)->setSelected(true);
    list_->topLevelItem(6)->setSelected(true);
    expectSameAsStyle("selected rows, one a group");

    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 90);
    expectSameAsStyle("narrow columns, most texts elided");

    list_->setTextElideMode(Qt::ElideMiddle);
    expectSameAsStyle("elided in the middle");

    list_->setEnabled(false);
    expectSameAsStyle("disabled");
}

TEST_F(ListCellDelegate, DrawsTheTextOfOneLineCellsItself)
{
    CListCellDelegate ours;
    QStyleOptionViewItem option;
    option.widget = list_.get();
    option.state = QStyle::State_Enabled;
    option.showDecorationSelected = true; // as a tree that selects rows gives it
    auto cell = [&](int row, int column) { return list_->model()->index(row, column); };
    EXPECT_TRUE(ours.drawsText(option, cell(0, 0)));  // a group
    EXPECT_TRUE(ours.drawsText(option, cell(1, 0)));  // a name
    EXPECT_TRUE(ours.drawsText(option, cell(2, 1)));  // a value too wide for its column
    EXPECT_TRUE(ours.drawsText(option, cell(7, 1)));  // Japanese
    EXPECT_FALSE(ours.drawsText(option, cell(4, 1))); // no text
    EXPECT_FALSE(ours.drawsText(option, cell(9, 1))); // two lines
}

// A value far longer than a cell shows is listed by its start, which the
// cell elides exactly where it elides the whole value.
TEST_F(ListCellDelegate, LongValuesAreListedByTheirStartAndLookTheSame)
{
    QString notes;
    for (int i = 0; notes.size() < 7000; ++i)
        notes += QStringLiteral("0x%1, ").arg(i % 256, 2, 16, QLatin1Char('0'));
    const QString listed = listedText(notes);
    EXPECT_EQ(listed.size(), ListedTextChars + 1);
    EXPECT_TRUE(notes.startsWith(listed.left(ListedTextChars)));
    EXPECT_EQ(listedText(QStringLiteral("Canon")), QStringLiteral("Canon"));
    // A cut never splits a character outside the basic plane.
    const QString faces = QString(ListedTextChars - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80 more");
    EXPECT_EQ(listedText(faces), QString(ListedTextChars - 1, u'a') + QChar(0x2026));

    CListCellDelegate ours;
    list_->setItemDelegate(&ours);
    QTreeWidgetItem* row = list_->topLevelItem(11);
    auto picture = [&] {
        QImage image(list_->size(), QImage::Format_RGB32);
        list_->render(&image);
        return image;
    };
    for (const int width : {90, 250}) {
        list_->setColumnWidth(1, width);
        QCoreApplication::processEvents();
        row->setText(1, notes);
        const QImage whole = picture();
        row->setText(1, listed);
        EXPECT_TRUE(picture() == whole) << width;
    }
    list_->setItemDelegate(nullptr);
}

// Under another style the cells are left to that style whole.
TEST_F(ListCellDelegate, LeavesOtherStylesToThemselves)
{
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    list_->setStyle(windows.get());
    expectSameAsStyle("windows style");
    list_->setStyle(fusion_.get());
}

} // namespace
} // namespace pelora::viewer
