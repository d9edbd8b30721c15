/*
 * Turns the raw command line into a ProgramOptions value, and turns that value back into the short
 * argument list that start-up reads. The outcome is settled in a fixed order: a parse error first,
 * then help, then version, then an empty screenshot name, and otherwise a normal run. Every
 * outcome but the run returns early, so the paths are filled in only for a run. Nothing is printed
 * and the process is not ended here; the caller acts on the action and text it gets back.
 */
#include "program_options.h"

#include <QCommandLineParser>

namespace pelora::viewer {

namespace {

// Options QApplication reads from the same command line; the parser must
// not call them unknown. Those that take a value, then the switches.
const char* const ToolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "qmljsdebugger"};
// These take no value. Listed among the value options, one of them would swallow the word after
// it, which may be the picture's path.
const char* const ToolkitSwitches[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

} // namespace

QStringList ProgramOptions::startArguments() const
{
    // The folder dialog wins over named paths: "-a a.png" gives just "-a".
    if (folderDialog)
        return {QStringLiteral("-a")};
    QStringList arguments;
    for (const QString& path : paths)
        arguments.append(path.startsWith(u'-') ? QStringLiteral("./") + path : path);
    return arguments;
}

ProgramOptions parseProgramOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Picture viewer with an Exif reader and mouse-stroke control.\n"
                       "PATH names a folder (opened at its first picture) or a picture (its folder\n"
                       "is opened at it); of several PATHs the first is opened."));
    // -platform and its kind are single words after one dash, as the toolkit
    // spells them; -a stays a letter option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    const QCommandLineOption folderDialog(QStringLiteral("a"),
                                          QStringLiteral("Start with the folder dialog."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral(
            "Render the main window once PATH is shown, save it as FILE (PNG), print FILE and exit."),
        QStringLiteral("FILE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(folderDialog);
    parser.addOption(screenshot);
    for (const char* name : ToolkitValueOptions) {
        // The value name makes the parser take the next word as the option's value, so "-platform
        // offscreen a.png" leaves only a.png as a path.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : ToolkitSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("A picture or a folder."),
                                 QStringLiteral("[PATH...]"));

    ProgramOptions options;
    // Unlike process(), parse() neither prints nor exits on an error and needs no application
    // object.
    if (!parser.parse(arguments)) {
        options.action = ProgramOptions::Action::UsageError;
        options.text = parser.errorText();
        // Name an unknown option as it was typed ("--bogus", "-x"), not as
        // the parser stores it.
        const QStringList unknown = parser.unknownOptionNames();
        // The list is empty for other errors, such as --screenshot as the last word without its
        // FILE; the parser's own message then stands.
        if (!unknown.isEmpty()) {
            QString typed = unknown.constFirst();
            for (const QString& argument : arguments.mid(1)) {
                // Cutting at '=' lets "--bogus=1" match the stored name "bogus" and be reported as
                // "--bogus".
                const QString bare = argument.section(u'=', 0, 0);
                if (bare == QStringLiteral("-") + typed || bare == QStringLiteral("--") + typed) {
                    typed = bare;
                    break;
                }
            }
            options.text = QStringLiteral("unknown option '%1'").arg(typed);
        }
        return options;
    }
    if (parser.isSet(help)) {
        options.action = ProgramOptions::Action::Help;
        // The parser names the program after the running application, which
        // does not exist yet; the command is "pelora" whatever the file.
        options.text = parser.helpText();
        // "Usage: " is 7 characters long. In "Usage: viewer [options]" the marker is found at 13,
        // so the 6 characters from 7 on are replaced.
        const qsizetype name = options.text.indexOf(QStringLiteral(" [options]"));
        if (options.text.startsWith(QStringLiteral("Usage: ")) && name > 0)
            options.text.replace(7, name - 7, QStringLiteral("pelora"));
        return options;
    }
    if (parser.isSet(version)) {
        options.action = ProgramOptions::Action::Version;
        return options;
    }
    options.folderDialog = parser.isSet(folderDialog);
    if (parser.isSet(screenshot)) {
        options.screenshot = parser.value(screenshot);
        // "--screenshot=" parses without an error but yields an empty name, which would otherwise
        // read as no screenshot wanted.
        if (options.screenshot.isEmpty()) {
            options.action = ProgramOptions::Action::UsageError;
            options.text = QStringLiteral("--screenshot needs a file name");
            return options;
        }
    }
    // Paths are kept as typed, without checking that they exist, and the list may be empty.
    options.paths = parser.positionalArguments();
    return options;
}

} // namespace pelora::viewer
