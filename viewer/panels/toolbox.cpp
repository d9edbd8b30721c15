#include "toolbox.h"

#include "dialog_template.h"
#include "image_manager.h"
#include "lumora_picture.h"
#include "resource_library.h"
#include "reverse_buffer.h"
#include "tessel_binder.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstdlib>

namespace pelora::viewer {

namespace {

constexpr int StateBadgeBitmap = 223;
constexpr int StateBadgeWidth = 70;
constexpr int SlideShowBitmap = 230;
constexpr int ButtonIconSize = 24;
constexpr int BadgeTop = 18;
constexpr int StripSpacing = 72;
constexpr uint32_t CopyNearestNoUndo = LUM_MODE_NO_UNDO | LUM_COPY_NEAREST;
// B's tiles are cut nearest-neighbour from the whole picture, so they ask
// the picture source with a work area no picture exceeds: the window's
// reduction never applies. (A tile cut from the window's reduced
// copy would be smoother and differ in most of its pixels.)
constexpr PreloadGeometry TileGeometry{
    .zoomPercent = 0, .workRight = 1 << 30, .workBottom = 1 << 30, .upright = false};

// Colours of the toolboxes, as the platform writes them (0x00BBGGRR).
const QColor PositionGreen = fromColorRef(0x00FF00);
const QColor LightGrey = fromColorRef(0xD3D3D3);
const QColor LabelBack = fromColorRef(0xA9A9A9);
// The byte order matters here: 0xFAFAFF has blue FA, green FA and red FF, so this is a white with
// a slight red tint.
const QColor LabelText = fromColorRef(0xFAFAFF);

} // namespace

QPoint placeToolboxAB(int mainClientWidth, int childMiddleY, QSize toolbox)
{
    // With a client width of 800, a middle of 300 and a toolbox of 200 by 100, the result is (600,
    // 250). A toolbox wider than the client area starts at 0 and overhangs on the right.
    return {std::max(0, mainClientWidth - toolbox.width()), std::max(0, childMiddleY - toolbox.height() / 2)};
}

QPoint placeToolboxC(int centreX, int barsBottom, QSize toolbox)
{
    return {std::max(0, centreX - toolbox.width() / 2), std::max(0, barsBottom)};
}

int toolboxPageSize(int count)
{
    // The first two limits are inclusive and the third is not: 14 gives 2, 15 and 24 give 3, 25
    // and 49 give 5, and 50 gives 10.
    if (count <= 14)
        return 2;
    if (count <= 24)
        return 3;
    if (count < 50)
        return 5;
    return 10;
}

// Common ---------------------------------------------------------------------

CToolbox::CToolbox(const CResourceLibrary& resources, int templateId, QWidget* parent)
    : QDialog(parent, Qt::Tool), resources_(resources)
{
    instantiateTemplate(resources, templateId, this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now != this && isAncestorOf(now))
            lastControl_ = now;
    });
    QPalette palette = this->palette();
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, LightGrey);
    setPalette(palette);
    setAutoFillBackground(true);
    // A groove drawn in the button colour would vanish on black.
    for (QSlider* slider : findChildren<QSlider*>()) {
        QPalette groove = palette;
        groove.setColor(QPalette::Button, QColor(0x60, 0x60, 0x60));
        groove.setColor(QPalette::Base, QColor(0x40, 0x40, 0x40));
        groove.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
        slider->setPalette(groove);
    }
    // Enter belongs to the controls (toolbox B jumps with it), never to a
    // default button that would close the window.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (QPushButton* close = control<QPushButton>(this, 2))
        connect(close, &QPushButton::clicked, this, &CToolbox::CloseToolbox);
}

void CToolbox::showAtStart()
{
    // Shown far off-screen first; the main frame then moves it into place.
    move(-1000, -1000);
    show();
}

void CToolbox::CloseToolbox()
{
    // The flag is set before reject(), so code that runs while the dialog closes already sees it
    // as closing. deleteLater() waits for the event loop, which lets this run from a click on one
    // of the window's own buttons.
    closing_ = true;
    reject();
    deleteLater();
}

void CToolbox::keyPressEvent(QKeyEvent* event)
{
    // Enter is accepted and dropped here, so QDialog never gets to look for a default button.
    // Escape goes through CloseToolbox, because QDialog's own handling would merely hide the
    // window, without setting closing_ or destroying it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        CloseToolbox();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window itself takes no keys: given the focus, it hands it on to the
// control that last had it, or to the first one, as a dialog does. Without
// that the arrows would reach neither A's slider nor B's strip.
void CToolbox::focusInEvent(QFocusEvent* event)
{
    QDialog::focusInEvent(event);
    QWidget* control = lastControl_.data();
    if (control != nullptr && control->isEnabled() && control->isVisibleTo(this))
        control->setFocus(event->reason());
    else
        focusNextPrevChild(true);
}

void CToolbox::changeEvent(QEvent* event)
{
    // The dialog takes the focus itself only if none of its controls holds it, so coming back to
    // the window keeps the control last used.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && focusWidget() == nullptr)
        setFocus(Qt::ActiveWindowFocusReason);
    QDialog::changeEvent(event);
}

// Toolbox A ------------------------------------------------------------------

CDlgToolboxA::CDlgToolboxA(const CResourceLibrary& resources, ToolboxHost host, int32_t count,
                           int32_t position, QWidget* parent)
    : CToolbox(resources, 262, parent), host_(std::move(host))
{
    // The gesture commands find the open toolboxes by these names.
    setObjectName(QStringLiteral("CDlgToolboxA"));
    slider_ = control<QSlider>(this, 2068);
    position_ = control<QLabel>(this, 2062);
    count_ = control<QLabel>(this, 2063);
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, label == position_ ? PositionGreen : LightGrey);
        label->setPalette(palette);
    }
    if (slider_ != nullptr) {
        slider_->setTickPosition(QSlider::TicksBelow);
        connect(slider_, &QSlider::valueChanged, this, [this](int value) {
            if (position_ != nullptr)
                position_->setText(QString::asprintf("%d", value));
            // Keys, clicks on the groove and the wheel end their movement at
            // once; a drag ends when the handle is released.
            if (!slider_->isSliderDown())
                EndScroll();
        });
        connect(slider_, &QSlider::sliderReleased, this, &CDlgToolboxA::EndScroll);
    }
    Refresh(count);
    UpdatePosition(position);
    showAtStart();
}

void CDlgToolboxA::Refresh(int32_t count)
{
    Count = count;
    if (slider_ != nullptr) {
        // Narrowing the range can change the slider's value. Without the blocker, valueChanged
        // would reach EndScroll and navigate although the user moved nothing.
        const QSignalBlocker block(slider_);
        // An empty folder still gets the valid range 1 to 1. The tick interval below is also kept
        // at 1 or more, because Qt reads 0 as a request to choose an interval itself.
        slider_->setRange(1, std::max(1, Count));
        // One mark at the last picture (besides the one the first gets).
        slider_->setTickInterval(std::max(1, Count - 1));
        slider_->setPageStep(toolboxPageSize(Count));
    }
    if (count_ != nullptr)
        count_->setText(QString::asprintf("%d", Count));
}

void CDlgToolboxA::UpdatePosition(int32_t position)
{
    Position = position;
    if (slider_ != nullptr) {
        // The main frame already shows this picture, so the change must not come back as a jump.
        // As the signal is blocked, the label has to be written separately below.
        const QSignalBlocker block(slider_);
        slider_->setValue(Position);
    }
    if (position_ != nullptr)
        position_->setText(QString::asprintf("%d", Position));
}

void CDlgToolboxA::EndScroll()
{
    if (slider_ == nullptr)
        return;
    const int32_t target = slider_->value();
    // Position still holds the place before the movement. A drag released where it began, or a
    // second call for the same movement, ends here.
    if (target == Position)
        return;
    // The sign picks the direction and the size gives the number of steps: from 5 to 12 is 7
    // forward, from 5 to 2 is 3 backward.
    const int32_t difference = target - Position;
    {
        const WaitCursor wait;
        ImageNode* node = nullptr;
        if (host_.images != nullptr)
            node = difference > 0 ? host_.images->Navigate(NavigateForward, difference)
                                  : host_.images->Navigate(NavigateBackward, -difference);
        if (node != nullptr) {
            if (host_.showNode)
                host_.showNode(node);
            // The history gets the index of the node actually reached, and nothing is recorded
            // when Navigate returns null.
            if (host_.history != nullptr)
                host_.history->Record(node->Index);
        }
    }
    // The focus returns to the slider so that further keys keep moving it.
    slider_->setFocus();
    // This becomes the starting point for the next difference.
    Position = target;
}

// Toolbox B ------------------------------------------------------------------

CDlgToolboxB::CDlgToolboxB(const CResourceLibrary& resources, ToolboxHost host, const CTessel& tessel,
                           const CLumora& lumora, const QFont& menuFont, int32_t currentIndex,
                           QWidget* parent)
    : CToolbox(resources, 263, parent),
      CurrentIndex(currentIndex),
      host_(std::move(host)),
      tessel_(tessel),
      lumora_(lumora),
      font_(menuFont)
{
    setObjectName(QStringLiteral("CDlgToolboxB"));
    font_.setPixelSize(14);
    badges_ = resources.bitmapStrip(StateBadgeBitmap, StateBadgeWidth);
    list_ = control<QListWidget>(this, 2069);
    if (list_ != nullptr) {
        list_->setViewMode(QListView::IconMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setWrapping(false);
        list_->setMovement(QListView::Static);
        list_->setIconSize(QSize(TileSize, TileSize));
        list_->setGridSize(QSize(StripSpacing, TileSize + 4));
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_->setFrameShape(QFrame::Box);
        QPalette palette = list_->palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::Text, LabelText);
        list_->setPalette(palette);
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0)
                ChosenItem = row;
        });
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Jump(); });
        list_->installEventFilter(this);
    }
    if (QPushButton* close = control<QPushButton>(this, 2))
        connect(close, &QPushButton::clicked, this, [this] {
            if (host_.focusMainFrame)
                host_.focusMainFrame();
        });
    showAtStart();
    Fill();
}

QImage CDlgToolboxB::badgeTile(const ImageNode* node) const
{
    QImage tile(TileSize, TileSize, QImage::Format_RGB32);
    tile.fill(Qt::black);
    if (badges_.isEmpty())
        return tile;
    // A node that was loaded when last shown (flags 0) has no badge of its
    // own; it gets the first, "could not be loaded", unless its file is gone
    // (removed by another program): then it is deleted, as the picture
    // window says too.
    int flags = node != nullptr ? node->Flags : 1;
    if (node != nullptr && flags < NodeDeleted && host_.images != nullptr &&
        !QFileInfo::exists(host_.images->FolderName + node->Name))
        flags = NodeDeleted;
    const int badge = std::clamp(flags - 1, 0, static_cast<int>(badges_.size()) - 1);
    QPainter painter(&tile);
    // The mask colour is transparent in the strip, so it shows black here.
    painter.drawPixmap(QRect(0, BadgeTop, TileSize, badges_[badge].height()), badges_[badge]);
    return tile;
}

QImage CDlgToolboxB::makeTile(const ImageNode* node) const
{
    const LumoraEntries& lum = lumora_.lum();
    if (node == nullptr || host_.images == nullptr || !host_.takePicture)
        return badgeTile(node);
    PreloadGeometry geometry = TileGeometry;
    geometry.upright = host_.uprightPictures && host_.uprightPictures();
    const PreparedPicture taken = host_.takePicture(host_.images->FolderName + node->Name, geometry).picture;
    const LumoraPicture picture = ownPicture(lum, taken.image);
    // A file that ends early or breaks part way gets its badge, not the part
    // that was read.
    if (picture == nullptr || taken.damaged)
        return badgeTile(node);
    int32_t width = 0, height = 0, depth = 0;
    lum.lumGetImageData(picture.get(), &width, &height, &depth);
    const float scaleX = width > 69 ? static_cast<float>(TileSize) / static_cast<float>(width) : 1.0f;
    const float scaleY = height > 69 ? static_cast<float>(TileSize) / static_cast<float>(height) : 1.0f;
    const float scale = std::min(scaleX, scaleY);
    LumTransform transform = wholePictureTransform(width, height, depth, scale);
    lum.lumCopy(0, LUM_COPY_MEASURE, &transform, picture.get(), picture.get(), nullptr);
    const LumoraPicture tile = ownPicture(lum, lum.lumCreateImage(0, TileSize, TileSize, depth, 0));
    if (tile == nullptr)
        return badgeTile(node);
    transform.destX = (TileSize - transform.outWidth) / 2;
    transform.destY = (TileSize - transform.outHeight) / 2;
    lum.lumCopy(0, CopyNearestNoUndo, &transform, picture.get(), tile.get(), nullptr);

    QImage image(TileSize, TileSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    lum.lumDrawImage(reinterpret_cast<uint64_t>(&painter), 0, 0, TileSize, TileSize, 0, 0, LUM_ROP_COPY,
                     tile.get());
    return image;
}

void CDlgToolboxB::Refresh(int32_t currentIndex)
{
    // Fill compares the history entries with CurrentIndex, so the new value has to be in place
    // first.
    CurrentIndex = currentIndex;
    Fill();
}

void CDlgToolboxB::Fill()
{
    // The window takes no input while its rows are being replaced.
    setEnabled(false);
    // The item of the picture shown, when the history holds it.
    CurrentItem = 0;
    // tiles_, indices_ and the list rows are filled in step, so the same number means the same
    // history entry in each of them.
    tiles_.clear();
    indices_.clear();
    if (list_ != nullptr)
        list_->clear();
    const auto stack = tessel_.tes().tesStack;
    TesContainer* ring = host_.history != nullptr ? &host_.history->Ring : nullptr;
    ImageNode* node = host_.images != nullptr ? host_.images->Head : nullptr;
    // Without a history or a usable ring the loop is skipped and the strip stays empty.
    if (stack != nullptr && ring != nullptr && ring->object != nullptr &&
        stack(TES_HISTORY_BEGIN, ring, nullptr) == TES_OK) {
        for (int i = 0; i < MaxItems; ++i) {
            int32_t index = -1;
            if (stack(TES_HISTORY_NEXT, ring, &index) < 0)
                break;
            // Consecutive entries are usually near each other in the list.
            while (node != nullptr && node->Index < index && node->Next != nullptr)
                node = node->Next;
            while (node != nullptr && node->Index > index && node->Prev != nullptr)
                node = node->Prev;
            // An index that is not in the list gives null. Its tile then shows a badge but keeps
            // its number and its row, so the rows still match the history steps.
            const ImageNode* found = node != nullptr && node->Index == index ? node : nullptr;
            // If the history holds the current picture more than once, the last matching row wins.
            if (index == CurrentIndex)
                CurrentItem = i;

            QImage tile = makeTile(found);
            {
                // The inner block ends the painter before the tile is converted to a pixmap and
                // stored.
                QPainter painter(&tile);
                painter.setFont(font_);
                // Indices count from 0 and the label from 1, so index 4 is shown as 5.
                const QString number = QString::asprintf("%-1s%d%-1s", "", index + 1, "");
                const QRect box = painter.fontMetrics().boundingRect(number).translated(0, 0);
                const QRect label(0, 0, box.width() + 2, painter.fontMetrics().height());
                painter.fillRect(label, LabelBack);
                painter.setPen(LabelText);
                painter.drawText(label, Qt::AlignCenter, number);
            }
            tiles_.append(tile);
            indices_.append(index);
            if (list_ != nullptr) {
                auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(tile)), QString());
                item->setSizeHint(QSize(StripSpacing, TileSize + 4));
                list_->addItem(item);
            }
        }
    }
    // In an empty strip both numbers are 0, so no row is selected.
    if (list_ != nullptr && CurrentItem < list_->count()) {
        list_->setCurrentRow(CurrentItem);
        list_->scrollToItem(list_->item(CurrentItem), QAbstractItemView::PositionAtCenter);
    }
    // Both items start out equal, so a jump without a new choice asks for 0 steps.
    ChosenItem = CurrentItem;
    // The window has to be enabled again before setFocus(), because a disabled widget cannot take
    // the focus.
    setEnabled(true);
    if (list_ != nullptr)
        list_->setFocus();
}

void CDlgToolboxB::Jump()
{
    // The step is counted from the old item, so CurrentItem may change only afterwards. From row 0
    // to row 3 it is -3, and from row 3 back to row 1 it is 2.
    if (host_.stepHistory)
        host_.stepHistory(CurrentItem - ChosenItem);
    if (list_ != nullptr)
        list_->setCurrentRow(ChosenItem);
    setFocus();
    CurrentItem = ChosenItem;
}

bool CDlgToolboxB::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps Enter from the list itself. Other keys pass through, so the arrows
    // still move the current row and with it ChosenItem.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Jump();
            return true;
        }
    }
    return CToolbox::eventFilter(watched, event);
}

// Toolbox C ------------------------------------------------------------------

int CDlgToolboxC::commandOf(int i)
{
    // The order follows the buttons, not the numbers: button 0 sends 4012 and button 1 sends 4011.
    // An index outside 0 to 5 gives 0.
    static constexpr int commands[6] = {4012, 4011, 4013, 4014, 4015, 4016};
    return i >= 0 && i < 6 ? commands[i] : 0;
}

CDlgToolboxC::CDlgToolboxC(const CResourceLibrary& resources, ToolboxHost host, std::array<bool, 6> enabled,
                           QWidget* parent)
    : CToolbox(resources, 264, parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("CDlgToolboxC"));
    // Bitmap 230 opens with the views' six 4-pixel badges (24 pixels, one
    // icon's width); the button icons follow them.
    const QList<QPixmap> icons = resources.bitmapStrip(SlideShowBitmap, ButtonIconSize);
    for (int i = 0; i < 6; ++i) {
        QPushButton* button = control<QPushButton>(this, FirstButton + i);
        buttons_[static_cast<size_t>(i)] = button;
        if (button == nullptr)
            continue;
        if (i + 1 < icons.size())
            button->setIcon(QIcon(icons[i + 1]));
        button->setIconSize(QSize(ButtonIconSize, ButtonIconSize));
        connect(button, &QPushButton::clicked, this, [this, i] { Clicked(i); });
    }
    Refresh(enabled);
    showAtStart();
}

void CDlgToolboxC::Refresh(std::array<bool, 6> enabled)
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] != nullptr)
            buttons_[i]->setEnabled(enabled[i]);
}

void CDlgToolboxC::Clicked(int i)
{
    // The toolbox goes first: the slide-show commands stay disabled while a
    // toolbox is visible.
    closing_ = true;
    // accept() hides the window at once, while deleteLater() leaves the object alive until control
    // returns to the event loop. That is why host_ can still be used for the command below.
    accept();
    deleteLater();
    if (host_.runCommand)
        host_.runCommand(commandOf(i));
}

} // namespace pelora::viewer
