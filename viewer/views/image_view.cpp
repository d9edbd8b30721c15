#include "image_view.h"

#include "animation_clock.h"
#include "animation_player.h"
#include "display_geometry.h"
#include "lumora_picture.h"
#include "settings_record.h"
#include "tessel_binder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace pelora::viewer {

namespace {
// The last scroll positions belong to the process, not to one view: the
// scroll messages and the arrow keys each remember where they last left the
// picture, and a rebuild is only needed when the position really moved.
int lastScrollX = 0, lastScrollY = 0;
int lastKeyX = 0, lastKeyY = 0;
// At the start of a scrolled axis the picture follows the display's margin
// and grey ring.
constexpr int PictureMargin = 4;
} // namespace

CSplitView2::CSplitView2(CSplitView& shared, const SettingsRecord& settings, std::function<int()> layout,
                         QWidget* parent)
    : QAbstractScrollArea(parent),
      shared_(shared),
      settings_(settings),
      layout_(std::move(layout)),
      colours_(shared.lumora())
{
    setAnimationClock(std::make_unique<QtAnimationClock>());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    cursorTimer_.setSingleShot(true);
    cursorTimer_.setInterval(CursorIdleMs);
    connect(&cursorTimer_, &QTimer::timeout, this, [this] { hideIdleCursor(); });
}

CSplitView2::~CSplitView2()
{
    animation_.reset();
    destroyDisplayImage();
}

void CSplitView2::setAnimationClock(std::unique_ptr<AnimationClock> clock)
{
    animation_ = std::make_unique<AnimationPlayer>(shared_.lumora(), std::move(clock), [this] {
        Redraw = 1;
        viewport()->update();
    });
    setPicture(Picture);
}

void CSplitView2::setPicture(const PictureRecord* picture)
{
    Picture = picture;
    colours_.forget();
    animation_->stop();
    // Frames are composed at the file's size, so only a picture loaded
    // whole plays: a reduced one keeps showing its first frame.
    if (picture != nullptr && picture->Image != nullptr && picture->State == PictureLoaded &&
        picture->LoadedWidth == picture->FileWidth && picture->LoadedHeight == picture->FileHeight)
        animation_->play(picture->Path, picture->LoadedWidth, picture->LoadedHeight);
}

void CSplitView2::pauseAnimation(bool paused)
{
    animation_->setPaused(paused);
}

void CSplitView2::destroyDisplayImage()
{
    destroyPicture(shared_.lumora().lum(), display.Image);
}

void CSplitView2::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    Initialized = 1;
}

void CSplitView2::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Initialized = 1;
    ClientWidth = viewport()->width();
    ClientHeight = viewport()->height();
    if (ClientWidth > 0 || ClientHeight > 0)
        Relayout();
}

void CSplitView2::setScrollSizes(int width, int height)
{
    // A bar appears only when the whole display does not fit the client.
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setSingleStep(std::max(1, width / 100));
    verticalScrollBar()->setRange(0, std::max(0, height - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setSingleStep(std::max(1, height / 100));
}

bool CSplitView2::hasScrollBar(Qt::Orientation orientation) const
{
    const QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    return bar->maximum() > 0;
}

void CSplitView2::Relayout()
{
    if (Picture == nullptr)
        return;
    const QSize client = viewport()->size();
    shared_.Fit(*Picture, display, ZoomPercent, client.width() - 30, client.height() - 30);
    magnify_ = magnification(display.Zoom);
    if (magnify_ > 1 && Picture->Image != nullptr) {
        // Past the copy's largest scale the display is measured at the copy's
        // zoom and counted k times: it is drawn that many times enlarged.
        LumTransform measure{};
        measure.right = Picture->LoadedWidth;
        measure.bottom = Picture->LoadedHeight;
        measure.depth = Picture->Depth;
        measure.angle = display.Rotation;
        measure.scaleX = measure.scaleY = display.Zoom / static_cast<float>(magnify_);
        const bool measured = shared_.lumora().lum().lumCopy(0, LUM_COPY_MEASURE, &measure, Picture->Image,
                                                             nullptr, nullptr) >= 0;
        display.DisplayWidth = measured ? measure.outWidth * magnify_ : 0;
        display.DisplayHeight = measured ? measure.outHeight * magnify_ : 0;
    }
    setScrollSizes(display.DisplayWidth + 8, display.DisplayHeight + 8);
    Redraw = 1;
    viewport()->update();
}

float CSplitView2::DisplayedZoom() const
{
    if (Picture == nullptr)
        return 0.0f;
    return displayedZoom(Picture->Image != nullptr, display.Zoom, Picture->LoadScale);
}

void CSplitView2::BuildDisplay()
{
    // An animation's frame stands in for the picture (same size, its own depth).
    LumHandle* source = animation_->frame() != nullptr ? animation_->frame() : Picture->Image;
    const int depth = animation_->frame() != nullptr ? animation_->frameDepth() : Picture->Depth;
    // Magnified k times, everything below is worked out on a grid k times
    // coarser than the client and drawn enlarged: the copy stays the
    // visible part, a client's worth of pixels at most.
    const int k = magnify_;
    const QSize client = magnifiedClient();
    const DisplayBuild build = buildDisplaySpan(
        client.width(), client.height(), display.DisplayWidth / k, display.DisplayHeight / k,
        display.Zoom / static_cast<float>(k), display.Rotation, horizontalScrollBar()->value() / k,
        verticalScrollBar()->value() / k, hasScrollBar(Qt::Horizontal), hasScrollBar(Qt::Vertical),
        Picture->LoadedWidth, Picture->LoadedHeight, depth);
    const auto& tes = shared_.tessel().tes();
    const int32_t random =
        SlideShowMode == 105 && tes.tesRand0i != nullptr ? static_cast<int32_t>(tes.tesRand0i()) : 0;
    const DisplayColours* colours = nullptr;
    if (settings_.view.ColourManagement != 0) {
        colours_.follow(Picture->Path);
        colours = &colours_;
    }
    LumHandle* image =
        shared_.BuildDisplayImage(this, settings_.view.Gamma, slideShowSaturation(SlideShowMode, random),
                                  build.imageWidth, build.imageHeight, build.transform, source, colours);
    if (image == nullptr)
        return;
    display.Image = image;
    int width = 0, height = 0;
    shared_.lumora().lum().lumGetImageData(image, &width, &height, nullptr);
    // Where the copy wrote the picture: from its offsets over the grid the
    // copy walks, clipped to the display image.
    LumTransform written = build.transform;
    pictureArea_ = QRect();
    if (shared_.lumora().lum().lumCopy(0, LUM_COPY_MEASURE, &written, source, nullptr, nullptr) >= 0)
        pictureArea_ =
            QRect(build.transform.destX, build.transform.destY, written.outWidth, written.outHeight)
                .intersected(QRect(0, 0, width, height));
    display.Left = build.x;
    display.Top = build.y;
    display.Right = build.x + width;
    display.Bottom = build.y + height;
}

void CSplitView2::DrawPictureArea(QPainter& painter)
{
    // No rebuild while a stroke is sampled: every accepted sample repaints
    // the view, and converting the picture each time would hold the live
    // track back; the copy last built is drawn instead.
    if (Redraw == 1 && DrawPicture == 1) {
        destroyDisplayImage();
        BuildDisplay();
        Redraw = 0;
    }
    // Black around a grey ring two pixels wide, black inside it (the margin
    // of the display), the picture over that. A paletted copy carries the
    // picture's palette, so its unwritten margin would show entry 0 of that
    // palette: only the part the copy wrote is drawn, on black. Each pixel is
    // filled once, with the colour it keeps: a full fill under each layer
    // would write the whole client three times before the picture covers
    // most of it. Every part is a plain rectangle, as a fill clipped to a
    // region would go through Qt's span path.
    // A magnified display is drawn through the painter's scale, pixel for
    // pixel (the painter does not smooth by default); the scroll position's
    // remainder below one enlarged pixel shifts it.
    painter.save();
    if (magnify_ > 1) {
        // Along an axis at its start (or one that does not scroll) the
        // margin before the picture stays the unmagnified one: the picture
        // starts where it would without the enlargement.
        const auto shift = [this](const QScrollBar& bar, int pictureAt, int client, int displayLength) {
            if (bar.value() > 0)
                return -(bar.value() % magnify_);
            const int wanted = bar.maximum() > 0 ? PictureMargin : (client - displayLength) / 2;
            return wanted - pictureAt * magnify_;
        };
        painter.translate(shift(*horizontalScrollBar(), display.Left + pictureArea_.x(), viewport()->width(),
                                display.DisplayWidth),
                          shift(*verticalScrollBar(), display.Top + pictureArea_.y(), viewport()->height(),
                                display.DisplayHeight));
        painter.scale(magnify_, magnify_);
    }
    const QRect client(QPoint(0, 0), magnifiedClient());
    const QRect ring =
        QRect(QPoint(display.Left - 2, display.Top - 2), QPoint(display.Right + 1, display.Bottom + 1));
    const QRect inside =
        display.Image != nullptr
            ? QRect(display.Left, display.Top, display.Right - display.Left, display.Bottom - display.Top)
            : QRect();
    const QRect shown =
        display.Image != nullptr ? pictureArea_.translated(display.Left, display.Top) : QRect();
    const auto fill = [&painter](const QRegion& region, const QColor& colour) {
        for (const QRect& part : region)
            painter.fillRect(part, colour);
    };
    fill(QRegion(client).subtracted(QRegion(ring)), Qt::black);
    fill(QRegion(ring).intersected(client).subtracted(QRegion(inside)), QColor(0xA9, 0xA9, 0xA9));
    fill(QRegion(inside).intersected(client).subtracted(QRegion(shown)), Qt::black);
    if (!shown.isEmpty())
        shared_.lumora().lum().lumDrawImage(reinterpret_cast<uint64_t>(&painter), shown.x(), shown.y(),
                                            shown.width(), shown.height(), pictureArea_.x(), pictureArea_.y(),
                                            LUM_ROP_COPY, display.Image);
    painter.restore();
}

QSize CSplitView2::magnifiedClient() const
{
    const QSize client = viewport()->size();
    if (magnify_ <= 1)
        return client;
    // One enlarged pixel more covers the shift by the scroll remainder.
    return QSize((client.width() + magnify_ - 1) / magnify_ + 1,
                 (client.height() + magnify_ - 1) / magnify_ + 1);
}

void CSplitView2::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSize client = viewport()->size();
    // While a stroke is sampled (DrawPicture 0) the picture is not rebuilt,
    // but it is drawn again: every paint here covers the whole exposed area,
    // so leaving it out would blank the picture under the stroke until the
    // release.
    if (Picture != nullptr && layout_() != 1 && Picture->State != PictureNotLoadable &&
        Picture->Image != nullptr) {
        DrawPictureArea(painter);
        if (Picture->Damaged)
            shared_.drawStateBadge(painter, 8, 8);
    } else {
        painter.fillRect(viewport()->rect(), Qt::black);
        if (Picture == nullptr || layout_() == 1)
            return;
        // The badge says the file is damaged; a file that is gone is not.
        if (Picture->State == PictureNotLoadable && !Picture->Gone)
            shared_.drawStateBadge(painter, (client.width() - 70) / 2, (client.height() - 34) / 2);
    }
    if (SlideShowMode != 0)
        shared_.drawSlideShowBadge(painter, SlideShowMode, client.width());
    shared_.paintOverlay(painter);
}

void CSplitView2::scrollContentsBy(int, int)
{
    const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
    if (x != lastScrollX || y != lastScrollY)
        Redraw = 1;
    lastScrollX = x;
    lastScrollY = y;
    shared_.clearOverlay();
    viewport()->update();
}

void CSplitView2::scrollByKey(int key)
{
    QScrollBar* bar = nullptr;
    int* remembered = nullptr;
    int direction = 0;
    switch (key) {
    case Qt::Key_Left:
        bar = horizontalScrollBar();
        remembered = &lastKeyX;
        direction = -1;
        break;
    case Qt::Key_Right:
        bar = horizontalScrollBar();
        remembered = &lastKeyX;
        direction = 1;
        break;
    case Qt::Key_Up:
        bar = verticalScrollBar();
        remembered = &lastKeyY;
        direction = -1;
        break;
    case Qt::Key_Down:
        bar = verticalScrollBar();
        remembered = &lastKeyY;
        direction = 1;
        break;
    default:
        return;
    }
    if (bar->maximum() <= 0)
        return;
    const int step = bar->maximum() * 10 / 100;
    bar->setValue(bar->value() + direction * step);
    if (*remembered != bar->value())
        Redraw = 1;
    *remembered = bar->value();
    shared_.clearOverlay();
    viewport()->update();
}

bool CSplitView2::scrollsWithKey(int key) const
{
    // Left and Right scroll only while the picture can still move that way:
    // at the edge they step, or a picture wider than the view would keep the
    // arrows to itself.
    const QScrollBar* across = horizontalScrollBar();
    switch (key) {
    case Qt::Key_Left:
        return hasScrollBar(Qt::Horizontal) && across->value() > across->minimum();
    case Qt::Key_Right:
        return hasScrollBar(Qt::Horizontal) && across->value() < across->maximum();
    case Qt::Key_Up:
    case Qt::Key_Down:
        return hasScrollBar(Qt::Vertical);
    default:
        return false;
    }
}

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool plainKey(const QKeyEvent& event)
{
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool CSplitView2::event(QEvent* event)
{
    // Left and Right are also the keys of the next and previous picture.
    // While the picture is wider than the view they scroll it instead; the
    // shortcut is asked first, so the view claims the key before it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isArrow(key->key()) && plainKey(*key) && scrollsWithKey(key->key())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CSplitView2::keyPressEvent(QKeyEvent* event)
{
    // One press, one scroll: by a tenth of the scroll limit, never by the
    // scroll area's own line step besides (a press that is not a scroll, on
    // a picture that fits, does nothing here).
    if (isArrow(event->key()) && plainKey(*event)) {
        scrollByKey(event->key());
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CSplitView2::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The press did the work; a release after a step must not scroll
        // the picture the step brought.
        event->accept();
        return;
    case Qt::Key_Tab:
        if ((event->modifiers() & Qt::ControlModifier) != 0 && focusToolboxes)
            focusToolboxes();
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    default:
        QAbstractScrollArea::keyReleaseEvent(event);
    }
}

void CSplitView2::wheelEvent(QWheelEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        zoomWheel_ = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One zoom step per notch (120); finer wheels add up to one.
    event->accept();
    zoomWheel_ += event->angleDelta().y();
    while (std::abs(zoomWheel_) >= 120) {
        const bool in = zoomWheel_ > 0;
        zoomWheel_ += in ? -120 : 120;
        if (runCommand)
            zoomAround(event->position(), [&] { runCommand(in ? ZoomIn : ZoomOut); });
    }
}

namespace {

// Where a point of the client lies along the whole display, as a fraction
// of it: a scrolled axis starts at the scroll position, a centred one at
// its left or top margin.
double displayFraction(const QScrollBar& bar, double at, int client, int displayLength)
{
    if (displayLength <= 0)
        return 0.5;
    const double start = bar.maximum() <= 0 ? (client - displayLength) / 2.0
                         : bar.value() == 0 ? PictureMargin
                                            : -static_cast<double>(bar.value());
    return (at - start) / displayLength;
}

void placeFraction(QScrollBar& bar, double fraction, double at, int displayLength)
{
    if (bar.maximum() > 0)
        bar.setValue(static_cast<int>(std::lround(fraction * displayLength - at)));
}

} // namespace

QPointF CSplitView2::viewCentreShare() const
{
    const auto share = [](const QScrollBar& bar, int client, int length) {
        return bar.maximum() > 0 && length > 0 ? (bar.value() + client / 2.0) / length : 0.5;
    };
    return {share(*horizontalScrollBar(), viewport()->width(), display.DisplayWidth),
            share(*verticalScrollBar(), viewport()->height(), display.DisplayHeight)};
}

void CSplitView2::showCentreShare(QPointF share)
{
    placeFraction(*horizontalScrollBar(), share.x(), viewport()->width() / 2.0, display.DisplayWidth);
    placeFraction(*verticalScrollBar(), share.y(), viewport()->height() / 2.0, display.DisplayHeight);
}

void CSplitView2::zoomAround(QPointF at, const std::function<void()>& zoom)
{
    // The point of the picture under the cursor stays under it: its place
    // along the display before the zoom gives the scroll position after.
    const QSize client = viewport()->size();
    const double fx = displayFraction(*horizontalScrollBar(), at.x(), client.width(), display.DisplayWidth);
    const double fy = displayFraction(*verticalScrollBar(), at.y(), client.height(), display.DisplayHeight);
    const int before = ZoomPercent;
    zoom();
    if (ZoomPercent == before)
        return;
    placeFraction(*horizontalScrollBar(), fx, at.x(), display.DisplayWidth);
    placeFraction(*verticalScrollBar(), fy, at.y(), display.DisplayHeight);
}

std::optional<QRect> CSplitView2::strokeArea() const
{
    if (SlideShowMode != 0)
        return std::nullopt;
    return viewport()->rect();
}

void CSplitView2::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && SlideShowMode != 0) {
        if (stopSlideShow)
            stopSlideShow();
        return;
    }
    if (event->button() == Qt::RightButton)
        shared_.clearOverlay();
    DrawPicture = 1;
    viewport()->update();
}

void CSplitView2::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && toggleFullScreen) {
        event->accept();
        toggleFullScreen();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CSplitView2::mouseMoveEvent(QMouseEvent* event)
{
    if (cursorHiding_) {
        showCursor();
        cursorTimer_.start();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CSplitView2::setCursorHiding(bool on)
{
    cursorHiding_ = on;
    // Moves without a button held reach the view only while it tracks the
    // mouse; outside full screen nothing needs them.
    viewport()->setMouseTracking(on);
    showCursor();
    if (on)
        cursorTimer_.start();
    else
        cursorTimer_.stop();
}

void CSplitView2::hideIdleCursor()
{
    if (!cursorHiding_)
        return;
    viewport()->setCursor(Qt::BlankCursor);
    cursorHidden_ = true;
}

void CSplitView2::showCursor()
{
    if (cursorHidden_)
        viewport()->unsetCursor();
    cursorHidden_ = false;
}

void CSplitView2::startWipeTimer()
{
    if (settings_.gesture.RQ_DrawTracks != 0 && settings_.gesture.RQ_WipeTracks != 0) {
        if (timerHandle_ != 0)
            killTimer(timerHandle_);
        timerHandle_ = startTimer(5000);
        WipeTimer = WipeTimerId;
    }
}

void CSplitView2::wipeTracks()
{
    if (timerHandle_ != 0)
        killTimer(timerHandle_);
    timerHandle_ = 0;
    WipeTimer = 0;
    shared_.clearOverlay();
    viewport()->update();
}

void CSplitView2::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerHandle_)
        wipeTracks();
    else
        QAbstractScrollArea::timerEvent(event);
}

} // namespace pelora::viewer
