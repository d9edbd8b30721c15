// CChildFrame: the one picture window inside the main frame. It holds the
// picture shown, split into the side panel (left) and the image view
// (right), loads each picture through the picture library (very large ones
// reduced at load time), and runs the zoom, rotation, layout, clipboard and
// metadata-export commands.
#pragma once

#include "decode_ahead.h"
#include "gesture_overlay.h"
#include "image_manager.h"
#include "picture_record.h"
#include "picture_source.h"
#include "services.h"
#include "split_view.h"
#include "work_area.h"

#include <QWidget>

#include <functional>
#include <memory>

class QSplitter;

namespace pelora::viewer {

class CMainFrame;
class CSplitView1;
class CSplitView2;

class CChildFrame : public QWidget {
public:
    // main: the frame the picture window serves (its list, history and the
    // start picture); layout: the main frame's Pane copy.
    CChildFrame(ViewerServices& services, CMainFrame* main, const QFont& menuFont, int layout,
                QWidget* parent = nullptr);
    ~CChildFrame() override;

    bool Created = false;
    PictureRecord picture;
    int32_t SlideShowMode = 0;
    int32_t ClientWidth = 0, ClientHeight = 0;
    int32_t Layout = 0;
    int32_t StatusBarHeight = 0;
    WorkArea workArea;

    CSplitView& splitView() { return shared_; }
    // The stroke overlay over both views.
    CChiefRQ& strokeOverlay() { return *overlay_; }
    CSplitView1* sidePanel() const { return side_; }
    CSplitView2* imageView() const { return image_; }
    // The neighbours prepared ahead; the display benchmark empties it to time
    // a step the cache does not serve.
    CDecodeAhead& decodeAhead() { return *ahead_; }
    CPictureSource& pictureSource() { return *source_; }

    int ShowPicture(CImageManager& list, ImageNode* node, bool reload);
    int LoadPicture(int zoomPercent);
    int ReducePicture(int zoomPercent, LumHandle* loaded, int width, int height, int depth);
    void SetZoom(int percent);
    int ZoomStep(int direction) const;
    void Rotate(int command);
    void ApplyLayout();
    // The side panel asks for another layout (its splitter bar was dragged):
    // the view that keeps the picture takes the focus, then both are laid out.
    void ChangeLayout(int layout);
    // Full screen may leave the picture alone without changing the layout.
    void setSidePanelHidden(bool hidden);
    void setSlideShowMode(int mode);
    // The keys go to the image view, or to the side panel when it is alone.
    void focusActivePane();
    // Both views rebuild their display copies at the next paint.
    void redrawViews();

    // The child frame's commands (copy, exports, zoom, rotation, layouts).
    bool handles(int command) const;
    bool enabled(int command, bool* checked = nullptr) const;
    bool runCommand(int command);
    // A stroke's command: zoom and rotation here, the rest by the main
    // frame; true when it ran.
    bool runGestureCommand(int command);

    // Status panes 1 and 2: the text and icon index each shows now; changed
    // tells whether the icon differs from the one last given.
    struct Pane {
        QString text;
        int icon = 0;
        bool iconChanged = false;
        int width = 0;
    };
    Pane rotationPane();
    Pane zoomPane();
    float paneZoom() const;

    // The main frame's hooks: its layout copy, and the status panes after a
    // change of picture, zoom or rotation.
    std::function<void(int layout)> setPane;
    std::function<void()> statusChanged;
    // Re-places the toolboxes after a resize.
    std::function<void()> placeToolboxes;
    // Ctrl+Tab in either view: the focus goes to each toolbox in turn.
    std::function<void()> focusToolboxes;
    // A right click on the picture window while a slide show runs.
    std::function<void()> stopSlideShow;

    static void resetRememberedReduction();
    static int rememberedReduction();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyToClipboard();
    void exportMetadata(int command);
    void clearPicture(bool keepPath);
    // Takes over the outcome's picture, or marks the picture unloadable.
    int holdPicture(const LoadOutcome& outcome);
    // The record takes over prepared.image (the old image is destroyed).
    void adoptPicture(const PreparedPicture& prepared);

    ViewerServices& services_;
    CMainFrame* main_;
    CSplitView shared_;
    std::unique_ptr<CChiefRQ> overlay_;
    QSplitter* splitter_ = nullptr;
    CSplitView1* side_ = nullptr;
    CSplitView2* image_ = nullptr;
    ImageNode* shownNode_ = nullptr;
    int lastRotationIcon_ = -1;
    int lastZoomIcon_ = -1;
    // Decode ahead: the neighbours of the picture shown, prepared on a worker
    // for the geometry below, taken by LoadPicture instead of a decode.
    PreloadGeometry preloadGeometry(int zoomPercent) const
    {
        return {zoomPercent, workArea.right, workArea.bottom, ClientWidth, ClientHeight, uprightPictures()};
    }
    // Whether pictures are turned upright as their Exif orientation says.
    bool uprightPictures() const;
    // Every load of a picture: the cache below, the start decode, the file.
    // The cache's worker decodes through it, so it is made first and goes
    // last.
    std::unique_ptr<CPictureSource> source_;
    std::unique_ptr<CDecodeAhead> ahead_;
    // Starts the planned decode ahead once the window has painted the step.
    std::unique_ptr<QObject> aheadStarter_;
    bool aheadStartPosted_ = false;
    void startDecodeAheadAfterPaint();
    // Writes the status panes once the current turn of the event loop is over.
    void refreshStatusSoon();
    bool statusRefreshPosted_ = false;
};

} // namespace pelora::viewer
