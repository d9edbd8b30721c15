#include "child_frame.h"

#include "command_ids.h"
#include "display_geometry.h"
#include "etcetera.h"
#include "exif_manager.h"
#include "image_view.h"
#include "lumora_picture.h"
#include "main_frame.h"
#include "message_ids.h"
#include "property.h"
#include "resource_library.h"
#include "side_panel.h"
#include "standard_colours.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

namespace pelora::viewer {

namespace {

// The reduction of the last reduced load, in per cent. It belongs to the
// process, not to one frame: zooming only reloads the file when the factor
// the new zoom needs differs from the one the picture is held at.
int rememberedReductionPercent = 0;

constexpr int ZoomCommands[] = {5, 10, 20, 30, 40, 50, 80, 100, 150, 200, ZoomFit};
constexpr int LargeZoomCommands[] = {300, 400, 800, 1600}; // 4073 to 4076

// The per cent a zoom command sets: 4019 to 4029, then 4073 to 4076.
int zoomOfCommand(int command)
{
    return command >= command::Zoom300 ? LargeZoomCommands[command - command::Zoom300]
                                       : ZoomCommands[command - command::Zoom5];
}

bool isZoomCommand(int command)
{
    return (command >= command::Zoom5 && command <= command::ZoomFit) ||
           (command >= command::Zoom300 && command <= command::Zoom1600);
}

// The picture window's command ranges.
bool isExport(int command)
{
    return command == command::ExportMetadata || command == command::ExportMetadataHtml ||
           command == command::ExportMetadataHtmlPicture;
}

bool isRotation(int command)
{
    return command >= command::RotateUpright && command <= command::RotateRight;
}

bool isLayout(int command)
{
    return command >= command::LayoutBoth && command <= command::LayoutImageView;
}

uint64_t windowValue(QWidget* window)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
}

// Runs a call when an update request of its own is delivered. Posted below
// the priority of the window's update request, it is delivered right after
// the window's paint wherever update requests are delivered: in the event
// loop, and where only update requests are sent to paint a window once.
class AfterPaint : public QObject {
public:
    explicit AfterPaint(std::function<void()> call) : call_(std::move(call)) {}
    void post()
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority - 1);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::event(event);
        call_();
        return true;
    }

private:
    std::function<void()> call_;
};

} // namespace

void CChildFrame::resetRememberedReduction()
{
    rememberedReductionPercent = 0;
}

int CChildFrame::rememberedReduction()
{
    return rememberedReductionPercent;
}

CChildFrame::CChildFrame(ViewerServices& services, CMainFrame* main, const QFont& menuFont, int layout,
                         QWidget* parent)
    : QWidget(parent),
      Layout(layout),
      services_(services),
      main_(main),
      shared_(services.etcetera, services.lumora, services.resources, menuFont),
      overlay_(std::make_unique<CChiefRQ>(services.corvel, services.property.settings(), services.resources))
{
    workArea = primaryWorkArea();
    // The reductions are measured against the work area: read it again when
    // the desktop's geometry changes.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { workArea = primaryWorkArea(); });
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(true);
    splitter_->setHandleWidth(6);
    side_ = new CSplitView1(
        shared_, services_, *this, [this] { return Layout; }, [this](int layout) { ChangeLayout(layout); },
        splitter_);
    image_ = new CSplitView2(
        shared_, services_.property.settings(), [this] { return Layout; }, splitter_);
    splitter_->addWidget(side_);
    splitter_->addWidget(image_);
    // Gesture overlay: strokes drawn on either view run their command here.
    shared_.attachOverlay(overlay_.get());
    overlay_->attachView(
        side_, GestureSidePanel,
        {[this] { return side_->strokeArea(); }, [this](bool started) { side_->strokeStarted(started); }});
    overlay_->attachView(
        image_->viewport(), GestureImageView,
        {[this] { return image_->strokeArea(); }, [this](bool started) { image_->strokeStarted(started); }});
    overlay_->runCommand = [this](int command) { return runGestureCommand(command); };
    overlay_->context = [this] { return main_ != nullptr ? main_->gestureContext() : GestureContext{}; };
    splitter_->setStretchFactor(1, 1);
    image_->focusToolboxes = [this] {
        if (focusToolboxes)
            focusToolboxes();
    };
    side_->focusToolboxes = image_->focusToolboxes;
    // Ctrl+wheel over the picture zooms as the zoom keys do.
    image_->runCommand = [this](int command) { runCommand(command); };
    // The zoom a pane shows follows the size of either view, and the views
    // take their new sizes one after the other: the panes are written once
    // both have theirs.
    side_->installEventFilter(this);
    image_->installEventFilter(this);
    side_->ZoomPercent = ZoomFit;
    picture = PictureRecord{};
    source_ = std::make_unique<CPictureSource>(services_.lumora.lum());
    ahead_ = std::make_unique<CDecodeAhead>(services_.lumora, services_.etcetera, *source_);
    source_->takeDecodedAhead = [this](const QString& path, const PreloadGeometry& geometry) {
        return ahead_->take(path, geometry);
    };
    if (main_ != nullptr)
        source_->startWith(main_->takeStartDecode());
    aheadStarter_ = std::make_unique<AfterPaint>([this] {
        aheadStartPosted_ = false;
        ahead_->start();
    });
    Created = 1;
}

CChildFrame::~CChildFrame()
{
    // The views read the record while they go; let them go first.
    delete splitter_;
    splitter_ = nullptr;
    destroyPicture(services_.lumora.lum(), picture.Image);
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    splitter_->setGeometry(rect());
    if (!Created)
        return;
    const bool changed = width() != ClientWidth || height() != ClientHeight;
    ClientWidth = width();
    ClientHeight = height();
    if (changed)
        ApplyLayout();
    side_->setFrameColumns(ClientWidth);
    if (placeToolboxes)
        placeToolboxes();
}

void CChildFrame::ChangeLayout(int layout)
{
    Layout = layout;
    if (layout == 1)
        side_->setFocus();
    else
        image_->setFocus();
    ApplyLayout();
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == side_ || watched == image_))
        refreshStatusSoon();
    return QWidget::eventFilter(watched, event);
}

void CChildFrame::refreshStatusSoon()
{
    if (statusRefreshPosted_)
        return;
    statusRefreshPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            statusRefreshPosted_ = false;
            if (statusChanged)
                statusChanged();
        },
        Qt::QueuedConnection);
}

void CChildFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click anywhere on the picture (either view, the metadata list)
    // ends a running slide show; it opens no menu then. Otherwise the main
    // frame's menu opens as anywhere in its window.
    if (SlideShowMode != 0 && event->reason() == QContextMenuEvent::Mouse && stopSlideShow) {
        stopSlideShow();
        event->accept();
        return;
    }
    event->ignore();
}

void CChildFrame::ApplyLayout()
{
    refreshStatusSoon();
    if (setPane)
        setPane(Layout);
    const LayoutColumns columns = layoutColumns(Layout, ClientWidth);
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() != 2 || sizes[0] != columns.side || sizes[1] != columns.image)
        splitter_->setSizes({columns.side, columns.image});
}

void CChildFrame::setSidePanelHidden(bool hidden)
{
    if (side_->isHidden() == hidden)
        return;
    if (hidden) {
        side_->setHidden(true);
        return;
    }
    // The splitter first gives the panel it shows again a sliver, which the
    // panel would take for a drag and snap the layout to the picture alone:
    // the layout's own widths are set before the panel sees its size.
    const int32_t initialized = side_->Initialized;
    side_->Initialized = 0;
    side_->setHidden(false);
    const LayoutColumns columns = layoutColumns(Layout, ClientWidth);
    splitter_->setSizes({columns.side, columns.image});
    side_->Initialized = initialized;
    ApplyLayout();
}

void CChildFrame::clearPicture(bool keepPath)
{
    destroyPicture(services_.lumora.lum(), picture.Image);
    PictureRecord cleared;
    if (keepPath) {
        cleared.Path = picture.Path;
        cleared.Index = picture.Index;
    }
    picture = cleared;
}

void CChildFrame::adoptPicture(const PreparedPicture& prepared)
{
    destroyPicture(services_.lumora.lum(), picture.Image);
    picture.Image = prepared.image;
    picture.LoadScale = prepared.loadScale;
    picture.LoadedWidth = prepared.loadedWidth;
    picture.LoadedHeight = prepared.loadedHeight;
    picture.FileWidth = prepared.fileWidth;
    picture.FileHeight = prepared.fileHeight;
    picture.Orientation = prepared.orientation;
    picture.Depth = prepared.depth;
    picture.Damaged = prepared.damaged;
    picture.State = PictureLoaded;
}

int CChildFrame::ShowPicture(CImageManager& list, ImageNode* node, bool reload)
{
    if (node == nullptr)
        return -1;
    // The previous node is this frame's own: a new folder brings a new frame,
    // so a node of a list that has since been cleared is never written to.
    if (picture.Image != nullptr && shownNode_ != nullptr && !reload) {
        shownNode_->SavedRotation = image_->rotation();
        shownNode_->Flags = picture.State;
    }
    shownNode_ = node;
    // The place the view shows, as a share of the picture: kept for the next
    // one when the user asks so (pictures of one scene at one size line up).
    const bool keepPlace = services_.property.settings().view.KeepZoom != 0 && image_->Picture != nullptr;
    const QPointF place = image_->viewCentreShare();
    picture.Path = list.FolderName + node->Name;
    picture.Index = node->Index;
    const int result = LoadPicture(Layout == 1 ? side_->ZoomPercent : image_->ZoomPercent);
    picture.Gone = result != 0 && !QFileInfo::exists(picture.Path);
    // Shown again after a delete or a move (the reload), the node keeps the
    // mark the file command gave it.
    node->Flags = reload ? (node->Flags | NodeShown) : NodeShown;

    const int marker = node->Next == nullptr ? 0 : node->Prev == nullptr ? 1 : 2;
    shared_.setEndMarker(marker);

    image_->setPicture(&picture);
    shared_.clearOverlay();
    image_->viewport()->update();
    image_->setRotation(node->SavedRotation);
    image_->Relayout();
    if (keepPlace)
        image_->showCentreShare(place);
    // The picture first: painting it now puts it on the screen before the
    // side panel reads the histogram and the metadata, which follow in the
    // same turn of the event loop.
    image_->viewport()->repaint();
    side_->ShowPictureInfo(&picture, node->SavedRotation);
    focusActivePane();
    if (statusChanged)
        statusChanged();
    // Decode ahead: while this picture shows, prepare where the user heads.
    // The neighbours are chosen now and start decoding once the window has
    // painted: on two cores their decode would take a share of that paint.
    ahead_->plan(list, node, preloadGeometry(Layout == 1 ? side_->ZoomPercent : image_->ZoomPercent),
                 SlideShowMode);
    startDecodeAheadAfterPaint();
    return result;
}

void CChildFrame::focusActivePane()
{
    if (Layout == 1)
        side_->setFocus();
    else
        image_->setFocus();
}

void CChildFrame::startDecodeAheadAfterPaint()
{
    if (aheadStartPosted_)
        return;
    aheadStartPosted_ = true;
    static_cast<AfterPaint*>(aheadStarter_.get())->post();
}

bool CChildFrame::uprightPictures() const
{
    return services_.property.settings().view.ExifOrientation != 0;
}

int CChildFrame::LoadPicture(int zoomPercent)
{
    if (source_->startPending() && main_ != nullptr)
        main_->paintBeforeWaiting();
    return holdPicture(source_->take(picture.Path, preloadGeometry(zoomPercent), windowValue(this)));
}

int CChildFrame::holdPicture(const LoadOutcome& outcome)
{
    if (outcome.decoded)
        rememberedReductionPercent = outcome.picture.image != nullptr ? outcome.picture.reductionPercent : 0;
    if (outcome.picture.image == nullptr) {
        clearPicture(true);
        picture.State = PictureNotLoadable;
        return -1;
    }
    adoptPicture(outcome.picture);
    return 0;
}

int CChildFrame::ReducePicture(int zoomPercent, LumHandle* loaded, int w, int h, int depth)
{
    WaitCursor busy;
    const auto& lum = services_.lumora.lum();
    // A freshly loaded picture always replaces the copy in memory, even when
    // its factor truncates to the remembered one.
    if (loaded != nullptr)
        return holdPicture(
            {reduceWhole(lum, windowValue(this), loaded, w, h, depth, preloadGeometry(zoomPercent)), true});

    // The factor of the raster as stored, as the load chose it: w x h is the
    // picture as shown, upright under its Exif orientation.
    const bool turned = orientationSwapsSides(picture.Orientation);
    const std::optional<float> factor =
        reductionFactor(zoomPercent, turned ? h : w, turned ? w : h, workArea.right, workArea.bottom,
                        ClientWidth, ClientHeight);
    if (factor) {
        const float s = *factor;
        const int percent = static_cast<int>(s * 100.0f);
        // The same factor as the copy in memory: nothing to do.
        if (percent == rememberedReductionPercent)
            return picture.Image != nullptr ? 0 : -1;
        // The file again, reduced while it decodes.
        const LoadOutcome outcome = loadAtScale(lum, picture.Path, s, uprightPictures());
        // No new copy (the file cannot be read now, or the copy is larger
        // than memory allows, as a huge picture at its own size is): the one
        // in memory goes on showing, drawn larger, rather than the picture
        // going away under a zoom.
        if (!outcome.decoded || outcome.picture.image == nullptr)
            return picture.Image != nullptr ? 0 : -1;
        // The panel's histogram belongs to the copy the picture was shown
        // with, which goes now.
        side_->countHistogramNow();
        adoptPicture(outcome.picture);
        rememberedReductionPercent = percent;
    }
    if (picture.Image == nullptr) {
        clearPicture(true);
        picture.State = PictureNotLoadable;
        return -1;
    }
    return 0;
}

void CChildFrame::SetZoom(int percent)
{
    if (picture.Image == nullptr || percent == image_->ZoomPercent)
        return;
    ReducePicture(percent, nullptr, picture.FileWidth, picture.FileHeight, picture.Depth);
    image_->ZoomPercent = percent;
    image_->Relayout();
    if (statusChanged)
        statusChanged();
}

int CChildFrame::ZoomStep(int direction) const
{
    return zoomStep(image_->ZoomPercent, image_->DisplayedZoom(), direction);
}

void CChildFrame::Rotate(int command)
{
    if (picture.Image == nullptr)
        return;
    const int rotation = rotateStep(image_->rotation(), command);
    side_->SetRotation(rotation);
    shared_.clearOverlay();
    image_->setRotation(rotation);
    image_->Relayout();
    if (statusChanged)
        statusChanged();
}

void CChildFrame::setSlideShowMode(int mode)
{
    SlideShowMode = mode;
    image_->SlideShowMode = mode;
    side_->SlideShowMode = mode;
}

void CChildFrame::redrawViews()
{
    image_->Redraw = 1;
    side_->Redraw = 1;
    image_->viewport()->update();
    side_->update();
}

float CChildFrame::paneZoom() const
{
    if (Layout == 1)
        return displayedZoom(picture.Image != nullptr, side_->display.Zoom, picture.LoadScale);
    return image_->DisplayedZoom();
}

CChildFrame::Pane CChildFrame::rotationPane()
{
    Pane pane;
    pane.width = 25;
    switch (image_->rotation()) {
    case 0:
        pane.icon = 0;
        break;
    case 90:
    case -270:
        pane.icon = 1;
        break;
    case 180:
    case -180:
        pane.icon = 2;
        break;
    case 270:
    case -90:
        pane.icon = 3;
        break;
    default:
        pane.icon = 4;
    }
    pane.iconChanged = pane.icon != lastRotationIcon_;
    lastRotationIcon_ = pane.icon;
    return pane;
}

CChildFrame::Pane CChildFrame::zoomPane()
{
    Pane pane;
    pane.width = 80;
    const float zoom = paneZoom();
    // A picture that is gone has no zoom to tell.
    pane.text = picture.Gone ? QString() : QString::asprintf(" x%1.3f", static_cast<double>(zoom));
    const int percent = Layout == 1 ? side_->ZoomPercent : image_->ZoomPercent;
    pane.icon = static_cast<int>(zoom * 1000.0f) == 0 ? 2 : percent != ZoomFit ? 1 : 0;
    pane.iconChanged = pane.icon != lastZoomIcon_;
    lastZoomIcon_ = pane.icon;
    return pane;
}

bool CChildFrame::handles(int command) const
{
    return command == command::CopyPicture || isExport(command) || isZoomCommand(command) ||
           command == command::ClearOverlay || isRotation(command) || isLayout(command) ||
           command == command::ZoomIn || command == command::ZoomOut;
}

bool CChildFrame::enabled(int command, bool* checked) const
{
    const bool idle = SlideShowMode == 0;
    const bool loaded = picture.Image != nullptr;
    if (checked != nullptr)
        *checked = false;
    if (command == command::CopyPicture || isRotation(command))
        return loaded && idle;
    if (isExport(command))
        return side_->exifManager().EntryCount > 0 && idle;
    if (isZoomCommand(command)) {
        if (checked != nullptr)
            *checked = image_->ZoomPercent == zoomOfCommand(command);
        return loaded && idle && Layout != 1;
    }
    // The zoom steps follow the zoom commands' rule: the side panel alone
    // (layout 1) never zooms.
    if (command == command::ZoomIn || command == command::ZoomOut)
        return loaded && idle && Layout != 1;
    if (command == command::ClearOverlay)
        return loaded && idle;
    if (isLayout(command)) {
        if (checked != nullptr)
            *checked = Layout == command - command::LayoutBoth;
        return true;
    }
    return false;
}

bool CChildFrame::runGestureCommand(int id)
{
    switch (id) {
    case command::ZoomIn:
    case command::ZoomOut:
        SetZoom(ZoomStep(id));
        return true;
    case command::ZoomFit:
        SetZoom(ZoomFit);
        return true;
    // A rotation the picture window refuses (nothing loaded, a slide show)
    // still counts as the stroke's command.
    case command::RotateLeft:
    case command::RotateRight:
    case command::RotateHalf:
        runCommand(id);
        return true;
    default:
        return main_ != nullptr && main_->runGestureCommand(id);
    }
}

bool CChildFrame::runCommand(int command)
{
    if (!handles(command) || !enabled(command))
        return false;
    if (command == command::CopyPicture)
        copyToClipboard();
    else if (isExport(command))
        exportMetadata(command);
    else if (isZoomCommand(command))
        SetZoom(zoomOfCommand(command));
    else if (command == command::ZoomIn || command == command::ZoomOut)
        SetZoom(ZoomStep(command));
    else if (command == command::ClearOverlay) {
        shared_.clearOverlay();
        image_->viewport()->update();
        side_->update();
    } else if (isRotation(command))
        Rotate(command);
    else {
        Layout = command - command::LayoutBoth;
        ApplyLayout();
        if (statusChanged)
            statusChanged();
    }
    return true;
}

void CChildFrame::copyToClipboard()
{
    QWidget* main = window();
    const auto& lum = services_.lumora.lum();
    // Other programs take the clipboard's pixels as sRGB: a picture tagged
    // with another profile goes there converted, so that it pastes with the
    // colours it is shown with, not duller or louder.
    LumoraPicture converted;
    if (services_.property.settings().view.ColourManagement != 0 && picture.Image != nullptr &&
        lum.lumGetColorProfile != nullptr &&
        lum.lumGetColorProfile(QFile::encodeName(picture.Path).constData(), nullptr, 0) > 0) {
        LumTransform whole =
            wholePictureTransform(picture.LoadedWidth, picture.LoadedHeight, picture.Depth, 1.0f);
        converted = ownPicture(
            lum, lum.lumCreateImage(0, picture.LoadedWidth, picture.LoadedHeight, picture.Depth, 0));
        if (converted != nullptr &&
            lum.lumCopy(0, LUM_MODE_NO_UNDO, &whole, picture.Image, converted.get(), nullptr) >= 0)
            toStandardColours(lum, picture.Path, converted.get());
        else
            converted.reset();
    }
    LumHandle* image = converted != nullptr ? converted.get() : picture.Image;
    if (lum.lumSetClipboardImage(windowValue(main), image) != 0)
        services_.etcetera.ErrorBoxById(main, message::ClipboardFailed, BoxExclamation);
}

void CChildFrame::exportMetadata(int command)
{
    const MetadataGroup& metadata = services_.property.settings().metadata;
    uint32_t flags = 0;
    if (command != command::ExportMetadata) {
        flags = static_cast<uint32_t>(metadata.ExifFormat) | (metadata.ExifMetaData != 0 ? 0x1u : 0x4001u);
        if (command == command::ExportMetadataHtmlPicture)
            flags |= 0x8000u;
    }
    side_->exifManager().Export(window(), flags, &picture);
}

} // namespace pelora::viewer
