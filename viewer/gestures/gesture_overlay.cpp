/*
 * Turns mouse strokes on the attached views into commands and paints their trace over the view.
 * The event filter hands a left press to Press, which starts sampling in the stroke library, and
 * the release to Release, which stops it, looks the result up in the gesture table and runs the
 * command found. Release leaves its outcome in the show flags, commandResult and noMatchMessage,
 * which PaintOverlay reads together with the library's samples. tracking and strokeWindow_ stand
 * for the one stroke that may run at a time, whichever view it is on. Timers held by the view
 * windows take the trace or the brief note away.
 */
#include "gesture_overlay.h"

#include "message_ids.h"
#include "resource_library.h"
#include "settings_record.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pelora::viewer {

namespace {

constexpr int MessageIconBitmap = 224;
constexpr int MarkerIconBitmap = 225;
constexpr int LabelIconBitmap = 226;
// Object names under which wipeTimer and noMatchTimer find a window's timer again. The timers are
// children of the view window, so the overlay keeps no pointers to them.
const char* const WipeTimerName = "gesture-wipe-5000";
const char* const NoMatchTimerName = "gesture-no-match";

// The library knows a window only as this number. Start and stop of one stroke must pass the same
// widget so that the numbers agree.
uint64_t windowValue(QWidget* window)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
}

std::string folderOf(const std::string& path)
{
    // "/opt/app/lib.so" gives "/opt/app"; a name without a slash gives an empty string.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Every conversion from floating point to integer truncates toward zero;
// values beyond the pixel range saturate rather than overflow.
int truncated(double value)
{
    // The check must come first because NaN would pass through the clamp. The clamp must precede
    // the cast, since converting an out-of-range double to int is undefined. So -2.7 gives -2 and
    // 3e9 gives 1000000.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

// The key-state word of a button message: Shift 4, Ctrl 8, and every mouse
// button still held (left 1, right 2, middle 0x10, the side buttons 0x20, 0x40).
int keyStateWord(const QMouseEvent& event)
{
    int word = 0;
    if (event.modifiers() & Qt::ShiftModifier)
        word |= 4;
    if (event.modifiers() & Qt::ControlModifier)
        word |= 8;
    // On a release, buttons() no longer holds the button that went up. A plain left release thus
    // gives 0 and one with Shift gives 4, which the gesture table can match. With Ctrl and the
    // right button still down the word is 10, which matches no row.
    const Qt::MouseButtons held = event.buttons();
    if (held & Qt::LeftButton)
        word |= 1;
    if (held & Qt::RightButton)
        word |= 2;
    if (held & Qt::MiddleButton)
        word |= 0x10;
    if (held & Qt::BackButton)
        word |= 0x20;
    if (held & Qt::ForwardButton)
        word |= 0x40;
    return word;
}

struct Sample {
    QPoint point;
    bool change = false;
};

// Copies the library's sampled points. The call for index 0 also delivers the count, which is
// saved before the loop because each further call fills position again. The clamp bounds the loop:
// a count of 300 reads 256 points, a negative one none. Without the library entry the list is
// empty.
QList<Sample> samples(const CorvelEntries& cor)
{
    QList<Sample> list;
    if (cor.corGetSamplingPosition == nullptr)
        return list;
    CorSamplingPosition position{};
    cor.corGetSamplingPosition(0, &position);
    const int count = std::clamp(position.count, 0, 256);
    for (int i = 0; i < count; ++i) {
        cor.corGetSamplingPosition(i, &position);
        list.append({QPoint(position.x, position.y), position.isChangePoint == 1});
    }
    return list;
}

// Beside the stroke's end, on the side it was heading to.
QPoint besideEnd(const QList<Sample>& track)
{
    // Needs a non-empty track. With the last two points at (100, 60) and (110, 50) the stroke
    // heads right and up, giving (120, 20). A single point counts as no movement, so both axes
    // take the -30 side.
    const QPoint last = track.last().point;
    const QPoint before = track.size() > 1 ? track[track.size() - 2].point : last;
    return {last.x() - before.x() >= 1 ? last.x() + 10 : last.x() - 30,
            last.y() - before.y() >= 1 ? last.y() + 10 : last.y() - 30};
}

// A circle is drawn from its centre (coef 0 and 1) and radius (coef 2) and needs no samples. Any
// other shape is a cubic in coef 0 to 3, and the track supplies the range over which it is drawn.
void paintShape(QPainter& painter, const CorResult& result, const QList<Sample>& track)
{
    painter.setPen(QPen(QColor(255, 153, 0), 2, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    QPolygon line;
    if (result.type & COR_SHAPE_CIRCLE) {
        // 24 steps of 15 degrees in radians. Index 24 is included so that the last point falls on
        // the first and the polyline closes.
        for (int i = 0; i <= 24; ++i) {
            const double angle = static_cast<double>(i) * 0.261799387;
            line << QPoint(truncated(std::cos(angle) * result.coef[2] + result.coef[0]),
                           truncated(std::sin(angle) * result.coef[2] + result.coef[1]));
        }
    } else {
        if (track.isEmpty())
            return;
        // A swapped result gives x as a function of y, so the curve is walked along y and the
        // coordinates are exchanged when the point is added. That way a vertical stroke can be
        // drawn too.
        const bool swapped = result.swapped == 1;
        const auto along = [swapped](const QPoint& p) { return swapped ? p.y() : p.x(); };
        const int t0 = std::min(along(track.first().point), along(track.last().point));
        const int t1 = std::max(along(track.first().point), along(track.last().point));
        // A span under 20 pixels would make a step of 0 and never end.
        const int step = std::max(1, (t1 - t0) / 20);
        // The range goes one step past t1 so that rounding of the step can't leave the curve short
        // of the stroke's end. From 100 to 300 the step is 10 and the last point lies at 310.
        for (int t = t0; t <= t1 + step; t += step) {
            const double x = t;
            const int value = truncated(result.coef[0] + result.coef[1] * x + result.coef[2] * x * x +
                                        result.coef[3] * x * x * x);
            line << (swapped ? QPoint(value, t) : QPoint(t, value));
        }
    }
    painter.drawPolyline(line);
}

void paintSamples(QPainter& painter, const QList<Sample>& track, int pointSize)
{
    // A point size of 1 selects the larger marks; every other value gives the smaller ones.
    const int square = pointSize == 1 ? 4 : 3;
    const int radius = pointSize == 1 ? 3 : 2;
    for (int i = 0; i < track.size(); ++i) {
        const QPoint p = track[i].point;
        // The start is tested before the change flag, so the first sample gets the green square
        // even if it is a change point too.
        if (i == 0) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(0, 255, 0));
            painter.drawRect(QRect(p - QPoint(square, square), p + QPoint(square, square)));
        } else if (track[i].change) {
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(p, radius, radius);
        } else {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::white);
            painter.drawEllipse(p, radius, radius);
        }
    }
}

} // namespace

CChiefRQ::CChiefRQ(const CCorvel& bound, SettingsRecord& settings, const CResourceLibrary& resources)
    : CCorvel(folderOf(bound.modulePath())), settings_(settings), resources_(resources)
{
    messageIcons = resources.bitmapStrip(MessageIconBitmap, 16);
    markerIcons = resources.bitmapStrip(MarkerIconBitmap, 24);
    labelIcons = resources.bitmapStrip(LabelIconBitmap, 24);
}

CChiefRQ::~CChiefRQ()
{
    // A stroke still running belongs to a window that is going away.
    if (tracking == 1 && strokeWindow_ != nullptr && cor().corStop != nullptr)
        cor().corStop(windowValue(strokeWindow_));
}

bool CChiefRQ::drawTracks() const
{
    // Read through the settings reference at each call, so a changed setting counts from the next
    // stroke step or paint on.
    return settings_.gesture.RQ_DrawTracks != 0;
}

void CChiefRQ::attachView(QWidget* window, int viewKind, StrokeView stroke)
{
    if (window == nullptr)
        return;
    views_.append({window, viewKind, std::move(stroke)});
    window->installEventFilter(this);
    // When destroyed is emitted the widget part is already gone, so the pointer is only compared
    // here, not used. Clearing strokeWindow_ also keeps the destructor from stopping a stroke on a
    // window that no longer exists.
    connect(window, &QObject::destroyed, this, [this, window] {
        views_.removeIf([window](const View& v) { return v.window == window; });
        if (strokeWindow_ == window)
            strokeWindow_ = nullptr;
    });
}

// The pointer leads into views_ and holds only until that list changes.
const CChiefRQ::View* CChiefRQ::viewOf(QObject* object) const
{
    for (const View& view : views_)
        if (view.window == object)
            return &view;
    return nullptr;
}

// Returns false on every path, so the view's own handlers still receive each event after the
// overlay has seen it.
bool CChiefRQ::eventFilter(QObject* watched, QEvent* event)
{
    const View* found = viewOf(watched);
    if (found == nullptr)
        return false;
    // A copy: the command a release runs may change the list of views.
    const View view = *found;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A view attached without an area callback never starts a stroke, because an empty
        // std::function tests false.
        if (mouse->button() != Qt::LeftButton || !view.stroke.area)
            break;
        if (const std::optional<QRect> area = view.stroke.area()) {
            const int started = Press(view.window, mouse->position().toPoint(), *area, view.window->size());
            // Press returns 0 for success, hence the comparison. The view is told of a refused
            // start as well, but not when its area callback gave no rectangle.
            if (view.stroke.started)
                view.stroke.started(started == 0);
        }
        break;
    }
    case QEvent::MouseMove:
        if (tracking == 1 && view.window == strokeWindow_)
            confine();
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release counts only for the window where the running stroke began. Releases after a
        // refused press end here.
        if (tracking != 1 || view.window != strokeWindow_)
            break;
        if (mouse->button() == Qt::LeftButton)
            Release(view.window, keyStateWord(*mouse), view.kind);
        else if (mouse->button() == Qt::RightButton)
            Release(view.window, 0, view.kind, true);
        else
            break;
        // Must follow Release, which sets commandResult and noMatchMessage for the stroke just
        // ended.
        if (commandResult != 0 && drawTracks() && settings_.gesture.RQ_WipeTracks != 0)
            startWipe(view.window);
        if (noMatchMessage != 0)
            showNoMatch(view.window);
        break;
    }
    default:
        break;
    }
    return false;
}

int CChiefRQ::Press(QWidget* window, const QPoint& point, const QRect& area, const QSize& client)
{
    const auto& lib = cor();
    // Stored even when the press is then refused. PaintOverlay uses the size to keep the message
    // box within the view.
    viewWidth = client.width();
    viewHeight = client.height();
    if (window == nullptr || lib.corStart == nullptr || lib.corStop == nullptr)
        return 1;
    if (tracking == 1)
        return 1;
    const int left = area.x(), top = area.y();
    const int right = area.x() + area.width(), bottom = area.y() + area.height();
    // Points on the border are refused: for x 0 and width 100, only 1 to 99 pass.
    if (!(left < point.x() && point.x() < right && top < point.y() && point.y() < bottom))
        return 1;
    // Flags are cleared before the repaint so that it removes the last stroke's trace. repaint()
    // paints at once, unlike update(), so the view is clear before sampling begins.
    ClearFlags();
    window->repaint();
    ClearFlags();
    // The fields are given in the order bottom, left, right, top, in client pixels of the window.
    CorTrackArea track{bottom, left, right, top, 0};
    const int32_t started = lib.corStart(windowValue(window), &track);
    // 0 means the library made no timer and stays idle: no stroke runs, so
    // none may be waited for.
    if (started == -1 || started == 0)
        return 1;
    // Kept in screen pixels because confine compares it with the global cursor position. The 1 is
    // taken off because a QRect made from two corners includes both: width 100 ends at pixel 99.
    confinement_ =
        QRect(window->mapToGlobal(QPoint(left, top)), window->mapToGlobal(QPoint(right - 1, bottom - 1)));
    // The press already routes every mouse event to this window until the
    // release; the confinement keeps the cursor over the area meanwhile.
    strokeWindow_ = window;
    // A wipe still pending belongs to the last stroke's tracks, not to this one.
    for (const View& view : views_)
        if (QTimer* wipe = wipeTimer(view.window))
            wipe->stop();
    // Same state as OverlayTracking; noMatchMessage was already reset by ClearFlags above.
    tracking = 1;
    showPoints = drawTracks() ? 1 : 0;
    showCurve = showMessage = showMarker = showLabel = 0;
    commandResult = 0;
    return 0;
}

void CChiefRQ::confine()
{
    const QPoint at = QCursor::pos();
    const QPoint inside(std::clamp(at.x(), confinement_.left(), confinement_.right()),
                        std::clamp(at.y(), confinement_.top(), confinement_.bottom()));
    if (inside != at)
        QCursor::setPos(inside);
}

int CChiefRQ::Release(QWidget* window, int keyFlags, int viewKind, bool rightButton)
{
    const auto& lib = cor();
    // Sampling is stopped before the result is read, so that the result covers the finished
    // stroke. Without corStop the return value is -1.
    const int32_t stopped = lib.corStop != nullptr ? lib.corStop(windowValue(window)) : -1;
    CorResult result{};
    if (lib.corGetResult != nullptr)
        lib.corGetResult(&result);
    if (result.error == 0) {
        const int command = gestureCommand(result, keyFlags, viewKind);
        const bool runs = command != 0 && !(rightButton && gestureNeedsPictureWindow(command));
        // The command counts as run only if the callback is set and returns true. The overlay
        // state is chosen afterwards, because it depends on commandResult and because a
        // clearOverlay call made while the command runs would otherwise drop the new flags.
        commandResult = runs && runCommand && runCommand(command) ? gestureOutcome(command) : GestureNothing;
        if (commandResult == GestureRanCommand && gestureNavigates(command))
            SetOverlayState(OverlayShapeAndMarker);
        else if (commandResult == GestureRanHistory)
            SetOverlayState(OverlayShapeAndLabel);
        else
            SetOverlayState(OverlayShape);
        // A clean stroke that ran nothing would otherwise leave no trace of
        // having been read at all: say so briefly (not on a right release,
        // which clears the overlay).
        if (commandResult == GestureNothing && !rightButton)
            noMatchMessage = result.type == COR_TYPE_UNSUPPORTED || result.type == COR_TYPE_NONE
                                 ? message::StrokeNotRecognised
                                 : message::StrokeHasNoCommand;
    } else if (result.error == COR_ERROR_TOO_FEW) {
        // Two samples or fewer are taken as a mere click and clear the overlay; three or more show
        // the message. With track drawing off neither happens.
        if (drawTracks())
            SetOverlayState(result.sampleCount < 3 ? OverlayCleared : OverlayMessage);
    } else {
        showPoints = drawTracks() ? 1 : 0;
        showCurve = 0;
        showMessage = 1;
        showMarker = showLabel = 0;
        commandResult = GestureNotRecognised;
    }
    // Cleared together and last: until then ClearFlags treats the stroke as still running.
    tracking = 0;
    strokeWindow_ = nullptr;
    return stopped;
}

// Sets flags only; nothing is visible until the window is next painted. Release must set
// commandResult first, since the shape states read it.
void CChiefRQ::SetOverlayState(int state)
{
    const int draw = drawTracks() ? 1 : 0;
    switch (state) {
    case OverlayCleared:
        tracking = showPoints = showCurve = showMessage = showMarker = showLabel = 0;
        break;
    case OverlayTracking:
        tracking = 1;
        showPoints = draw;
        showCurve = showMessage = showMarker = showLabel = 0;
        commandResult = 0;
        noMatchMessage = 0;
        break;
    case OverlayStopped:
        tracking = 0;
        break;
    case OverlayShape:
    case OverlayShapeAndMarker:
        // A panel command or a stroke that ran nothing clears the trace here.
        if (draw == 1 && commandResult == GestureRanCommand) {
            showPoints = showCurve = 1;
            showMessage = showMarker = showLabel = 0;
        } else {
            showPoints = showCurve = showMessage = showMarker = showLabel = 0;
        }
        // Set outside the test above, so the end marker can appear even with track drawing off.
        if (state == OverlayShapeAndMarker)
            showMarker = 1;
        break;
    case OverlayMessage:
        showPoints = draw;
        showCurve = 0;
        showMessage = 1;
        showMarker = showLabel = 0;
        commandResult = GestureNotRecognised;
        break;
    case OverlayShapeAndLabel:
        showPoints = showCurve = 1;
        showMessage = showMarker = 0;
        showLabel = 1;
        break;
    default:
        tracking = showPoints = showCurve = showMessage = showMarker = showLabel = 0;
        commandResult = 0;
        break;
    }
}

void CChiefRQ::ClearFlags()
{
    // While a stroke runs, tracking must survive: without it the filter would ignore the release
    // and Release would never stop the sampling.
    if (strokeWindow_ == nullptr)
        tracking = 0;
    showPoints = showCurve = showMessage = showMarker = showLabel = 0;
    noMatchMessage = 0;
}

void CChiefRQ::showNoMatch(QWidget* window)
{
    QTimer* timer = noMatchTimer(window);
    if (timer == nullptr) {
        timer = new QTimer(window);
        timer->setObjectName(NoMatchTimerName);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, window] {
            // A new press may have cleared the note already; then there is nothing to repaint.
            if (noMatchMessage == 0)
                return;
            noMatchMessage = 0;
            window->update();
        });
    }
    // Starting a timer that is already running begins the full period anew, so a second note is
    // not cut short.
    timer->start(NoMatchPeriodMs);
}

QTimer* CChiefRQ::noMatchTimer(QWidget* window) const
{
    return window != nullptr ? window->findChild<QTimer*>(NoMatchTimerName, Qt::FindDirectChildrenOnly)
                             : nullptr;
}

void CChiefRQ::startWipe(QWidget* window)
{
    QTimer* timer = wipeTimer(window);
    if (timer == nullptr) {
        timer = new QTimer(window);
        timer->setObjectName(WipeTimerName);
        connect(timer, &QTimer::timeout, this, [this, timer, window] {
            // This timer repeats by default, so it is stopped by hand after its one wipe. It is a
            // child of window and dies with it, which keeps the captured pointer valid.
            timer->stop();
            ClearFlags();
            window->update();
        });
    }
    timer->start(WipePeriodMs);
}

QTimer* CChiefRQ::wipeTimer(QWidget* window) const
{
    return window != nullptr ? window->findChild<QTimer*>(WipeTimerName, Qt::FindDirectChildrenOnly)
                             : nullptr;
}

int CChiefRQ::messageFor(int error)
{
    switch (error) {
    case 0:
        return 0;
    case COR_ERROR_NO_SHAPE:
        return message::StrokeNoResult;
    case COR_ERROR_TIMER:
        return message::StrokeLost;
    case COR_ERROR_BUFFER_FULL:
        return message::StrokeTooLong;
    case COR_ERROR_TIMEOUT:
        return message::StrokeTooSlow;
    case COR_ERROR_TOO_FEW:
        return message::StrokeTooFewPoints;
    case COR_ERROR_TURN:
        return message::StrokeNotFitted;
    case COR_ERROR_ENDS:
        return message::StrokeShapeUnknown;
    case COR_ERROR_RESIDUAL:
        return message::StrokeNotMeasured;
    case COR_SAMPLING:
        return message::StrokeHasNoCommand;
    default:
        // Codes not listed get the general text, so an unknown error still shows something.
        return message::StrokeNotRecognised;
    }
}

void CChiefRQ::PaintOverlay(QPainter& painter, const QFont& labelFont, const QFont& messageFont) const
{
    const auto& lib = cor();
    if (lib.corGetResult == nullptr)
        return;
    CorResult result{};
    // Result and samples are fetched afresh at each paint, so a repaint during a stroke shows the
    // points sampled so far. Later parts cover earlier ones: shape, points, marker, label,
    // message.
    lib.corGetResult(&result);
    const QList<Sample> track = samples(lib);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (showCurve && (commandResult == GestureRanCommand || commandResult == GestureRanHistory))
        paintShape(painter, result, track);
    if (showPoints && !track.isEmpty())
        paintSamples(painter, track, settings_.gesture.RQ_PointSize);

    // The default markerImage of 2 draws nothing. The size check covers a strip with too few
    // icons.
    if (showMarker && (markerImage == 0 || markerImage == 1) && !track.isEmpty() &&
        markerImage < markerIcons.size())
        painter.drawPixmap(besideEnd(track), markerIcons[markerImage]);

    if (showLabel && !track.isEmpty()) {
        const QPoint at = besideEnd(track);
        if (labelIcons.size() > 2)
            painter.drawPixmap(at, labelIcons[2]);
        // Without a context callback the label shows 0 and no history mark.
        const GestureContext where = context ? context() : GestureContext{};
        painter.setFont(labelFont);
        painter.setPen(Qt::black);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(QRect(at.x() + 2, at.y() + 12, 200, 40), Qt::AlignLeft | Qt::AlignTop,
                         QString::asprintf("%d", where.pictureNumber));
        if (where.historyMark >= 0 && where.historyMark < labelIcons.size())
            painter.drawPixmap(at + QPoint(0, 25), labelIcons[where.historyMark]);
    }

    if ((showMessage || noMatchMessage != 0) && !track.isEmpty()) {
        // An error's own text goes before the note. An id of 0 draws no box.
        const int id = result.error != 0 ? messageFor(result.error) : noMatchMessage;
        if (id != 0) {
            const QString text = resources_.string(id);
            const QPoint first = track.first().point;
            const QFontMetrics metrics(messageFont);
            // The height of 0 is only a start value: the text is wrapped at 120 pixels and the
            // returned rectangle has the height it needs. A long word can make it wider than 120,
            // hence the maximum below.
            const QRect laid = metrics.boundingRect(QRect(first.x() + 40, first.y() + 20, 120, 0),
                                                    Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
            QRect area(first.x() + 40, first.y() + 20, std::max(120, laid.width()), laid.height());
            // With a view 400 wide and a stroke starting at x 330, the text would span 370 to 490,
            // so it moves to start at 280.
            if (area.x() + area.width() > viewWidth)
                area.moveLeft(viewWidth - area.width());
            if (area.y() + area.height() > viewHeight)
                area.moveTop(viewHeight - area.height());
            // The 20 pixels on the left make room for the icon.
            const QRect box = area.adjusted(-20, -2, 4, 4);
            painter.setPen(QColor(0xD3, 0xD3, 0xD3));
            painter.setBrush(Qt::black);
            // A one-pixel pen draws one pixel beyond the rectangle's width and height, so one is
            // taken off each.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            if (!messageIcons.isEmpty())
                painter.drawPixmap(box.topLeft() + QPoint(2, 2), messageIcons.first());
            painter.setFont(messageFont);
            painter.setPen(QColor(255, 250, 250));
            painter.setBackgroundMode(Qt::TransparentMode);
            painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    painter.restore();
}

} // namespace pelora::viewer
