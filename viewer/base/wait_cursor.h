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

} // namespace pelora::viewer
