// The metadata manager's reports through the real metadata library: the
// export flags and the records they lead to, the files written, the reduced
// copy of the picture, and names that are not safe as they stand.
#include "display_fixture.h"

#include "exif_manager.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>

namespace pelora::viewer {
namespace {

// Each test copies a bundled sample under a chosen name, shows it and then either runs a report
// command or calls the manager's own functions. The file dialog is replaced by a callback that
// records the request and answers at once, so a command runs to its end without anyone at the
// screen. openOn must come first, because the manager and the settings are both reached through
// what it opens. Command tests read the written report back as text, and some also fill a job
// record by hand to inspect what a finished page cannot show.
class ExifManager : public testing::DisplayTest {
protected:
    void openOn(const QString& sample, const QString& as)
    {
        addSample(sample, as);
        open();
        ASSERT_EQ(show(as), 0);
        reports = scratch() + "/reports";
        QDir().mkpath(reports);
        // The callback reads reportName, reports and cancel when it is called, so a test can
        // change them between two commands. The request is stored before the cancel check, so a
        // cancelled command still leaves an entry in requests.
        exif().chooseFile = [this](QWidget*, const SaveRequest& request) -> std::optional<SaveChoice> {
            requests.append(request);
            if (cancel)
                return std::nullopt;
            return SaveChoice{reportName + request.defaultExtension, reports};
        };
    }
    CExifManager& exif() { return frame->sidePanel()->exifManager(); }
    SettingsRecord& settings() { return app->property()->settings(); }
    // A value-returning helper cannot use an ASSERT, so a file that does not open is reported as a
    // failure and the text comes back empty. The file is opened without text mode, which keeps
    // \r\n line ends as written.
    QString read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    }

    QString reports;
    QString reportName = QStringLiteral("report");
    QList<SaveRequest> requests;
    bool cancel = false;
};

TEST_F(ExifManager, ShortFormWithoutFileInformation)
{
    openOn("harbour-intel.jpg", "harbour.jpg");
    settings().metadata.ExifFormat = 8192;
    settings().metadata.ExifMetaData = 0;
    ASSERT_TRUE(frame->runCommand(4007));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].form, 1);
    // The proposed name keeps the picture's own extension and adds the report's. The file written
    // is still report.htm, because the callback answers with reportName plus the default
    // extension.
    EXPECT_EQ(requests[0].proposedName, QStringLiteral("harbour.jpg.htm"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("HTML (*.htm;*html)|*.htm;*.html||"));
    EXPECT_TRUE(boxes.isEmpty());

    auto job = std::make_unique<KesHtmlJob>();
    // The command has already written its page; this second call fills a separate record, with the
    // flags given directly, so the blocks and items can be checked one by one.
    exif().fillHtml(*job, 0x6001, SaveChoice{"report.htm", reports}, &frame->picture, nullptr);
    // Blocks left out are zeros in their places, not closed up, so the count stays 14. Slots 1 to
    // 9 are 0 here, where the long form has 2, 12 and 5 to 11; slot 0 and the last four are the
    // same in both.
    const uint32_t blocks[14] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 12, 25};
    EXPECT_EQ(job->BlockCount, 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(job->Blocks[i], blocks[i]) << i;
    EXPECT_EQ(job->HeaderItems.Count, 13u);
    EXPECT_STREQ(job->HeaderItems.Names[1], "FORM");
    EXPECT_STREQ(job->HeaderItems.Values[1], "ac.4000-oo");
    EXPECT_STREQ(job->TextA[0], "");
    EXPECT_STREQ(job->PicturePath, "");

    const QString page = read(reports + "/report.htm");
    EXPECT_TRUE(page.contains(QStringLiteral("Metadata of harbour.jpg")));
    EXPECT_TRUE(page.contains(QStringLiteral("ac.4000-oo")));
}

// The report's copy is written without a profile, which a browser takes as
// sRGB: the harbour stored in a wide-gamut profile's values gets the sea of
// the same harbour drawn in sRGB while colour management is on, and its
// stored values when it is off.
TEST_F(ExifManager, TheReportCopyOfATaggedPictureIsInStandardColours)
{
    openOn("harbour-wide-gamut.jpg", "wide.jpg");
    // The copy itself: the sample carries a profile but no Exif, so no
    // report command is enabled for it.
    const auto reportedSeaRed = [&](const QString& name) {
        // The setting is read while the copy is made, so it has to be changed before each call.
        // The copy is a real file that the caller removes; QImage has loaded it by then.
        const ReducedCopy copy = exif().makeReducedCopy(name + ".htm", frame->picture);
        const QImage written(copy.path);
        QFile::remove(copy.path);
        return testing::seaRed(written);
    };
    settings().view.ColourManagement = 1;
    const double converted = reportedSeaRed("on");
    settings().view.ColourManagement = 0;
    const double stored = reportedSeaRed("off");
    const double plain =
        testing::seaRed(QImage(QStringLiteral(PELORA_SOURCE_DIR "/samples/pictures/plain-no-exif.jpg")));
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(converted, plain, 4.0);
    // The two limits leave a gap, so one result cannot satisfy both. If the plain sea measured 60,
    // the converted copy would have to lie within 56 to 64, and the stored one below 52 or above
    // 68.
    EXPECT_GT(std::abs(stored - plain), 8.0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ExifManager, LongFormWithThePictureCopiedBesideTheReport)
{
    openOn("harbour-intel.jpg", "harbour.jpg");
    settings().metadata.ExifFormat = 0;
    settings().metadata.ExifMetaData = 1;
    ASSERT_TRUE(frame->runCommand(4006));
    EXPECT_TRUE(boxes.isEmpty());
    const QString page = read(reports + "/report.htm");
    EXPECT_TRUE(page.contains(QStringLiteral("ac.8000-ms")));
    EXPECT_TRUE(page.contains(QStringLiteral("report_Thambnail.jpg")));
    // The picture goes into a folder named after the report: report.htm gets report.files, and the
    // copy's name also starts with report.
    const QImage copy(reports + "/report.files/report_Thambnail.jpg");
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.height(), 200);
    // A finished command leaves no working copy in the temporary folder.
    EXPECT_FALSE(QFile::exists(temporary + "/report_Thambnail.jpg"));

    auto job = std::make_unique<KesHtmlJob>();
    exif().fillHtml(*job, 0x8001, SaveChoice{"report.htm", reports}, &frame->picture, nullptr);
    const uint32_t blocks[14] = {1, 2, 12, 5, 6, 7, 8, 9, 10, 11, 3, 4, 12, 25};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(job->Blocks[i], blocks[i]) << i;
    EXPECT_EQ(job->HeaderItems.Count, 2u);
    EXPECT_EQ(QString::fromUtf8(job->TextA[0]), QStringLiteral("Name : harbour.jpg"));
    EXPECT_EQ(QString::fromUtf8(job->PictureName), QStringLiteral("report_Thambnail.jpg"));
    EXPECT_EQ(job->PictureHeight, 200);
    // Filling the record directly makes a reduced copy too, but no command follows to clear it
    // away, so the test removes it.
    QFile::remove(QString::fromUtf8(job->PicturePath));

    auto longJob = std::make_unique<KesLongHtmlJob>();
    exif().fillLongHtml(*longJob, 0x8001);
    EXPECT_EQ(longJob->Properties.Count, 7u);
    EXPECT_EQ(longJob->Extras.Count, 8u);
    EXPECT_STREQ(longJob->Extras.Values[0], "ac.8000-ms");
    EXPECT_STREQ(longJob->Extras.Middles[3], "string");

    // Kept to look at when asked for.
    const QByteArray out = qgetenv("PELORA_RENDER_DIR");
    if (!out.isEmpty()) {
        QFile::copy(reports + "/report.htm", QString::fromLocal8Bit(out) + "/report.htm");
        // QFile::copy does not create folders, so the subfolder has to exist before the picture is
        // copied.
        QDir().mkpath(QString::fromLocal8Bit(out) + "/report.files");
        QFile::copy(reports + "/report.files/report_Thambnail.jpg",
                    QString::fromLocal8Bit(out) + "/report.files/report_Thambnail.jpg");
    }
}

TEST_F(ExifManager, CsvReportAndACancelledDialog)
{
    openOn("meadow-motorola.jpg", "meadow.jpg");
    cancel = true;
    ASSERT_TRUE(frame->runCommand(4005));
    // No file after the cancelled run also proves that the CSV read below comes from the second
    // run.
    EXPECT_FALSE(QFile::exists(reports + "/report.csv"));
    cancel = false;
    ASSERT_TRUE(frame->runCommand(4005));
    EXPECT_EQ(requests.last().filter, QStringLiteral("CSV (*.csv)|*.csv||"));
    const QString csv = read(reports + "/report.csv");
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\"Name\",\"meadow.jpg\"\r\n")));
    // The pattern stops after 0x, so it requires a hexadecimal value without fixing which one.
    EXPECT_TRUE(csv.contains(QStringLiteral("\"Exif\",\"0x")));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ExifManager, NamesAndSettingsAreEscapedInThePage)
{
    // The name mixes a percent sign, which must come through unchanged, with characters that HTML
    // reserves: <b>& has to appear as &lt;b&gt;&amp;.
    openOn("harbour-intel.jpg", "50%<b>&.jpg");
    qstrncpy(settings().metadata.Author, "<i>Ann</i>", sizeof settings().metadata.Author);
    settings().metadata.ExifFormat = 8192;
    settings().metadata.ExifMetaData = 1;
    ASSERT_TRUE(frame->runCommand(4007));
    const QString page = read(reports + "/report.htm");
    EXPECT_TRUE(page.contains(QStringLiteral("Metadata of 50%&lt;b&gt;&amp;.jpg")));
    // Finding the escaped name once is not enough; this fails if the raw name turns up anywhere
    // else in the page.
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;i&gt;Ann&lt;/i&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<i>Ann")));
    // Escaping belongs to the page only. The default report name becomes a file name, so it keeps
    // the characters as they are.
    EXPECT_EQ(exif().DefaultReportName, QStringLiteral("50%<b>&.jpg"));
}

TEST_F(ExifManager, InformationTextsSplitAtTheFirstColon)
{
    openOn("harbour-intel.jpg", "harbour.jpg");
    // Both halves are trimmed, and only the first colon divides: " Time : 12:30:00 " gives Time
    // and 12:30:00. A text without a colon becomes a value with an empty key, and a lone colon
    // leaves both empty.
    exif().SetFileInformation({QStringLiteral("  no colon here  "),
                               QStringLiteral(" Time : 12:30:00 "),
                               QStringLiteral(":"),
                               {},
                               {},
                               {},
                               {}});
    EXPECT_EQ(exif().InfoKeys[0], QString());
    EXPECT_EQ(exif().InfoValues[0], QStringLiteral("no colon here"));
    EXPECT_EQ(exif().InfoKeys[1], QStringLiteral("Time"));
    EXPECT_EQ(exif().InfoValues[1], QStringLiteral("12:30:00"));
    EXPECT_EQ(exif().InfoKeys[2], QString());
    EXPECT_EQ(exif().InfoValues[2], QString());
    // The default report name follows the value of the first text, here the trimmed one without a
    // key.
    EXPECT_EQ(exif().DefaultReportName, QStringLiteral("no colon here"));
}

TEST_F(ExifManager, FirstRunStartsInTheReportsFolderUnderPictures)
{
    openOn("harbour-intel.jpg", "harbour.jpg");
    settings().StartUp = 1;
    const SaveRequest request = exif().saveRequest(0);
    EXPECT_TRUE(request.startFolder.endsWith(QStringLiteral("/Pelora/Reports")));
    // The folder must exist by the time the request is returned, not merely be named in it.
    EXPECT_TRUE(QFileInfo(request.startFolder).isDir());
    EXPECT_EQ(request.defaultExtension, QStringLiteral(".csv"));
}

// The dialog itself, as the user meets it: one working filter, and a name
// typed without an extension saved with the report's.
TEST_F(ExifManager, TheSaveDialogOffersTheFormAndAddsItsExtension)
{
    openOn("harbour-intel.jpg", "harbour.jpg");
    SaveRequest request = exif().saveRequest(0);
    request.startFolder = reports;
    QStringList offered;
    // runSaveDialog blocks until the dialog closes, so the steps that work it are queued first and
    // run inside the dialog's own event loop.
    QTimer::singleShot(0, frame.get(), [&offered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->nameFilters();
        // This is the object name Qt gives the name field in its own widget dialog; a native
        // platform dialog has no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("typed"));
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<SaveChoice> choice = CExifManager::runSaveDialog(frame.get(), request);
    EXPECT_EQ(offered, QStringList{QStringLiteral("CSV (*.csv)")});
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->fileName, QStringLiteral("typed.csv"));
    // Canonical paths resolve symbolic links, so a scratch folder reached through a link still
    // compares equal.
    EXPECT_EQ(QFileInfo(choice->folder).canonicalFilePath(), QFileInfo(reports).canonicalFilePath());
}

} // namespace
} // namespace pelora::viewer
