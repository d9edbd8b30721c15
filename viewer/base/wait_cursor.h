#pragma once

#include <QApplication>

namespace pelora::viewer {

// The busy cursor for the length of a scope, restored however the scope ends
// (an early return or an exception from a library call).
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The normal pointer while the user is asked something (a message box, a
// folder dialog), even inside a busy scope: the start shows its messages
// under the busy cursor, which would otherwise say that clicking OK waits.
class NormalCursor {
public:
    NormalCursor() : pushed_(QApplication::overrideCursor() != nullptr)
    {
        if (pushed_)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor()
    {
        if (pushed_)
            QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool pushed_;
};

} // namespace pelora::viewer
