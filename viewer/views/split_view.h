// CSplitView: one per child frame, shared by both panes. It holds the
// drawing resources both views use (label and message fonts, the state and
// slide-show badges) and the picture-building operations: fitting a picture
// into an area and building a display copy with gamma and saturation.
//
// The stroke overlay is attached to it: the overlay entry points below (clear,
// press, paint, end marker) hand a view's stroke input and track drawing to
// it, and do nothing while none is attached.
#pragma once

#include "picture_record.h"
#include "stroke_overlay.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QSize>

class QPainter;
class QPoint;
class QRect;
class QWidget;

namespace pelora::viewer {

class CLumora;
class DisplayColours;
class CResourceLibrary;
class CTessel;

// Display state of one view: the whole picture after zoom and rotation.
struct DisplayState {
    float Zoom = 0.0f;
    int32_t Rotation = 0; // 0, +-90, +-180, +-270
    int32_t DisplayHeight = 0, DisplayWidth = 0;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    LumHandle* Image = nullptr;
};

class CSplitView {
public:
    // Seeds the utility library's generator, as the random slide show and
    // the random saturation draw from it.
    CSplitView(const CTessel& tessel, const CLumora& lumora, const CResourceLibrary& resources,
               const QFont& menuFont);
    ~CSplitView();
    CSplitView(const CSplitView&) = delete;
    CSplitView& operator=(const CSplitView&) = delete;

    const CTessel& tessel() const { return tessel_; }
    const CLumora& lumora() const { return lumora_; }
    const QFont& labelFont() const { return labelFont_; }
    const QFont& messageFont() const { return messageFont_; }

    // Measures the picture at the zoom (fixed per cent or fit into the
    // available area) into state; nothing when an available side is below 1.
    void Fit(const PictureRecord& picture, DisplayState& state, int zoomPercent, int availableWidth,
             int availableHeight) const;
    // A new width x height image with the transform's part of source copied
    // in, its colours matched to the screen (when colours is given), gamma
    // (x 10; 10 is none) and saturation applied; null when there is nothing
    // to build or the copy fails.
    LumHandle* BuildDisplayImage(QWidget* window, int gamma, int saturation, int width, int height,
                                 LumTransform transform, LumHandle* source,
                                 const DisplayColours* colours = nullptr) const;

    void drawStateBadge(QPainter& painter, int x, int y) const;
    // The slide-show badge of the mode, drawn at (x - 10, 8).
    void drawSlideShowBadge(QPainter& painter, int mode, int x) const;

    // Stroke overlay entry points; overlay is the picture window's (it
    // outlives the views).
    void attachOverlay(StrokeOverlay* overlay) { overlay_ = overlay; }
    void clearOverlay();
    void paintOverlay(QPainter& painter) const;
    // 0 the last picture, 1 the first, 2 any other.
    void setEndMarker(int marker);

private:
    const CTessel& tessel_;
    const CLumora& lumora_;
    QFont labelFont_;
    QFont messageFont_;
    QList<QPixmap> stateBadges_;
    QList<QPixmap> slideShowBadges_;
    StrokeOverlay* overlay_ = nullptr;
};

} // namespace pelora::viewer
