// CToolboxes: the main frame's three toolbox windows. It creates, places,
// hides and refreshes them (OpenToolbox) and keeps track of which exist.
#pragma once

#include <QPointer>

#include <array>

class QWidget;

namespace pelora::viewer {

class CDlgToolboxA;
class CDlgToolboxB;
class CDlgToolboxC;
class CMainFrame;
struct ViewerServices;

class CToolboxes {
public:
    enum Which { A = 0, B = 1, C = 2 };
    enum Kind { Hide = 0, Open = 1, Replace = 2 };

    CToolboxes(CMainFrame& frame, ViewerServices& services);
    ~CToolboxes();
    CToolboxes(const CToolboxes&) = delete;
    CToolboxes& operator=(const CToolboxes&) = delete;

    void OpenToolbox(int which, int kind);
    // Re-places every toolbox window that exists (after the picture window
    // was resized).
    void PlaceAll();
    bool anyVisible() const;
    // The toolbox's window exists, is not closing and is visible.
    bool isOpen(int which) const;
    // Toolbox A follows the picture shown and the picture count.
    void TellPosition(int position);
    void TellCount(int count);
    // A new folder is open: every toolbox that exists shows its pictures,
    // history and slide-show choices.
    void RefreshAll();
    // Gives the keyboard focus to each toolbox that is shown, A, B, then C
    // (the last one keeps it).
    void FocusInTurn();

    CDlgToolboxA* a() const;
    CDlgToolboxB* b() const;
    CDlgToolboxC* c() const;

private:
    // The toolbox's window, null when there is none or it is closing.
    QWidget* window(int which) const;
    void place(int which);
    // Toolbox C's buttons: backward, forward, the four random shows, judged
    // as if no toolbox were shown (C itself may be).
    std::array<bool, 6> slideShowChoices() const;
    CMainFrame& frame_;
    ViewerServices& services_;
    QPointer<CDlgToolboxA> a_;
    QPointer<CDlgToolboxB> b_;
    QPointer<CDlgToolboxC> c_;
};

} // namespace pelora::viewer
