#include "command_line.h"
#include "pelora_app.h"
#include "program_options.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

TEST(CommandLine, RequestsFromArguments)
{
    QTemporaryDir root;
    const QString pictures = root.filePath("Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    QFile(pictures + "/a.jpg").open(QIODevice::WriteOnly);

    struct Case {
        QStringList arguments;
        StartRequest expected;
    };
    const Case cases[] = {
        {{}, {2, {}, {}}},
        {{"-a"}, {1, {}, {}}},
        {{pictures + "/a.jpg", "-a"}, {1, {}, {}}},
        {{pictures + "/a.jpg"}, {2, pictures, "/a.jpg"}},
        {{"Pictures/a.jpg"}, {2, pictures, "/a.jpg"}}, // relative to the working folder
        {{pictures}, {2, pictures, {}}},               // a folder opens with its first picture
        {{pictures + "/"}, {2, pictures, {}}},
        {{pictures + "/missing.jpg"}, {2, pictures, "/missing.jpg"}},
        {{"/a b.jpg"}, {2, "/", "/a b.jpg"}}, // the shell already split the words
        // Several files from a file manager: the first's folder, at it.
        {{pictures + "/a.jpg", root.filePath("b.jpg")}, {2, pictures, "/a.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartRequest request = parseCommandLine(c.arguments, root.path());
        EXPECT_EQ(request.mode, c.expected.mode);
        EXPECT_EQ(request.folder, c.expected.folder);
        EXPECT_EQ(request.fileName, c.expected.fileName);
    }
}

TEST(ProgramOptions, ActionsAndStartArguments)
{
    using Action = ProgramOptions::Action;
    struct Case {
        QStringList arguments;
        Action action;
        QString text; // part of the message or help
        QStringList startArguments;
        QString screenshot;
    };
    const Case cases[] = {
        {{"pelora"}, Action::Run, {}, {}, {}},
        {{"pelora", "--help"}, Action::Help, "--screenshot <FILE>", {}, {}},
        {{"pelora", "a.jpg", "-h"}, Action::Help, "Usage: pelora", {}, {}},
        {{"pelora", "--version"}, Action::Version, {}, {}, {}},
        {{"pelora", "--bogus"}, Action::UsageError, "'--bogus'", {}, {}},
        {{"pelora", "-q", "a.jpg"}, Action::UsageError, "'-q'", {}, {}},
        {{"pelora", "--screenshot"}, Action::UsageError, "--screenshot", {}, {}},
        {{"pelora", "-a", "a.jpg"}, Action::Run, {}, {"-a"}, {}},
        {{"pelora", "a.jpg", "b.jpg"}, Action::Run, {}, {"a.jpg", "b.jpg"}, {}},
        {{"pelora", "--screenshot", "s.png", "a.jpg"}, Action::Run, {}, {"a.jpg"}, "s.png"},
        // After "--" a name starting with '-' is a path, not the option.
        {{"pelora", "--", "-a", "--help"}, Action::Run, {}, {"./-a", "./--help"}, {}},
        // The toolkit's own options are left for it.
        {{"pelora", "-platform", "offscreen", "-style", "fusion", "a.jpg"}, Action::Run, {}, {"a.jpg"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ProgramOptions options = parseProgramOptions(c.arguments);
        EXPECT_EQ(options.action, c.action);
        EXPECT_TRUE(options.text.contains(c.text)) << options.text.toStdString();
        if (c.action == Action::Run) {
            EXPECT_EQ(options.startArguments(), c.startArguments);
            EXPECT_EQ(options.screenshot, c.screenshot);
        }
    }
}

// Where the program is started from decides where its help pages are: beside
// it in a build tree, under share/ once installed into a prefix.
TEST(HelpPages, BesideTheProgramOrUnderTheInstalledShareFolder)
{
    QTemporaryDir prefix;
    const QString program = prefix.filePath("lib/pelora");
    const QString installed = prefix.filePath("share/pelora/help/ENU");
    ASSERT_TRUE(QDir().mkpath(program) && QDir().mkpath(installed));
    QFile(installed + "/contents.html").open(QIODevice::WriteOnly);

    AppOptions options;
    options.libraryFolder = program.toStdString();
    options.language = QStringLiteral("ENU");
    CPeloraApp app(options);
    const int contentsTopic = 0x20000;
    EXPECT_EQ(app.helpPage(contentsTopic), installed + "/contents.html");

    ASSERT_TRUE(QDir().mkpath(program + "/help/ENU"));
    QFile(program + "/help/ENU/contents.html").open(QIODevice::WriteOnly);
    EXPECT_EQ(app.helpPage(contentsTopic), program + "/help/ENU/contents.html");
}

} // namespace
} // namespace pelora::viewer
