// pelora [-a] [PATH...]
// pelora --help, pelora --version: answered before the toolkit starts.
// pelora --screenshot FILE [PATH]: renders the main window once the start
// request has been handled, saves it as FILE (PNG), prints FILE and exits.
// Exit status 2 for a command line the program does not understand.
#include "etcetera.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "program_options.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Text on standard output; false when it could not be written (a full disk
// or a closed pipe must not pass for success).
bool writeOut(const QByteArray& text)
{
    if (std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout) ==
            static_cast<size_t>(text.size()) &&
        std::fflush(stdout) == 0)
        return true;
    std::fprintf(stderr, "pelora: standard output: %s\n", std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before anything needs a display: --help,
    // --version and a usage error answer on a machine without one.
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine.append(QString::fromLocal8Bit(argv[i]));
    using Action = pelora::viewer::ProgramOptions::Action;
    const pelora::viewer::ProgramOptions options = pelora::viewer::parseProgramOptions(commandLine);
    switch (options.action) {
    case Action::Help:
        return writeOut(options.text.toLocal8Bit()) ? 0 : 1;
    case Action::Version:
        // PELORA_VERSION_TEXT comes from cmake/PeloraInstall.cmake, the same
        // version the package carries.
        return writeOut("pelora " PELORA_VERSION_TEXT "\n") ? 0 : 1;
    case Action::UsageError:
        std::fprintf(stderr, "pelora: %s\nTry 'pelora --help' for more information.\n",
                     options.text.toLocal8Bit().constData());
        return 2;
    case Action::Run:
        break;
    }
    const QStringList arguments = options.startArguments();
    const QString& screenshot = options.screenshot;

    // The application object binds the four libraries before the toolkit
    // starts, and the picture the command line names starts decoding then:
    // the decode is the longest step before the first picture, and the
    // toolkit, the settings and the windows are built beside it. The
    // toolkit lives longer than the application object's windows.
    std::optional<QApplication> toolkit;
    pelora::viewer::CPeloraApp app{pelora::viewer::AppOptions{}};
    app.BeginStartDecode(arguments);
    toolkit.emplace(argc, argv);

    if (!screenshot.isEmpty()) {
        // Nobody is there to press a box's button: boxes go to the error stream.
        pelora::viewer::CEtcetera::setPresenter(
            [](QWidget*, const QString& text, int) { QTextStream(stderr) << text << Qt::endl; });
    }
    app.setArguments(arguments);
    if (!screenshot.isEmpty())
        app.openUrl = [](const QUrl& url) {
            QTextStream(stderr) << "help: " << url.toString() << Qt::endl;
            return true;
        };

    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(0, [&] {
            if (auto* frame = app.mainFrame()) {
                frame->updateCommandStates();
                if (!frame->grab().save(screenshot, "PNG")) {
                    std::fprintf(stderr, "pelora: cannot write %s\n", screenshot.toLocal8Bit().constData());
                    QApplication::exit(1);
                    return;
                }
                std::printf("%s\n", screenshot.toLocal8Bit().constData());
            }
            QApplication::quit();
        });
    }
    const int result =
        app.mainFrame() != nullptr && !app.mainFrame()->closeRequested() ? QApplication::exec() : 0;
    app.ExitInstance();
    return result;
}
