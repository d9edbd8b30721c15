/*
 * Creates, places, refreshes and closes the three toolbox windows of the main frame. Opening one
 * fills a ToolboxHost with pointers to the frame's image list and history and with callbacks, so
 * what the user does in a toolbox comes back through CMainFrame. Lookups by number go through
 * window(), which treats a closing box as absent, so opening, placing and visibility checks agree
 * on what exists. Positions are computed from the current child frame and bars, so they have to be
 * worked out again when the frame's layout changes.
 */
#include "toolbox_owner.h"

#include "child_frame.h"
#include "command_ids.h"
#include "command_rules.h"
#include "etcetera.h"
#include "image_view.h"
#include "lumora_binder.h"
#include "main_frame.h"
#include "picture_source.h"
#include "property.h"
#include "resource_library.h"
#include "services.h"
#include "side_panel.h"
#include "toolbox.h"
#include "wait_cursor.h"

#include <QMenuBar>
#include <QToolBar>

namespace pelora::viewer {

namespace {

// The side panel is laid out for 710 pixels; with the panel alone the slide
// shows are centred over what lies beyond them.
constexpr int SidePanelWidth = 710;

} // namespace

CToolboxes::CToolboxes(CMainFrame& frame, ViewerServices& services) : frame_(frame), services_(services) {}

CToolboxes::~CToolboxes()
{
    // The boxes hold pointers to the frame's image list and history and callbacks that capture
    // this object, so they must go first. A closing box is deleted too, since window() is bypassed
    // here, and deleting null does nothing.
    delete a_.data();
    delete b_.data();
    delete c_.data();
}

// Unlike window(), this also returns a box that is already closing.
CDlgToolboxA* CToolboxes::a() const
{
    return a_;
}

CDlgToolboxB* CToolboxes::b() const
{
    return b_;
}

CDlgToolboxC* CToolboxes::c() const
{
    return c_;
}

QWidget* CToolboxes::window(int which) const
{
    CToolbox* box = nullptr;
    switch (which) {
    case A:
        box = a_.data();
        break;
    case B:
        box = b_.data();
        break;
    case C:
        box = c_.data();
        break;
    default:
        break;
    }
    // A closed toolbox lingers until its destruction is due; it is gone as
    // far as the frame is concerned.
    return box != nullptr && !box->closing() ? box : nullptr;
}

bool CToolboxes::isOpen(int which) const
{
    QWidget* box = window(which);
    return box != nullptr && box->isVisible();
}

std::array<bool, 6> CToolboxes::slideShowChoices() const
{
    FrameState state = frame_.frameState();
    // Judged on a copy of the state as if no toolbox were visible; otherwise the open slide-show
    // toolbox would itself disable the choices it offers.
    state.toolboxVisible = false;
    const bool random = randomSlideShowEnabled(state);
    return {commandStatus(command::SlideShowBackward, state).enabled,
            commandStatus(command::SlideShowForward, state).enabled,
            random,
            random,
            random,
            random};
}

bool CToolboxes::anyVisible() const
{
    for (int which : {A, B, C})
        if (isOpen(which))
            return true;
    return false;
}

void CToolboxes::OpenToolbox(int which, int kind)
{
    const WaitCursor wait;
    if (kind == Hide) {
        // The cast holds because window() returns nothing but CToolbox objects or null.
        if (auto* box = static_cast<CToolbox*>(window(which))) {
            box->CloseToolbox();
            frame_.activateWindow();
        }
        return;
    }
    // A closing box counts as absent, so a new one is made in its place. With a kind other than
    // Open or Hide, nothing is created and an existing box is merely placed again.
    if (kind == Open && window(which) == nullptr) {
        ToolboxHost host;
        host.images = &frame_.images();
        host.history = &frame_.history();
        // The picture window is made anew with each folder, so its source
        // is looked up at every call.
        host.takePicture = [this](const QString& path, const PreloadGeometry& geometry) {
            if (CChildFrame* child = frame_.childFrame())
                return child->pictureSource().take(path, geometry, 0);
            return CPictureSource(services_.lumora.lum()).take(path, geometry, 0);
        };
        host.uprightPictures = [this] { return services_.property.settings().view.ExifOrientation != 0; };
        host.showNode = [this](ImageNode* node) { return frame_.ShowNode(node, false); };
        host.stepHistory = [this](int n) { frame_.StepHistory(n); };
        host.runCommand = [this](int command) { frame_.runCommand(command); };
        host.focusMainFrame = [this] { frame_.activateWindow(); };
        const CResourceLibrary& resources = services_.resources;
        switch (which) {
        case A:
            // Toolbox A takes a position counted from 1, toolbox B the index counted from 0: at
            // CurrentIndex 4 they get 5 and 4.
            a_ = new CDlgToolboxA(resources, host, frame_.images().Count, frame_.images().CurrentIndex + 1,
                                  &frame_);
            break;
        case B:
            b_ = new CDlgToolboxB(resources, host, services_.etcetera, services_.lumora, frame_.menuFont(),
                                  frame_.images().CurrentIndex, &frame_);
            break;
        case C:
            c_ = new CDlgToolboxC(resources, host, slideShowChoices(), &frame_);
            break;
        default:
            return;
        }
    }
    QWidget* box = window(which);
    if (box == nullptr)
        return;
    // Placed before it is shown, so that it doesn't appear elsewhere and then jump.
    place(which);
    if (kind == Open) {
        box->raise();
        box->show();
        box->activateWindow();
        box->setFocus();
    }
}

void CToolboxes::place(int which)
{
    QWidget* box = window(which);
    CChildFrame* child = frame_.childFrame();
    if (box == nullptr)
        return;
    QPoint at;
    if (which == C) {
        // In Layout 1 the centre is that of the strip beyond the panel's 710 pixels: a side panel
        // at x 0 and 1910 wide gives 0 + 710 + 1200 / 2 = 1310. Otherwise it is the middle of the
        // image view, or of the frame when there is no child.
        int centreX = frame_.width() / 2;
        if (child != nullptr) {
            QWidget* left = child->sidePanel();
            QWidget* right = child->imageView();
            if (child->Layout == 1 && left != nullptr)
                centreX = frame_.mapFromGlobal(left->mapToGlobal(QPoint(0, 0))).x() + SidePanelWidth +
                          (left->width() - SidePanelWidth) / 2;
            else if (right != nullptr)
                centreX = frame_.mapFromGlobal(right->mapToGlobal(QPoint(right->width() / 2, 0))).x();
        }
        int barsBottom = 0;
        const QToolBar* toolbar = frame_.findChild<QToolBar*>();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a toolbar at y 24
        // and 40 high ends at 63, giving 64. With both bars hidden the value stays 0.
        if (toolbar != nullptr && toolbar->isVisible())
            barsBottom = toolbar->geometry().bottom() + 1;
        else if (frame_.menuBar() != nullptr && frame_.menuBar()->isVisible())
            barsBottom = frame_.menuBar()->geometry().bottom() + 1;
        at = placeToolboxC(centreX, barsBottom, box->size());
    } else {
        const int middle = child != nullptr ? child->mapTo(&frame_, QPoint(0, child->height() / 2)).y()
                                            : frame_.height() / 2;
        at = placeToolboxAB(frame_.width(), middle, box->size());
    }
    // The point is in frame coordinates until here, while a top-level window is moved in screen
    // coordinates.
    box->move(frame_.mapToGlobal(at));
}

void CToolboxes::PlaceAll()
{
    for (int which : {A, B, C})
        if (window(which) != nullptr)
            place(which);
}

// The value counts from 1, like the CurrentIndex + 1 that RefreshAll passes to the same method.
void CToolboxes::TellPosition(int position)
{
    if (a_ != nullptr)
        a_->UpdatePosition(position);
}

void CToolboxes::TellCount(int count)
{
    if (a_ != nullptr)
        a_->Refresh(count);
}

void CToolboxes::RefreshAll()
{
    CImageManager& images = frame_.images();
    if (CDlgToolboxA* a = static_cast<CDlgToolboxA*>(window(A))) {
        a->Refresh(images.Count);
        a->UpdatePosition(images.CurrentIndex + 1);
    }
    if (CDlgToolboxB* b = static_cast<CDlgToolboxB*>(window(B)))
        b->Refresh(images.CurrentIndex);
    if (CDlgToolboxC* c = static_cast<CDlgToolboxC*>(window(C))) {
        const WaitCursor wait;
        c->Refresh(slideShowChoices());
        frame_.activateWindow();
    }
}

void CToolboxes::FocusInTurn()
{
    // The last visible box in the order A, B, C asks for the focus last: with A and C open, that
    // is C.
    for (int which : {A, B, C})
        if (isOpen(which)) {
            QWidget* box = window(which);
            box->activateWindow();
            box->setFocus();
        }
}

} // namespace pelora::viewer
