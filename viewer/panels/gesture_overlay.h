// CChiefRQ: the viewer's side of the stroke library. It starts and stops
// sampling on the button messages of the two views, hands a recognised shape
// to the gesture command, and paints the overlay: the sampled points, the
// fitted shape, the end-of-list marker, the picture-number label or the
// error box.
//
// One object serves both views of a child frame. The views keep their own
// mouse handlers; the overlay watches their button and move events through an
// event filter (attachView), so it knows which window a press belongs to and
// sees every release before the view repaints.
#pragma once

#include "corvel_binder.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;
class QTimer;
class QWidget;

namespace pelora::viewer {

class CChildFrame;
class CMainFrame;
class CResourceLibrary;
struct SettingsRecord;

// View kinds as the gesture command receives them.
enum GestureView : int { GestureSidePanel = 1, GestureImageView = 2 };

// Command outcomes of a stroke.
enum GestureOutcome : int {
    GestureNothing = 0,
    GestureRanCommand = 1000, // navigation, zoom or rotation
    GestureRanPanel = 1002,
    GestureRanHistory = 1003,
    GestureNotRecognised = -1000,
};

// Overlay display states set after a stroke.
enum OverlayState : int {
    OverlayCleared = 1021,
    OverlayTracking = 1022,
    OverlayStopped = 1023,
    OverlayShape = 1024,
    OverlayMessage = 1025,
    OverlayShapeAndMarker = 1026,
    OverlayShapeAndLabel = 1027,
};

class CChiefRQ : public CCorvel, public QObject {
public:
    static constexpr int WipeTimerId = 5000;
    static constexpr int WipePeriodMs = 5000;
    // How long the note on a stroke that ran nothing stays.
    static constexpr int NoMatchPeriodMs = 1500;

    // Binds the stroke library from the folder the application bound it
    // from, so both binders hold the one copy of its process-wide state.
    // Icons come from bitmaps 224 (messages), 225 (markers), 226 (labels).
    // mainFrame: the frame whose list, history and bars the strokes steer.
    CChiefRQ(const CCorvel& bound, SettingsRecord& settings, const CResourceLibrary& resources,
             std::function<CMainFrame*()> mainFrame);
    ~CChiefRQ() override;

    int32_t tracking = 0;
    int32_t showPoints = 0;
    int32_t showCurve = 0;
    int32_t showMessage = 0;
    int32_t showMarker = 0;
    int32_t showLabel = 0;
    int32_t viewHeight = 0;
    int32_t viewWidth = 0;
    int32_t commandResult = 0;
    // The string of the brief note on a stroke read cleanly that ran no
    // command (3716 no shape, 3717 a shape without a command); 0 otherwise.
    int32_t noMatchMessage = 0;
    // Where the picture shown stands: 0 the last, 1 the first, 2 any other.
    int32_t markerImage = 2;
    QList<QPixmap> messageIcons;
    QList<QPixmap> markerIcons;
    QList<QPixmap> labelIcons;

    // Watches window (the widget the view paints on) for strokes; frame is
    // handed to the gesture command on a left-button release.
    void attachView(QWidget* window, int viewKind, CChildFrame* frame);

    // Left button down at point: 0 when a stroke started, 1 otherwise. The
    // point must lie strictly inside area (client pixels of window).
    int Press(QWidget* window, const QPoint& point, const QRect& area, const QSize& client);
    // Ends the stroke; frame is null (and keys 0) for a right-button release.
    // Returns corStop's value.
    int Release(QWidget* window, CChildFrame* frame, int keyFlags, int viewKind);
    void SetOverlayState(int state);
    // The six flags to 0, except that a stroke still being sampled keeps its
    // tracking flag (only its release may end it).
    void ClearFlags();
    void PaintOverlay(QPainter& painter, const QFont& labelFont, const QFont& messageFont) const;

    // The string shown for a stroke error; 0 when nothing is shown.
    static int messageFor(int error);

    // The wipe timer of a view, while one runs (tests fire it by hand).
    QTimer* wipeTimer(QWidget* window) const;
    // The timer that takes the no-match note away again.
    QTimer* noMatchTimer(QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct View {
        QWidget* window = nullptr;
        int kind = 0;
        CChildFrame* frame = nullptr;
    };
    const View* viewOf(QObject* object) const;
    void startWipe(QWidget* window);
    void showNoMatch(QWidget* window);
    void confine();
    bool drawTracks() const;

    SettingsRecord& settings_;
    const CResourceLibrary& resources_;
    std::function<CMainFrame*()> mainFrame_;
    QList<View> views_;
    QRect confinement_; // screen pixels, right and bottom inclusive
    QWidget* strokeWindow_ = nullptr;

protected:
    // The window of the press being delivered (set by the event filter just
    // before the view's own handler runs).
    QWidget* pressWindow_ = nullptr;
};

} // namespace pelora::viewer
