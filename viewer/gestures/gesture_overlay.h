// CChiefRQ: the viewer's side of the stroke library. It starts and stops
// sampling on the button messages of the two views, looks a recognised shape
// up in the gesture table and has the frame run the command found, and paints
// the overlay: the sampled points, the fitted shape, the end-of-list marker,
// the picture-number label or the error box.
//
// One object serves both views of a child frame. It watches their button and
// move events through an event filter (attachView): a left press starts a
// stroke where the view says one may run, and the overlay sees every release
// before the view's own handler repaints. A stroke thus passes the overlay
// once, on its way to the frame's command path.
#pragma once

#include "corvel_binder.h"
#include "gesture_table.h"
#include "stroke_overlay.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QPainter;
class QTimer;
class QWidget;

namespace pelora::viewer {

class CResourceLibrary;
struct SettingsRecord;

// What the picture-number label shows, as the frame tells it.
struct GestureContext {
    int pictureNumber = 0; // 1-based; 0 for an empty list
    int historyMark = -1;  // 0 at the history's start, 1 at its end, -1 elsewhere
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

class CChiefRQ : public CCorvel, public QObject, public StrokeOverlay {
public:
    static constexpr int WipeTimerId = 5000;
    static constexpr int WipePeriodMs = 5000;
    // How long the note on a stroke that ran nothing stays.
    static constexpr int NoMatchPeriodMs = 1500;

    // Binds the stroke library from the folder the application bound it
    // from, so both binders hold the one copy of its process-wide state.
    // Icons come from bitmaps 224 (messages), 225 (markers), 226 (labels).
    CChiefRQ(const CCorvel& bound, SettingsRecord& settings, const CResourceLibrary& resources);
    ~CChiefRQ() override;

    bool tracking = false;
    bool showPoints = false;
    bool showCurve = false;
    bool showMessage = false;
    bool showMarker = false;
    bool showLabel = false;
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

    // Runs the command a stroke chose through the frame's command path; true
    // when it ran. Unset: no stroke runs anything.
    std::function<bool(int command)> runCommand;
    // The list position and history ends the picture-number label shows.
    std::function<GestureContext()> context;

    // What a view tells the overlay when the left button goes down on it:
    // where a stroke may run (client pixels of its window), or nothing while
    // none may start; then whether one started.
    struct StrokeView {
        std::function<std::optional<QRect>()> area;
        std::function<void(bool started)> started;
    };
    // Watches window (the widget the view paints on) for strokes.
    void attachView(QWidget* window, int viewKind, StrokeView stroke = {});

    // The views' side (StrokeOverlay).
    void clearOverlay() override { ClearFlags(); }
    void paintOverlay(QPainter& painter, const QFont& labelFont, const QFont& messageFont) const override
    {
        PaintOverlay(painter, labelFont, messageFont);
    }
    void setEndMarker(int marker) override { markerImage = marker; }

    // Left button down at point: 0 when a stroke started, 1 otherwise. The
    // point must lie strictly inside area (client pixels of window).
    int Press(QWidget* window, const QPoint& point, const QRect& area, const QSize& client);
    // Ends the stroke; a right-button release comes with keys 0 and
    // rightButton set. Returns corStop's value.
    int Release(QWidget* window, int keyFlags, int viewKind, bool rightButton = false);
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
        StrokeView stroke;
    };
    const View* viewOf(QObject* object) const;
    void startWipe(QWidget* window);
    void showNoMatch(QWidget* window);
    void confine();
    bool drawTracks() const;

    SettingsRecord& settings_;
    const CResourceLibrary& resources_;
    QList<View> views_;
    QRect confinement_; // screen pixels, right and bottom inclusive
    QWidget* strokeWindow_ = nullptr;
};

} // namespace pelora::viewer
