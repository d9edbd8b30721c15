// The program's own command line, read before the toolkit starts: --help,
// --version and usage errors are answered without a display, and nothing
// opens a window for a line the program does not understand.
#pragma once

#include <QString>
#include <QStringList>

namespace pelora::viewer {

struct ProgramOptions {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    QString text;              // Help: the help text; UsageError: the message, naming the option
    QString screenshot;        // --screenshot FILE, or empty
    bool folderDialog = false; // -a
    QStringList paths;         // the PATH arguments in their order (several from a file manager)

    // The arguments parseCommandLine reads: "-a", or the paths, a path that
    // starts with '-' (given after "--") made "./-name" so it stays a path.
    QStringList startArguments() const;
};

// arguments include the program name, as argv has it. The toolkit's own
// options (-platform NAME, -style NAME, ...) are accepted and left for it.
ProgramOptions parseProgramOptions(const QStringList& arguments);

} // namespace pelora::viewer
