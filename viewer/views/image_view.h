// CSplitView2: the image view, the right pane of the child frame. It shows
// the picture fitted or at a fixed zoom, turned in quarter turns, scrollable
// when larger than the window. It never scales pixels itself: each rebuild
// has the picture library copy only the visible span, scaled and turned, into
// a small display image, with gamma and the slide-show saturation applied.
#pragma once

#include "display_colours.h"
#include "split_view.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelora::viewer {

class AnimationClock;
class AnimationPlayer;
struct SettingsRecord;

class CSplitView2 : public QAbstractScrollArea {
public:
    static constexpr int WipeTimerId = 5000;

    // layout: the child frame's current layout (nothing is drawn in 1).
    CSplitView2(CSplitView& shared, const SettingsRecord& settings, std::function<int()> layout,
                QWidget* parent = nullptr);
    ~CSplitView2() override;

    bool Initialized = false;
    int32_t WipeTimer = 0;
    bool Redraw = true;
    // False while a stroke is sampled over the view.
    bool DrawPicture = true;
    // Where a stroke may run when the left button goes down (viewport
    // pixels), or nothing during a slide show; then whether one started.
    std::optional<QRect> strokeArea() const;
    void strokeStarted(bool started) { DrawPicture = !started; }
    int32_t SlideShowMode = 0;
    int32_t ClientWidth = 0, ClientHeight = 0;
    int32_t ZoomPercent = 10000;
    const PictureRecord* Picture = nullptr;
    DisplayState display;

    // A new picture (or the same record holding the next one): an animation
    // playing stops, and the new picture plays when it is animated.
    void setPicture(const PictureRecord* picture);
    // Holds an animation on its frame while a slide show steps.
    void pauseAnimation(bool paused);
    AnimationPlayer& animation() { return *animation_; }
    // Replaces the animation's clock (tests drive the frames themselves).
    void setAnimationClock(std::unique_ptr<AnimationClock> clock);
    void setRotation(int rotation) { display.Rotation = rotation; }
    int rotation() const { return display.Rotation; }
    void Relayout();
    float DisplayedZoom() const;
    // Arrow-key scrolling by a tenth of the scroll limit.
    void scrollByKey(int key);
    // The overlay's wipe timer ran out.
    void wipeTracks();
    // Called by the gesture overlay when a stroke ran a command and the
    // tracks are to be wiped after five seconds.
    void startWipeTimer();
    // Stops the slide show on a right click while one runs (the main frame's).
    std::function<void()> stopSlideShow;
    // Ctrl+Tab: the toolboxes take the focus in turn.
    std::function<void()> focusToolboxes;
    // Runs a picture-window command (Ctrl+wheel: the zoom steps).
    std::function<void(int command)> runCommand;

    // A double click on the picture (the main frame's full-screen toggle).
    std::function<void()> toggleFullScreen;
    // In full screen the cursor hides after two seconds still over the
    // picture and comes back on the next move.
    static constexpr int CursorIdleMs = 2000;
    void setCursorHiding(bool on);
    void hideIdleCursor();
    bool cursorHidden() const { return cursorHidden_; }
    QTimer& cursorTimer() { return cursorTimer_; }

    // The point at the middle of the view as a share of the whole display
    // (0.5 along an axis that does not scroll), and scrolling it back there.
    QPointF viewCentreShare() const;
    void showCentreShare(QPointF share);

    bool hasScrollBar(Qt::Orientation orientation) const;
    // Whether the arrow key scrolls the picture here rather than going to the
    // stepping commands: the picture is larger than the view along its axis.
    bool scrollsWithKey(int key) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildDisplay();
    void DrawPictureArea(QPainter& painter);
    void destroyDisplayImage();
    void setScrollSizes(int width, int height);
    // The client on the magnified grid (the client itself at k = 1).
    QSize magnifiedClient() const;
    // Runs a zoom and scrolls so that the picture point at `at` stays there.
    void zoomAround(QPointF at, const std::function<void()>& zoom);

    CSplitView& shared_;
    const SettingsRecord& settings_;
    std::function<int()> layout_;
    int timerHandle_ = 0;
    // The part of the display image the picture copy wrote (image pixels).
    QRect pictureArea_;
    // Wheel turns with Ctrl held, until they add up to one notch.
    int zoomWheel_ = 0;
    DisplayColours colours_;
    std::unique_ptr<AnimationPlayer> animation_;
    // How many times the display copy is enlarged when drawn (past the
    // copy's largest scale).
    int magnify_ = 1;
    bool cursorHiding_ = false;
    bool cursorHidden_ = false;
    QTimer cursorTimer_;
    void showCursor();
};

} // namespace pelora::viewer
