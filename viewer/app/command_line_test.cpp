/*
 * Runs a table of argument lists through parseCommandLine, with a temporary folder as the working
 * folder, and compares the mode, folder and file name of each result.
 */
#include "command_line.h"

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
    // a.jpg is created and missing.jpg is not, yet both rows expect the same kind of split,
    // because the disk is asked only about folders.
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
        {{"Pictures/a.jpg"}, {2, pictures, "/a.jpg"}},   // relative to the working folder
        {{pictures}, {2, pictures, {}}},                 // a folder opens with its first picture
        {{pictures + "/"}, {2, pictures, {}}},
        {{pictures + "/missing.jpg"}, {2, pictures, "/missing.jpg"}},
        {{"/a b.jpg"}, {2, "/", "/a b.jpg"}},            // the shell already split the words
    };
    for (const Case& c : cases) {
        // All rows share the same three checks, so the trace tells which arguments a failure
        // belongs to.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartRequest request = parseCommandLine(c.arguments, root.path());
        EXPECT_EQ(request.mode, c.expected.mode);
        EXPECT_EQ(request.folder, c.expected.folder);
        EXPECT_EQ(request.fileName, c.expected.fileName);
    }
}

} // namespace
} // namespace pelora::viewer
