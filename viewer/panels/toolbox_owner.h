// CToolboxes: the main frame's three toolbox windows. It creates, places,
// hides and refreshes them (OpenToolbox) and keeps track of which exist.
#pragma once

#include <QPointer>

class QWidget;

namespace pelora::viewer {

class CDlgToolboxA;
class CDlgToolboxB;
class CDlgToolboxC;
class CMainFrame;
class CPeloraApp;

class CToolboxes {
public:
    enum Which { A = 0, B = 1, C = 2 };
    enum Kind { Hide = 0, Open = 1, Replace = 2 };

    CToolboxes(CMainFrame& frame, CPeloraApp& app);
    ~CToolboxes();
    CToolboxes(const CToolboxes&) = delete;
    CToolboxes& operator=(const CToolboxes&) = delete;

    void OpenToolbox(int which, int kind);
    // Re-places every toolbox window that exists (after the picture window
    // was resized).
    void PlaceAll();
    bool anyVisible() const;
    // Toolbox A follows the picture shown and the picture count.
    void TellPosition(int position);
    void TellCount(int count);
    // Gives the keyboard focus to each toolbox that exists, A, B, then C.
    void FocusInTurn();

    CDlgToolboxA* a() const;
    CDlgToolboxB* b() const;
    CDlgToolboxC* c() const;

private:
    QWidget* window(int which) const;
    void place(int which);
    CMainFrame& frame_;
    CPeloraApp& app_;
    QPointer<CDlgToolboxA> a_;
    QPointer<CDlgToolboxB> b_;
    QPointer<CDlgToolboxC> c_;
};

} // namespace pelora::viewer
