// The three toolboxes: small modeless tool windows over the main frame,
// drawn on black. A jumps through the folder with a slider, B shows the
// visiting history as a strip of thumbnails, C starts the slide shows.
#pragma once

#include "preloader.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace pelora::viewer {

class CImageManager;
class CLumora;
class CResourceLibrary;
class CReverseBuffer;
class CTessel;
struct ImageNode;

// What the toolboxes need of the main frame.
struct ToolboxHost {
    CImageManager* images = nullptr;
    CReverseBuffer* history = nullptr;
    // The picture source's take (B's tiles); window 0.
    std::function<LoadOutcome(const QString& path, const PreloadGeometry& geometry)> takePicture;
    // Whether pictures are shown upright by their Exif orientation (unset:
    // as stored); B's tiles show them as the window does.
    std::function<bool()> uprightPictures;
    std::function<int(ImageNode*)> showNode; // ShowNode without reload
    std::function<void(int)> stepHistory;    // StepHistory
    std::function<void(int)> runCommand;     // a main-frame command
    std::function<void()> focusMainFrame;
};

// Placement of a toolbox in main-frame client coordinates. A and B sit at the
// right edge, centred on the child frame's vertical middle; C is centred on
// centreX below the bars (barsBottom). Negative values become 0.
QPoint placeToolboxAB(int mainClientWidth, int childMiddleY, QSize toolbox);
QPoint placeToolboxC(int centreX, int barsBottom, QSize toolbox);
// The page size of toolbox A's slider for a picture count.
int toolboxPageSize(int count);

// Common behaviour: a tool window built from its template, moved off-screen
// and shown at start (the main frame then places it), black behind every
// control, focused when activated, never closed by Enter.
class CToolbox : public QDialog {
public:
    CToolbox(const CResourceLibrary& resources, int templateId, QWidget* parent);

    // Close: the dialog's cancel step; the window is then destroyed.
    void CloseToolbox();
    // Closed and waiting for its destruction: it no longer counts as open,
    // and opening the toolbox again makes a new window.
    bool closing() const { return closing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showAtStart();
    const CResourceLibrary& resources_;
    bool closing_ = false;

private:
    QPointer<QWidget> lastControl_;
};

class CDlgToolboxA : public CToolbox {
public:
    CDlgToolboxA(const CResourceLibrary& resources, ToolboxHost host, int32_t count, int32_t position,
                 QWidget* parent);

    // A new picture count from the main frame.
    void Refresh(int32_t count);
    // The main frame shows picture position (1-based).
    void UpdatePosition(int32_t position);
    // End of a slider movement: jump to where the slider stands.
    void EndScroll();

    int32_t Count = 0;
    int32_t Position = 1;
    QSlider* slider() const { return slider_; }
    QLabel* positionText() const { return position_; }
    QLabel* countText() const { return count_; }

private:
    ToolboxHost host_;
    QSlider* slider_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* count_ = nullptr;
};

class CDlgToolboxB : public CToolbox {
public:
    static constexpr int TileSize = 70;
    static constexpr int MaxItems = 20;

    // currentIndex is the image index of the picture shown; the strip is
    // filled at once.
    CDlgToolboxB(const CResourceLibrary& resources, ToolboxHost host, const CTessel& tessel,
                 const CLumora& lumora, const QFont& menuFont, int32_t currentIndex, QWidget* parent);

    // Double click or Enter in the strip: step through the history to the
    // chosen picture.
    void Jump();
    // Fills the strip again from the history (a new folder was opened).
    void Refresh(int32_t currentIndex);

    int32_t CurrentIndex = 0;
    int CurrentItem = 0;
    int ChosenItem = 0;
    QListWidget* strip() const { return list_; }
    const QList<QImage>& tiles() const { return tiles_; }
    const QList<int32_t>& indices() const { return indices_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    QImage makeTile(const ImageNode* node) const;
    QImage badgeTile(const ImageNode* node) const;
    ToolboxHost host_;
    const CTessel& tessel_;
    const CLumora& lumora_;
    QFont font_;
    QListWidget* list_ = nullptr;
    QList<QPixmap> badges_;
    QList<QImage> tiles_;
    QList<int32_t> indices_;
};

class CDlgToolboxC : public CToolbox {
public:
    static constexpr int FirstButton = 2617;
    // enabled: backward, forward, then the four random slide shows.
    CDlgToolboxC(const CResourceLibrary& resources, ToolboxHost host, std::array<bool, 6> enabled,
                 QWidget* parent);

    // New enabled flags, in the constructor's order (a new folder was opened).
    void Refresh(std::array<bool, 6> enabled);
    QPushButton* button(int i) const { return buttons_[static_cast<size_t>(i)]; }
    // The main-frame command of button i (0 to 5).
    static int commandOf(int i);

private:
    void Clicked(int i);
    ToolboxHost host_;
    std::array<QPushButton*, 6> buttons_{};
};

} // namespace pelora::viewer
