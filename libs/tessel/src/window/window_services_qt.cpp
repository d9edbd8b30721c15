#include "window/window_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

namespace tessel::window {

std::optional<std::string> chooseFolder(const FolderRequest& request,
                                        const std::function<void(QFileDialog&)>& onShown)
{
    // A plain QCoreApplication is not enough: constructing a widget without a QApplication aborts
    // the process.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QFileDialog dialog(nullptr, QString::fromUtf8(request.title.c_str()),
                       QString::fromUtf8(request.initialFolder.c_str()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog honours placement; a platform one may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.initialFolder.empty())
        dialog.setDirectory(QString::fromUtf8(request.initialFolder.c_str()));
    // setGeometry also places the dialog, so move is only needed when the size is left alone.
    if (request.resize)
        dialog.setGeometry(request.left, request.top, request.width, request.height);
    else if (request.move)
        dialog.move(request.left, request.top);
    // exec blocks, so the callback is queued first and fires inside the dialog's own loop. The
    // captured references stay valid because exec returns before either goes out of scope.
    if (onShown)
        QTimer::singleShot(0, &dialog, [&dialog, &onShown] { onShown(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(chosen.front()).toStdString();
}

bool workArea(TesRect& rect)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    // Right and bottom are exclusive edges. QRect::right() would give left + width - 1, so a
    // screen area from 0 with width 1920 ends at 1920 here, not 1919.
    rect = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return true;
}

TesRect clientRect(QWidget* window)
{
    if (!window)
        return {};
    return {0, 0, window->width(), window->height()};
}

namespace {

// Takes the first pending mouse event and the first pending key event of
// the window while a capture call lets the event loop deliver what is
// pending; the window never sees those two, every later event reaches it as
// usual.
class EventTaker : public QObject {
public:
    std::optional<std::pair<QEvent::Type, Qt::MouseButton>> mouse;
    std::optional<std::pair<QEvent::Type, int>> key;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (mouse)
                return false;
            mouse.emplace(event->type(), static_cast<QMouseEvent*>(event)->button());
            return true;
        case QEvent::Wheel:
            if (mouse)
                return false;
            // A wheel turn fills the mouse slot too, so a button release behind it goes to the
            // window and is not seen by this capture.
            mouse.emplace(event->type(), Qt::NoButton);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (key)
                return false;
            key.emplace(event->type(), static_cast<QKeyEvent*>(event)->key());
            return true;
        default:
            return false;
        }
    }
};

} // namespace

int32_t captureButton(QWidget* window)
{
    if (!window || !QCoreApplication::instance())
        return 1;
    EventTaker taker;
    QPointer<QWidget> guard(window);
    window->installEventFilter(&taker);
    QCoreApplication::sendPostedEvents(window);
    QCoreApplication::processEvents();
    if (guard)
        window->removeEventFilter(&taker);
    if (taker.mouse && taker.mouse->first == QEvent::MouseButtonRelease &&
        taker.mouse->second == Qt::LeftButton)
        return 0;
    if (taker.key && taker.key->first == QEvent::KeyRelease &&
        (taker.key->second == Qt::Key_Return || taker.key->second == Qt::Key_Enter))
        return 0;
    return 1;
}

} // namespace tessel::window
