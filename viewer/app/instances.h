// Other running copies of the viewer.
//
// Every main window answers on one local socket in the instance folder
// ($XDG_RUNTIME_DIR/pelora, else /tmp/pelora-<uid>). A listing connects to
// each socket and counts it only when the reply carries the fixed marker and
// the window title "Pelora"; sockets nobody listens on are removed. Line-up
// and minimise travel as commands over the same sockets.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QLocalServer;
class QWidget;

namespace pelora::viewer {

constexpr uint32_t InstanceMarker = 0x50454C52; // "PELR", the same in every copy
constexpr int MaxInstances = 64;

QString instanceFolder();

// Answers for one main window.
class InstanceServer : public QObject {
public:
    InstanceServer(QWidget* window, const QString& folder);
    ~InstanceServer() override;

    bool listen();
    QString socketPath() const { return path_; }
    QWidget* window() const { return window_; }

private:
    void answer();

    QWidget* window_;
    QString path_;
    QLocalServer* server_;
};

struct InstanceWindow {
    QString socketPath;
    QWidget* localWindow = nullptr; // set when it is this process's own window
};

// Whether some copy listens on a socket in folder, found without asking it
// anything (collectInstances tells whether it is one of ours).
bool someInstanceListens(const QString& folder);

// How many sockets folder lists (copies that ended without closing theirs
// included, until a collection removes them); nothing is asked of them.
int listedInstances(const QString& folder);

// The instance windows in folder, at most MaxInstances, in the order of their
// socket names. own, when given, is answered directly rather than over its
// socket.
QList<InstanceWindow> collectInstances(const QString& folder, const InstanceServer* own = nullptr);

// Restores the window (from minimised or maximised), moves it to (left, top)
// with the given size, raises it and shows it.
void placeInstance(const InstanceWindow& instance, int left, int top, int width, int height);

} // namespace pelora::viewer
