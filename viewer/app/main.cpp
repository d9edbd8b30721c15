// pelora [-a] [PATH]
// pelora --version: prints "pelora a.b.c.d" and exits.
// pelora --screenshot FILE [PATH]: renders the main window once the start
// request has been handled, saves it as FILE (PNG), prints FILE and exits.
#include "etcetera.h"
#include "pelora_app.h"
#include "main_frame.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// "--screenshot FILE" taken out of arguments; FILE, or empty when the option
// is not there. A missing FILE is reported by the caller.
std::optional<QString> takeScreenshotOption(QStringList& arguments)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--screenshot"));
    if (option < 0)
        return QString();
    if (option + 1 >= arguments.size())
        return std::nullopt;
    const QString file = arguments[option + 1];
    arguments.remove(option, 2);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    // --version (added with the installed package): answered before the
    // toolkit starts, so it needs no display. PELORA_VERSION_TEXT comes from
    // cmake/PeloraInstall.cmake, the same version the package carries.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pelora %s\n", PELORA_VERSION_TEXT);
            return 0;
        }

    // The application object binds the four libraries before the toolkit
    // starts, and the picture the command line names starts decoding then:
    // the decode is the longest step before the first picture, and the
    // toolkit, the settings and the windows are built beside it. The
    // toolkit lives longer than the application object's windows.
    std::optional<QApplication> toolkit;
    pelora::viewer::CPeloraApp app{pelora::viewer::AppOptions{}};
    {
        QStringList early;
        for (int i = 1; i < argc; ++i)
            early.append(QString::fromLocal8Bit(argv[i]));
        if (takeScreenshotOption(early))
            app.BeginStartDecode(early);
    }
    toolkit.emplace(argc, argv);

    // The command line without the toolkit's own options.
    QStringList arguments = QApplication::arguments().mid(1);
    const std::optional<QString> screenshot = takeScreenshotOption(arguments);
    if (!screenshot) {
        std::fprintf(stderr, "usage: pelora --screenshot FILE [PATH]\n");
        return 2;
    }
    if (!screenshot->isEmpty()) {
        // Nobody is there to press a box's button: boxes go to the error stream.
        pelora::viewer::CEtcetera::setPresenter([](QWidget*, const QString& text, int) {
            QTextStream(stderr) << text << Qt::endl;
        });
    }
    app.setArguments(arguments);
    if (!screenshot->isEmpty())
        app.openUrl = [](const QUrl& url) { QTextStream(stderr) << "help: " << url.toString() << Qt::endl; };

    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    if (!screenshot->isEmpty()) {
        QTimer::singleShot(0, [&] {
            if (auto* frame = app.mainFrame()) {
                frame->updateCommandStates();
                if (!frame->grab().save(*screenshot, "PNG")) {
                    std::fprintf(stderr, "pelora: cannot write %s\n", screenshot->toLocal8Bit().constData());
                    QApplication::exit(1);
                    return;
                }
                std::printf("%s\n", screenshot->toLocal8Bit().constData());
            }
            QApplication::quit();
        });
    }
    const int result = app.mainFrame() != nullptr && !app.mainFrame()->closeRequested() ? QApplication::exec() : 0;
    app.ExitInstance();
    return result;
}
