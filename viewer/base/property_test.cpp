// The settings store against real registry files in a temporary folder.
#include "property.h"
#include "scratch_test.h"
#include "tessel_binder.h"

#include <QDir>

#include <cstring>
#include <optional>

namespace pelora::viewer {
namespace {

// Checks what Load makes of stored registry values and what Save writes back. Most tests seed the
// registry through the library's raw calls, run Load on a new CProperty and compare the record.
// Those that go on to Save first set Loaded to 1 themselves, since Save writes nothing before
// that. To see which values Save touched, stored ones are overwritten with sentinels after Load
// and then compared.
constexpr const char* Key = CProperty::KeyPath;
// Must differ from every number a test expects Save to write, or that write would go unnoticed.
constexpr int32_t Sentinel = 777;

// The helpers reach the registry without going through CProperty, so a mistake in the store cannot
// hide itself.
class Settings : public testing::ScratchTest {
protected:
    // The base class goes first because the pictures path is built from scratch(). A failed
    // assertion here makes GoogleTest skip the test body.
    void SetUp() override
    {
        ScratchTest::SetUp();
        ASSERT_TRUE(tessel.isLoaded());
        pictures = QDir(scratch()).filePath("Pictures");
    }

    void writeDword(const char* name, int32_t value)
    {
        ASSERT_EQ(tessel.tes().tesSetRegData(TES_HKEY_CURRENT_USER, Key, name, TES_REG_DWORD,
                                             reinterpret_cast<const uint8_t*>(&value), 4),
                  0);
    }
    void writeText(const char* name, const QByteArray& text)
    {
        ASSERT_EQ(tessel.tes().tesSetRegData(TES_HKEY_CURRENT_USER, Key, name, TES_REG_SZ,
                                             reinterpret_cast<const uint8_t*>(text.constData()),
                                             static_cast<uint32_t>(text.size())),
                  0);
    }
    std::optional<int32_t> readDword(const char* name)
    {
        int32_t value = 0;
        uint32_t size = 4;
        if (tessel.tes().tesGetRegData(TES_REG_READ, TES_HKEY_CURRENT_USER, Key, name, TES_REG_DWORD,
                                       reinterpret_cast<uint8_t*>(&value), &size) != 0 ||
            size != 4)
            return std::nullopt;
        return value;
    }
    std::optional<QByteArray> readText(const char* name)
    {
        QByteArray buffer(300, '\0');
        uint32_t size = 300;
        if (tessel.tes().tesGetRegData(TES_REG_READ, TES_HKEY_CURRENT_USER, Key, name, TES_REG_SZ,
                                       reinterpret_cast<uint8_t*>(buffer.data()), &size) != 0)
            return std::nullopt;
        // Cutting at the reported size and then at the first zero gives the same text whether or
        // not the stored data ends in a terminator.
        buffer.truncate(size);
        const qsizetype end = buffer.indexOf('\0');
        return end >= 0 ? buffer.left(end) : buffer;
    }

    // A registry as a later run finds it: every value valid.
    void writeValidRegistry()
    {
        // Paired by index with CProperty::ValueNames, so the two orders must match.
        const int32_t values[16] = {212, 8192, 0, 10, 1, 0, 11, 0, 0, 0, 1, 0, 0, 720, 1024, 5000};
        for (int i = 0; i < 16; ++i)
            writeDword(CProperty::ValueNames[i], values[i]);
        writeText("Author", "Ada");
        writeText("Folder", pictures.toUtf8());
    }

    // Overwrites every stored value, so that afterwards the values Save wrote
    // are exactly the ones that differ from the sentinels.
    void overwriteWithSentinels()
    {
        // Only the eighteen table values are covered; switches such as ExifOrientation keep their
        // stored value and have to be read directly.
        for (int i = 0; i < 16; ++i)
            writeDword(CProperty::ValueNames[i], Sentinel);
        writeText("Author", "sentinel");
        writeText("Folder", "sentinel");
    }
    // Lists names in table order, then Author and Folder, and expected lists must follow that
    // order. A value that cannot be read also counts as written, because an empty optional differs
    // from the sentinel.
    QStringList writtenSinceSentinels()
    {
        QStringList written;
        for (int i = 0; i < 16; ++i) {
            if (readDword(CProperty::ValueNames[i]) != Sentinel)
                written << CProperty::ValueNames[i];
        }
        for (const char* name : {"Author", "Folder"}) {
            if (readText(name) != QByteArray("sentinel"))
                written << name;
        }
        return written;
    }

    CTessel tessel{PELORA_BIN_DIR};
    QString pictures;
};

TEST_F(Settings, FirstRunTakesEveryDefaultAndWritesAllEighteenValues)
{
    CProperty property(tessel);
    property.Load();
    const SettingsRecord& s = property.settings();
    const TesVersionInfo& os = property.osVersion();
    EXPECT_EQ(s.window.ApplicationLook, CProperty::lookDefault(int(os.major), int(os.minor)));
    EXPECT_EQ(s.metadata.ExifFormat, 8192);
    EXPECT_EQ(s.metadata.ExifMetaData, 0);
    EXPECT_EQ(s.view.Gamma, 10);
    EXPECT_EQ(s.gesture.RQ_DrawTracks, 1);
    EXPECT_EQ(s.gesture.RQ_PointSize, 0);
    EXPECT_EQ(s.gesture.RQ_TimerElapse, 11);
    EXPECT_EQ(s.gesture.RQ_WipeTracks, 0);
    EXPECT_EQ(s.Menubar, 0);
    EXPECT_EQ(s.window.Pane, 0);
    EXPECT_EQ(s.folder.ShowFolderDialog, 1);
    EXPECT_EQ(s.StartUp, 1);
    EXPECT_EQ(s.Toolbar, 0);
    EXPECT_EQ(s.window.UserHeight, 720);
    EXPECT_EQ(s.window.UserWidth, 1024);
    EXPECT_EQ(s.view.ViewTimerElapse, 5000);
    EXPECT_EQ(QString::fromUtf8(s.Folder), pictures);
    EXPECT_GT(std::strlen(s.metadata.Author), 0u);

    property.Save(); // not loaded yet: a refused start writes nothing
    EXPECT_FALSE(readDword("Gamma").has_value());

    property.Loaded = 1;
    property.Save();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(readDword(CProperty::ValueNames[i]).has_value()) << CProperty::ValueNames[i];
    // The record loaded StartUp as 1, yet 0 is stored: the first-run state is not carried into the
    // next run.
    EXPECT_EQ(readDword("Start-up"), 0);
    EXPECT_EQ(readText("Folder"), pictures.toUtf8());
    EXPECT_EQ(readText("Author"), QByteArray(s.metadata.Author));
}

TEST_F(Settings, LoadValidatesEveryValue)
{
    struct Case {
        const char* name;
        int32_t stored;
        // A negative number stands for the look default, which is worked out at run time.
        int32_t loaded;
    };
    // A stored number is kept, adjusted or replaced by the default. For RQ_TimerElapse, 44 is
    // kept, 5 and 12 become 6 and 16, and 45 falls back to 11. For ApplicationLook, 219 lies above
    // both results of lookLimit and is still kept, while 220 falls back.
    const Case cases[] = {
        {"RQ_TimerElapse", 5, 6},
        {"RQ_TimerElapse", 12, 16},
        {"RQ_TimerElapse", 44, 44},
        {"RQ_TimerElapse", 45, 11},
        {"RQ_TimerElapse", 0, 11},
        {"RQ_TimerElapse", -3, 11},
        {"ViewTimerElapse", 2500, 5000},
        {"ViewTimerElapse", 10000, 10000},
        {"ViewTimerElapse", 11000, 5000},
        {"Gamma", 1, 10},
        {"Gamma", 30, 30},
        {"Menubar", 5, 5},
        {"Menubar", 1, 0},
        {"Pane", 3, 0},
        {"ExifFormat", 8191, 8192},
        {"ApplicationLook", 209, -1},
        {"ApplicationLook", 219, 219},
        {"ApplicationLook", 220, -1},
        {"UserWidth", 1300, 1024},
        {"UserWidth", 1000, 1024},
    };
    // Makes the width cases independent of the real screen: 1300 exceeds the 1280 available and
    // falls back to 1024.
    setWorkAreaOverride(WorkArea{1280, 1024});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        // The registry carries over from case to case, so each check looks only at the field just
        // written.
        writeDword(c.name, c.stored);
        CProperty property(tessel);
        property.Load();
        auto fields = CProperty::dwordFields(property.settings());
        int index = 0;
        // The search has no end test: a case must name one of the sixteen DWORD values, which also
        // keeps index inside fields.
        while (std::strcmp(CProperty::ValueNames[index], c.name) != 0)
            ++index;
        const int32_t expected = c.loaded >= 0 ? c.loaded
                                               : CProperty::lookDefault(int(property.osVersion().major),
                                                                        int(property.osVersion().minor));
        EXPECT_EQ(*fields[index], expected);
    }
    // On a work area 1000 wide the default width is the work area's.
    setWorkAreaOverride(WorkArea{1000, 700});
    // The last case left 1000 stored, the very width expected below. Storing 1300 makes sure the
    // result comes from the default and not from the stored number.
    writeDword("UserWidth", 1300);
    CProperty narrow(tessel);
    narrow.Load();
    EXPECT_EQ(narrow.settings().window.UserWidth, 1000);
    EXPECT_EQ(narrow.settings().window.UserHeight, 700);
}

TEST_F(Settings, ExifOrientationIsOnByDefaultValidatedAndWrittenWhenChanged)
{
    struct Case {
        std::optional<int32_t> stored;
        int32_t loaded;
    };
    // The case without a stored value has to come first: writeValidRegistry does not touch this
    // switch, so later rounds would find the number left by the one before.
    for (const Case& c : {Case{std::nullopt, 1}, Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.stored.value_or(-100));
        writeValidRegistry();
        if (c.stored)
            writeDword(CProperty::OrientationValueName, *c.stored);
        CProperty property(tessel);
        property.Load();
        EXPECT_EQ(property.settings().view.ExifOrientation, c.loaded);
    }
    writeValidRegistry();
    // The loop left -1 stored. Starting from a valid 1 ties the write checked below to the change
    // of the field and not to a replaced invalid value.
    writeDword(CProperty::OrientationValueName, 1);
    CProperty property(tessel);
    property.Load();
    property.Loaded = 1;
    overwriteWithSentinels();
    property.settings().view.ExifOrientation = 0;
    property.Save();
    EXPECT_EQ(readDword(CProperty::OrientationValueName), 0);
}

// Keeping the place when stepping: a flag beside the table, 0 or 1, any
// other stored value read as off; a change is written back.
TEST_F(Settings, KeepZoomIsAFlagThatRoundTrips)
{
    for (const auto& [stored, loaded] :
         {std::pair{1, 1}, std::pair{0, 0}, std::pair{2, 0}, std::pair{-1, 0}}) {
        writeDword("KeepZoom", stored);
        CProperty property(tessel);
        property.Load();
        EXPECT_EQ(property.settings().view.KeepZoom, loaded) << stored;
    }
    writeDword("KeepZoom", 0);
    {
        CProperty property(tessel);
        property.Load();
        property.Loaded = 1;
        property.settings().view.KeepZoom = 1;
        property.Save();
    }
    EXPECT_EQ(readDword("KeepZoom"), 1);
}

TEST_F(Settings, LooksDependOnTheOperatingSystem)
{
    EXPECT_EQ(CProperty::lookLimit(5), 214);
    EXPECT_EQ(CProperty::lookLimit(6), 218);
    // New users get the desktop's look on every system.
    EXPECT_EQ(CProperty::lookDefault(5, 1), SystemLook);
    EXPECT_EQ(CProperty::lookDefault(6, 2), SystemLook);
    writeDword("ApplicationLook", 217);
    CProperty property(tessel);
    property.Load();
    const int major = int(property.osVersion().major);
    // 217 is within the limit of 218 and kept; where the limit is 214 it is expected as 213, not
    // as the default look. A given system exercises just one branch.
    EXPECT_EQ(property.settings().window.ApplicationLook, major <= 5 ? 213 : 217);
}

TEST_F(Settings, ALaterRunWritesOnlyWhatChanged)
{
    writeValidRegistry();
    CProperty property(tessel);
    property.Load();
    // Save writes all eighteen values on a first run, so the test means something only if the
    // store sees a later one.
    ASSERT_EQ(property.settings().StartUp, 0);
    property.Loaded = 1;
    // Placed after Load, so the registry no longer matches what was loaded. If Save compared the
    // record with the registry, it would write far more than Gamma.
    overwriteWithSentinels();

    property.settings().view.Gamma = 22;
    // The folder differs only in letter case: not written.
    const QByteArray upper = pictures.toUpper().toUtf8();
    std::memcpy(property.settings().Folder, upper.constData(), upper.size() + 1);
    property.Save();
    EXPECT_EQ(writtenSinceSentinels(), QStringList{"Gamma"});
    EXPECT_EQ(readDword("Gamma"), 22);
}

TEST_F(Settings, RoundedAndDefaultedValuesAreWrittenOnlyWhenTheyDiffer)
{
    writeValidRegistry();
    writeDword("RQ_TimerElapse", 5);                    // loads as 6, which counts as loaded
    writeDword("ViewTimerElapse", 2500);                // invalid: defaulted, so written back
    writeText("Folder", (pictures + "/gone").toUtf8()); // no such folder
    CProperty property(tessel);
    property.Load();
    EXPECT_EQ(property.settings().gesture.RQ_TimerElapse, 6);
    EXPECT_EQ(QString::fromUtf8(property.settings().Folder), pictures);
    property.Loaded = 1;
    overwriteWithSentinels();
    property.Save();
    // RQ_TimerElapse is absent because its adjusted 6 counts as the loaded value, while the
    // replaced 2500 and the replaced folder count as changes.
    EXPECT_EQ(writtenSinceSentinels(), (QStringList{"ViewTimerElapse", "Folder"}));
    EXPECT_EQ(readText("Folder"), pictures.toUtf8());
}

TEST_F(Settings, AuthorsUpToThirtyOneCharactersRoundTrip)
{
    for (const QByteArray& author : {QByteArray(20, 'a'), QByteArray(31, 'b')}) {
        SCOPED_TRACE(author.size());
        writeValidRegistry();
        {
            CProperty property(tessel);
            property.Load();
            std::memcpy(property.settings().metadata.Author, author.constData(), author.size() + 1);
            property.Loaded = 1;
            property.Save();
        }
        EXPECT_EQ(readText("Author"), author);
        CProperty again(tessel);
        again.Load();
        EXPECT_EQ(QByteArray(again.settings().metadata.Author), author);
    }
    // Thirty-two characters leave no room for the terminator: the login name.
    writeText("Author", QByteArray(32, 'c'));
    CProperty tooLong(tessel);
    tooLong.Load();
    // Thirty-one letters would mean the text had been cut to fit. The login name varies by
    // machine, so the next check asks only that it is not empty.
    EXPECT_NE(QByteArray(tooLong.settings().metadata.Author), QByteArray(31, 'c'));
    EXPECT_GT(std::strlen(tooLong.settings().metadata.Author), 0u);
}

TEST_F(Settings, FolderAccessorsFallBackToThePictureFolder)
{
    CProperty property(tessel);
    property.Load();
    property.SetFolder(QStringLiteral("/srv/photos"));
    EXPECT_EQ(property.GetFolder(), QStringLiteral("/srv/photos"));
    property.SetFolder(QString(260, u'x'));
    EXPECT_EQ(property.GetFolder(), pictures);
    EXPECT_EQ(property.EditSettings(), 0); // no settings dialog yet: nothing changes

    // Without a pictures folder, the home folder.
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    // Set again now that the pictures folder is gone: the same overlong path, which led to that
    // folder above, now leads to the home folder, here scratch().
    property.SetFolder(QString(260, u'x'));
    EXPECT_EQ(property.GetFolder(), scratch());
    // Nothing was saved in this test, so the new store finds no Folder value and has to take its
    // default.
    CProperty fresh(tessel);
    fresh.Load();
    EXPECT_EQ(fresh.GetFolder(), scratch());
}

} // namespace
} // namespace pelora::viewer
