// CSplitView1: the side panel, the left pane of the child frame. It shows the
// file information of the picture, its metadata as a list grouped by
// directory and, when the panel has the whole width (layout 1), the picture
// itself with a histogram of one selectable channel. Dragging the splitter
// bar far enough switches the layout.
#pragma once

#include "display_colours.h"
#include "exif_manager.h"
#include "split_view.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelora::viewer {

// A tool tip that shows text as written (the tip reads text that looks like
// markup as markup).
QString plainToolTip(const QString& text);

struct ViewerServices;

class CSplitView1 : public QWidget {
public:
    static constexpr int FormId = 260;

    // frame: the picture window the panel sits in, whose width decides where
    // a dragged splitter bar snaps. frameLayout reads the window's layout;
    // layoutChangeRequested asks the window for another one when the bar
    // was dragged far enough (the window applies it; the panel only reports).
    CSplitView1(CSplitView& shared, ViewerServices& services, const QWidget& frame,
                std::function<int()> frameLayout, std::function<void(int layout)> layoutChangeRequested,
                QWidget* parent = nullptr);
    ~CSplitView1() override;

    bool Initialized = false;
    int32_t WipeTimer = 0;
    bool Redraw = true;
    // False while a stroke is sampled over the view.
    bool DrawPicture = true;
    // Where a stroke may run when the left button goes down (the picture
    // area), or nothing during a slide show; then whether one started.
    std::optional<QRect> strokeArea() const;
    void strokeStarted(bool started) { DrawPicture = !started; }
    const PictureRecord* Picture = nullptr;
    DisplayState display;
    int32_t AvailableWidth = 0, AvailableHeight = 0;
    int32_t SlideShowMode = 0;
    int32_t ClientWidth = 0, ClientHeight = 0;
    int32_t Channel = 2;
    int Columns[4] = {};
    int32_t FrameWidth = 0;
    int32_t ZoomPercent = 10000;

    CExifManager& exifManager() { return exif_; }
    const CExifManager& exifManager() const { return exif_; }
    QTreeWidget* metadataList() const { return list_; }
    QString controlText(int id) const;

    void ShowPictureInfo(const PictureRecord* picture, int rotation);
    // The histogram of the picture shown, scaled to the panel. Only layout 1
    // draws it, so in the other layouts it is counted when first asked for
    // (the switch to layout 1 paints it) rather than at every step.
    const LumHistogram& histogram();
    // Counts a histogram still owed now, while the picture it belongs to is
    // held: the frame calls it before it replaces that picture with another
    // reduction of the same file.
    void countHistogramNow();
    void SetRotation(int rotation);
    void FillFileInfo(const QString& path, int width, int height, int depth);
    void selectChannel(int channel);
    // The frame's width and the four column positions (15, 40, 60, 85 per
    // cent of it).
    void setFrameColumns(int frameWidth);
    // Ctrl+Tab in the panel, its list or its radio buttons: the toolboxes
    // take the focus in turn.
    std::function<void()> focusToolboxes;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void listMetadata();
    void addEntry(int index, uint32_t directory, const QString& name, const QString& value);
    void emptyList();
    void updatePictureArea();
    void paintHistogram(QPainter& painter);
    // Counts image on a thread of its own while fill() runs here.
    void keepHistogram(const LumHistogram& counted, int32_t result);
    void countHistogramBeside(LumHandle* image, const std::function<void()>& fill);
    void destroyDisplayImage();
    QLabel* label(int id) const;
    // Lays the file-fact labels out by their font's line height.
    void stackFileFacts();
    int layout() const;

    CSplitView& shared_;
    ViewerServices& services_;
    const QWidget& frame_;
    std::function<int()> frameLayout_;
    std::function<void(int layout)> layoutChangeRequested_;
    CExifManager exif_;
    // The panel's picture shows the colours the image view shows.
    DisplayColours colours_;
    std::unique_ptr<QWidget> form_;
    QTreeWidget* list_ = nullptr;
    QList<QPixmap> listIcons_;
    QList<QPixmap> strips_;
    uint32_t lastDirectory_ = 0;
    // The row of an empty list, while the list shows it (only compared).
    const QTreeWidgetItem* emptyRow_ = nullptr;
    LumHistogram histogram_{};
    // The picture whose histogram is owed (null: histogram_ is up to date).
    LumHandle* uncounted_ = nullptr;
};

} // namespace pelora::viewer
