/*
 * Lets running copies of the viewer find and position one another through local sockets in a
 * shared folder, using one-line text messages. An InstanceServer must be constructed and then told
 * to listen() before others can reach it; after that answer() replies to queries and applies
 * placement commands to its window. collectInstances plays the asking side, and its results are
 * what placeInstance takes. Each message uses a fresh connection, so the socket files are the only
 * state the copies share.
 */
#include "instances.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelora::viewer {

namespace {

constexpr int PeerTimeoutMs = 500; // only a hung peer ever waits this long

// The newline belongs to the text: answer() compares whole lines, terminator included.
const QByteArray Query = "PELORA?\n";

// The main window's title names the picture it shows ("name — Pelora");
// the copies know one another by the part that stays.
bool isViewerTitle(const QString& title)
{
    return title == QLatin1String("Pelora") || title.endsWith(QStringLiteral(" — Pelora"));
}

QByteArray replyFor(const QWidget* window)
{
    // Any title isViewerTitle accepts shrinks to the bare word, so isInstanceReply can compare the
    // complete line, "PELORA 50454c52 Pelora".
    const QByteArray title =
        isViewerTitle(window->windowTitle()) ? QByteArray("Pelora") : window->windowTitle().toUtf8();
    return "PELORA " + QByteArray::number(InstanceMarker, 16) + " " + title + "\n";
}

bool isInstanceReply(const QByteArray& line)
{
    return line == "PELORA " + QByteArray::number(InstanceMarker, 16) + " Pelora\n";
}

void applyCommand(QWidget* window, const QByteArray& line)
{
    // "PLACE 4 88 1344 752" gives five parts; a line with another word or count is ignored.
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.value(0) == "PLACE" && parts.size() == 5) {
        // Leaving the maximised or minimised state comes first, so that the move and resize act on
        // a normal window.
        window->showNormal();
        window->move(parts[1].toInt(), parts[2].toInt());
        window->resize(parts[3].toInt(), parts[4].toInt());
        window->raise();
        window->show();
    }
}

// Sends one line and, when wanted, waits for one line back, keeping this
// process's own sockets answering meanwhile.
std::optional<QByteArray> exchange(const QString& path, const QByteArray& line, bool wantReply, bool* refused)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(PeerTimeoutMs)) {
        // Only these errors mean nobody listens. A timeout gives false, which keeps
        // collectInstances from deleting a slow copy's socket.
        if (refused != nullptr)
            *refused = socket.error() == QLocalSocket::ConnectionRefusedError ||
                       socket.error() == QLocalSocket::ServerNotFoundError;
        return std::nullopt;
    }
    socket.write(line);
    socket.flush();
    if (!wantReply) {
        socket.waitForBytesWritten(PeerTimeoutMs);
        socket.disconnectFromServer();
        return QByteArray();
    }
    QElapsedTimer clock;
    clock.start();
    // The peer may be another window of this process, whose answer() runs only when events are
    // processed; a purely blocking wait would time out. User input stays excluded, so no click is
    // handled halfway through.
    while (!socket.canReadLine() && clock.elapsed() < PeerTimeoutMs &&
           socket.state() == QLocalSocket::ConnectedState) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        socket.waitForReadyRead(10);
    }
    if (!socket.canReadLine())
        return std::nullopt;
    return socket.readLine();
}

} // namespace

QString instanceFolder()
{
    // A variable naming a missing folder counts as unset; user 1000 then gets /tmp/pelora-1000.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + "/pelora";
    return QStringLiteral("/tmp/pelora-%1").arg(getuid());
}

InstanceServer::InstanceServer(QWidget* window, const QString& folder)
    : window_(window),
      path_(folder + "/" + QString::number(QCoreApplication::applicationPid())),
      server_(new QLocalServer(this))
{
    // mkpath leaves an existing folder's mode alone, so owner-only access is requested separately.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::answer);
}

InstanceServer::~InstanceServer()
{
    server_->close();
}

bool InstanceServer::listen()
{
    // Several windows of one process (tests) take numbered names.
    QString candidate = path_;
    for (int n = 1; QFile::exists(candidate); ++n)
        candidate = path_ + "-" + QString::number(n);
    path_ = candidate;
    // Takes effect only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    return server_->listen(path_);
}

void InstanceServer::answer()
{
    // One signal may find several clients waiting. Each deletes itself on disconnecting, so short
    // exchanges don't pile up.
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            // One read may bring several lines; an incomplete one stays buffered until its newline
            // arrives.
            while (client->canReadLine()) {
                const QByteArray line = client->readLine();
                if (line == Query)
                    client->write(replyFor(window_));
                else
                    applyCommand(window_, line);
            }
        });
    }
}

namespace {

QStringList socketNames(const QDir& dir)
{
    // Sockets are listed under System, not Files. Names sort as text: 10000 precedes 9999.
    return dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A connection to a socket a copy listens on is accepted by the system at
// once, whatever the copy is doing; one left by a copy that ended without
// closing it is refused.
bool listening(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // The path needs room for its terminating zero, which the zeroed address supplies.
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    // Plain system calls work without an application object; CPeloraApp gets here before
    // QApplication exists.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool accepted = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return accepted;
}

} // namespace

bool someInstanceListens(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = socketNames(dir);
    return std::any_of(names.cbegin(), names.cend(),
                       [&dir](const QString& name) { return listening(dir.filePath(name)); });
}

int listedInstances(const QString& folder)
{
    return static_cast<int>(std::min<qsizetype>(socketNames(QDir(folder)).size(), MaxInstances));
}

QList<InstanceWindow> collectInstances(const QString& folder, const InstanceServer* own)
{
    QList<InstanceWindow> found;
    const QDir dir(folder);
    for (const QString& name : socketNames(dir)) {
        if (found.size() >= MaxInstances)
            break;
        const QString path = dir.filePath(name);
        // Compared as text, so own must have been built with the same folder spelling.
        if (own != nullptr && path == own->socketPath()) {
            if (isViewerTitle(own->window()->windowTitle()))
                found.append({path, own->window()});
            continue;
        }
        bool refused = false;
        // A timeout or foreign reply is neither counted nor removed.
        const auto reply = exchange(path, Query, true, &refused);
        if (reply && isInstanceReply(*reply))
            found.append({path, nullptr});
        else if (refused)
            QFile::remove(path);
    }
    return found;
}

void placeInstance(const InstanceWindow& instance, int left, int top, int width, int height)
{
    const QByteArray line = "PLACE " + QByteArray::number(left) + " " + QByteArray::number(top) + " " +
                            QByteArray::number(width) + " " + QByteArray::number(height) + "\n";
    // Both routes end in applyCommand, so local and remote windows behave alike.
    if (instance.localWindow != nullptr)
        applyCommand(instance.localWindow, line);
    else
        exchange(instance.socketPath, line, false, nullptr);
}

} // namespace pelora::viewer
