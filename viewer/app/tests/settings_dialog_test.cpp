// The settings sheet with the real resource library: the pages' values and
// limits, which groups an OK takes over, and the tolerant-recognition and
// colour settings between the registry and the pages.
#include "settings_dialog.h"

#include "dialog_template.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "property.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <cstring>

namespace pelora::viewer {
namespace {

// Drives CDlgProperty without a user. Most sheet tests fill the groups, hand them to Start, open a
// page with ShowPage, work its controls, then call accept or reject and read the groups back
// through Result, where Applied 1 marks a group to take over. Two tests go through EditSettings or
// command 4050 instead; there the sheet is modal, and a queued timer works it from inside.
// SettingsSheet keeps an application for its resources, while TolerantSetting works with a CTessel
// and checks CProperty's Load and Save against registry values it reads and writes itself.
class SettingsSheet : public testing::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Fixed before the application starts, so that the size limits (1280 and 800 at most) do
        // not depend on the machine's screen.
        setWorkAreaOverride(WorkArea{1280, 800});
        app = startApp({scratch()});
        // A fatal failure in SetUp skips the test body, so the tests use app without checking it
        // again.
        ASSERT_NE(app, nullptr);
        groups.folder.ShowFolderDialog = 1;
        groups.view = {0, 5000, 25};
        groups.window = {0, 720, 1, 1024, 216};
        groups.gesture = {0, 1, 0, 1, 10, 0};
        groups.metadata.ExifFormat = 8192;
        std::strcpy(groups.metadata.Author, "Ada");
    }
    // The override outlives the fixture object, so it is cleared here or a later test would
    // compute its limits from it. The application goes before the base fixture it was started in.
    void TearDown() override
    {
        app.reset();
        setWorkAreaOverride(std::nullopt);
        ViewerTest::TearDown();
    }
    // The sheets in the test bodies use this application's resources. They are locals, so they are
    // gone before TearDown destroys it.
    std::unique_ptr<CPeloraApp> app;
    // The values a sheet starts from. A test that needs others must change them before it calls
    // Start.
    SettingsGroups groups;
};

TEST_F(SettingsSheet, ViewAndGesturePagesShowTheirValues)
{
    CDlgProperty sheet(app->resources(), 6, nullptr);
    sheet.Start(groups);
    sheet.ShowPage(1);
    // The cast is unchecked, so the index must match the class: page 1 is CPropertyPage1, page 2
    // CPropertyPage2 and so on.
    auto* view = static_cast<CPropertyPage1*>(sheet.page(1));
    // The slider counts gamma in tenths: 25 reads "2.5".
    EXPECT_EQ(view->gammaText(), "2.5");
    EXPECT_EQ(view->gammaSlider()->value(), 25);
    EXPECT_EQ(view->gammaSlider()->pageStep(), 2);
    EXPECT_EQ(view->periodText(), "5 sec.");
    // The slider counts seconds and the group milliseconds, so 8 here comes back as 8000 after
    // accept.
    view->periodSlider()->setValue(8);
    EXPECT_EQ(view->periodText(), "8 sec.");
    EXPECT_TRUE(view->modified());
    ASSERT_NE(view->keepZoomBox(), nullptr);
    EXPECT_FALSE(view->keepZoomBox()->isChecked());
    view->keepZoomBox()->click();

    sheet.ShowPage(3);
    auto* gesture = static_cast<CPropertyPage3*>(sheet.page(3));
    // The gesture slider holds steps, not milliseconds. The stored 10 lands on step 5, which reads
    // 11, and step 9 stands for 44.
    EXPECT_EQ(gesture->periodSlider()->value(), 5);
    EXPECT_EQ(gesture->periodText(), "11 msec.");
    gesture->periodSlider()->setValue(9);
    EXPECT_EQ(gesture->selectedPeriod(), 44);

    // Without drawn tracks there is nothing to size or wipe.
    auto* draw = control<QCheckBox>(gesture, 2036);
    auto* points = control<QCheckBox>(gesture, 2037);
    auto* tolerant = control<QCheckBox>(gesture, 2039);
    ASSERT_NE(tolerant, nullptr);
    EXPECT_TRUE(points->isChecked());
    draw->click();
    EXPECT_FALSE(points->isChecked());
    EXPECT_FALSE(points->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(gesture, 2038)->isEnabled());
    // Drawing the tracks again frees the dependent boxes but does not restore their ticks. That is
    // why the result has RQ_DrawTracks 1 and RQ_PointSize 0.
    draw->click();
    EXPECT_TRUE(points->isEnabled());
    EXPECT_FALSE(points->isChecked());
    tolerant->click();

    sheet.accept();
    const SettingsGroupPointers result = sheet.Result();
    EXPECT_EQ(result.view->Applied, 1);
    EXPECT_EQ(result.view->ViewTimerElapse, 8000);
    EXPECT_EQ(result.view->KeepZoom, 1);
    EXPECT_EQ(result.gesture->Applied, 1);
    EXPECT_EQ(result.gesture->RQ_TimerElapse, 44);
    EXPECT_EQ(result.gesture->RQ_DrawTracks, 1);
    EXPECT_EQ(result.gesture->RQ_PointSize, 0);
    EXPECT_EQ(result.gesture->RQ_Tolerant, 1);
}

TEST_F(SettingsSheet, WindowPageAcceptsOnlySizesInsideTheWorkArea)
{
    CDlgProperty sheet(app->resources(), 6, nullptr);
    sheet.Start(groups);
    sheet.ShowPage(2);
    auto* window = static_cast<CPropertyPage2*>(sheet.page(2));
    // The string is itself a printf format taking four integers: least and greatest width, then
    // least and greatest height. A translation must keep their number and order.
    EXPECT_EQ(window->rangeText()->text(),
              QString::asprintf(app->resources().string(3550).toUtf8().constData(), 1024, 1280, 680, 800));
    // The nine looks and the system look.
    EXPECT_EQ(window->lookBox()->count(), 10);
    // Entries follow the look numbers from 210 up, so look 216 is entry 6.
    EXPECT_EQ(window->lookBox()->currentIndex(), 6);
    EXPECT_TRUE(control<QRadioButton>(window, 2031)->isChecked());
    EXPECT_EQ(window->heightEdit()->maxLength(), 3);
    EXPECT_EQ(window->widthEdit()->maxLength(), 4);
    EXPECT_TRUE(sheet.okEnabled());

    struct Case {
        const char* height;
        const char* width;
        bool heightValid, widthValid;
    };
    // Both limits are inclusive: 679 is one short of the least height and 1281 one over the
    // greatest width, while 800 by 1280 is just accepted. "750px" passes because the edit's
    // maximum length of 3 cuts it to "750".
    for (const Case& c : {Case{"679", "1024", false, true}, Case{"680", "1281", true, false},
                          Case{"800", "1280", true, true}, Case{"abc", "1100", false, true},
                          Case{"700", "", true, false}, Case{"750px", "1200", true, true}}) {
        SCOPED_TRACE(std::string(c.height) + " x " + c.width);
        window->heightEdit()->setText(c.height);
        window->widthEdit()->setText(c.width);
        EXPECT_EQ(window->heightValid(), c.heightValid);
        EXPECT_EQ(window->widthValid(), c.widthValid);
        EXPECT_EQ(sheet.okEnabled(), c.heightValid && c.widthValid);
        // isHidden gives the label's own state. isVisible would also depend on whether its parents
        // are on the screen.
        EXPECT_EQ(window->heightWarning()->isHidden(), c.heightValid);
        EXPECT_EQ(window->widthWarning()->isHidden(), c.widthValid);
    }
    // The width is still the valid 1200 of the last case, so the height alone makes accept refuse.
    // The sheet stays usable afterwards.
    window->heightEdit()->setText("300");
    sheet.accept(); // refused while a size is invalid
    EXPECT_EQ(sheet.Result().window->Applied, 0);

    // A smaller screen narrows the ranges: 1200 is no longer a valid width.
    window->heightEdit()->setText("700");
    window->widthEdit()->setText("1200");
    EXPECT_TRUE(sheet.okEnabled());
    // The new area counts once RecomputeLimits runs. Height 700 still fits under 760, but width
    // 1200 is over 1100, so the OK is refused until 1050 is typed.
    setWorkAreaOverride(WorkArea{1100, 760});
    window->RecomputeLimits();
    EXPECT_FALSE(window->widthValid());
    EXPECT_FALSE(sheet.okEnabled());
    window->widthEdit()->setText("1050");

    window->lookBox()->setCurrentIndex(2);
    control<QRadioButton>(window, 2032)->click();
    sheet.accept();
    const WindowGroup& w = *sheet.Result().window;
    EXPECT_EQ(w.Applied, 1);
    EXPECT_EQ(w.ApplicationLook, 212);
    EXPECT_EQ(w.Pane, 2);
    EXPECT_EQ(w.UserHeight, 700);
    EXPECT_EQ(w.UserWidth, 1050);
}

TEST_F(SettingsSheet, OlderSystemOffersFiveLooks)
{
    // With 5 instead of 6 the list has five looks and the system look. Look 216 would be entry 6,
    // past the end of these six entries, and entry 3 is selected instead.
    CDlgProperty sheet(app->resources(), 5, nullptr);
    sheet.Start(groups);
    sheet.ShowPage(2);
    auto* window = static_cast<CPropertyPage2*>(sheet.page(2));
    EXPECT_EQ(window->lookBox()->count(), 6);
    EXPECT_EQ(window->lookBox()->currentIndex(), 3);
}

TEST_F(SettingsSheet, TheSystemLookIsTheLastEntry)
{
    groups.window.ApplicationLook = SystemLook;
    CDlgProperty sheet(app->resources(), 6, nullptr);
    sheet.Start(groups);
    sheet.ShowPage(2);
    auto* window = static_cast<CPropertyPage2*>(sheet.page(2));
    EXPECT_EQ(window->lookBox()->currentIndex(), 9);
    EXPECT_EQ(window->lookBox()->currentText(), app->resources().string(3551));
    // Leaving the entry and coming back makes the page derive the value from the list again: entry
    // 9 must give SystemLook, not 210 + 9.
    window->lookBox()->setCurrentIndex(1);
    window->lookBox()->setCurrentIndex(9);
    sheet.accept();
    EXPECT_EQ(sheet.Result().window->ApplicationLook, SystemLook);
}

TEST_F(SettingsSheet, OnlyPagesThatWereShownAreTakenOver)
{
    CDlgProperty sheet(app->resources(), 6, nullptr);
    groups.folder.Applied = 1; // the sheet clears what it is handed
    sheet.Start(groups);
    sheet.ShowPage(4);
    auto* metadata = static_cast<CPropertyPage4*>(sheet.page(4));
    EXPECT_EQ(metadata->authorEdit()->text(), "Ada");
    EXPECT_TRUE(control<QRadioButton>(metadata, 2047)->isChecked());
    // The edit takes 32 characters but the group keeps 31 bytes and the terminating zero, so the
    // final 5 is lost.
    metadata->authorEdit()->setText(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")); // 32, the edit's most
    control<QRadioButton>(metadata, 2046)->click();
    sheet.accept();

    const SettingsGroupPointers r = sheet.Result();
    EXPECT_EQ(r.metadata->Applied, 1);
    EXPECT_STREQ(r.metadata->Author, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(std::strlen(r.metadata->Author), 31u);
    EXPECT_EQ(r.metadata->ExifFormat, 0);
    EXPECT_EQ(r.view->Applied, 0);
    EXPECT_EQ(r.window->Applied, 0);
    EXPECT_EQ(r.gesture->Applied, 0);
    // The first page is shown when the sheet starts, so its group comes back
    // too, unchanged.
    EXPECT_EQ(r.folder->Applied, 1);
    EXPECT_EQ(r.folder->ShowFolderDialog, 1);
}

TEST_F(SettingsSheet, AuthorIsTrimmedAndCutWithoutSplittingACharacter)
{
    // 15 two-byte letters fill 30 bytes; the 16th would end at byte 32.
    for (auto [typed, kept] : {std::pair{QStringLiteral("  Ada Lovelace "), QStringLiteral("Ada Lovelace")},
                               {QString(16, QChar(0x00E9)), QString(15, QChar(0x00E9))}}) {
        CDlgProperty sheet(app->resources(), 6, nullptr);
        sheet.Start(groups);
        sheet.ShowPage(4);
        static_cast<CPropertyPage4*>(sheet.page(4))->authorEdit()->setText(typed);
        sheet.accept();
        // Decoding as UTF-8 would expose a split letter: a plain cut at 31 bytes would keep the
        // first half of the sixteenth.
        EXPECT_EQ(QString::fromUtf8(sheet.Result().metadata->Author), kept);
    }
}

TEST_F(SettingsSheet, CancelTakesOverNothing)
{
    CDlgProperty sheet(app->resources(), 6, nullptr);
    sheet.Start(groups);
    // With each page shown, an accept would take over all the groups, so the zeros below are due
    // to reject alone.
    for (int i = 0; i < CDlgProperty::PageCount; ++i)
        sheet.ShowPage(i);
    sheet.reject();
    const SettingsGroupPointers r = sheet.Result();
    for (int32_t applied :
         {r.folder->Applied, r.view->Applied, r.window->Applied, r.gesture->Applied, r.metadata->Applied})
        EXPECT_EQ(applied, 0);
}

// The settings command end to end: the modal sheet, the groups taken over
// and the gesture library configured again with the tolerant bit.
TEST_F(SettingsSheet, EditSettingsTakesOverTheGesturePageAndReconfiguresStrokes)
{
    CProperty& property = *app->property();
    // The parent is given as a function, so the main frame is looked up when it is called and not
    // at installation.
    installSettingsSheet(property, app->resources(),
                         [this] { return static_cast<QWidget*>(app->mainFrame()); });
    QList<int32_t> flags;
    property.configureGestures = [&flags](const GestureGroup& gesture) {
        flags.append(CProperty::gestureFlags(gesture));
    };
    const int32_t look = property.settings().window.ApplicationLook;
    // Queued before EditSettings because that call blocks in the sheet's own event loop. The timer
    // fires inside that loop, where the sheet is the active modal widget, and its accept lets the
    // call return.
    QTimer::singleShot(0, [] {
        auto* sheet = dynamic_cast<CDlgProperty*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->ShowPage(3);
        control<QCheckBox>(sheet->page(3), 2039)->click();
        sheet->accept();
    });
    EXPECT_EQ(property.EditSettings(), 0);
    EXPECT_EQ(property.settings().window.ApplicationLook, look);
    EXPECT_EQ(property.settings().gesture.RQ_Tolerant, 1);
    // One OK must configure the gestures exactly once. The mask below leaves the other flags out
    // of the comparison.
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags[0] & 0x10000, 0x10000);
}

// Command 4050: a new look is only noted (string 3617); it applies at the
// next start.
TEST_F(SettingsSheet, SettingsCommandTellsThatANewLookWaitsForARestart)
{
    const int32_t look = app->property()->settings().window.ApplicationLook;
    const qsizetype boxesBefore = boxCodes().size(); // the empty folder's at start
    QTimer::singleShot(0, [look] {
        auto* sheet = dynamic_cast<CDlgProperty*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->ShowPage(2);
        auto* window = static_cast<CPropertyPage2*>(sheet->page(2));
        // Picks an entry sure to differ from the current look: entry 0 is 210, so entry 1 is taken
        // when 210 is already set.
        window->lookBox()->setCurrentIndex(look == 210 ? 1 : 0);
        sheet->accept();
    });
    EXPECT_TRUE(app->mainFrame()->runCommand(4050));
    EXPECT_NE(app->property()->settings().window.ApplicationLook, look);
    EXPECT_EQ(boxCodes().mid(boxesBefore), QList<int>{3617});
}

// Reaches the registry through the same CTessel that each CProperty is built on, so a test can
// plant a value before Load and see what Save left without relying on CProperty's own reading and
// writing.
class TolerantSetting : public testing::ViewerTest {
protected:
    // Any failed read counts as no value. The size goes in as 4, the bytes of a DWORD, and the
    // bits are read back as signed.
    std::optional<int32_t> stored(const char* name = CProperty::TolerantValueName)
    {
        uint32_t size = 4;
        int32_t value = 0;
        if (tessel.tes().tesGetRegData(TES_REG_READ, TES_HKEY_CURRENT_USER, CProperty::KeyPath, name,
                                       TES_REG_DWORD, reinterpret_cast<uint8_t*>(&value), &size) != 0)
            return std::nullopt;
        return value;
    }
    void store(int32_t value, const char* name = CProperty::TolerantValueName)
    {
        tessel.tes().tesSetRegData(TES_HKEY_CURRENT_USER, CProperty::KeyPath, name, TES_REG_DWORD,
                                   reinterpret_cast<const uint8_t*>(&value), 4);
    }
    CTessel tessel{PELORA_BIN_DIR};
};

TEST_F(TolerantSetting, LoadsWithTheGestureValuesAndIsSavedWhenChanged)
{
    struct Case {
        std::optional<int32_t> before;
        int32_t loaded;
    };
    // The missing value has to come first, since Save writes the value and the later cases then
    // find one. A bad 7 falls back to the default 0 and is not taken as on.
    for (const Case& c : {Case{std::nullopt, 0}, Case{1, 1}, Case{0, 0}, Case{7, 0}}) {
        // A missing value is traced as -1.
        SCOPED_TRACE(c.before.value_or(-1));
        if (c.before)
            store(*c.before);
        CProperty property(tessel);
        property.Load();
        EXPECT_EQ(property.settings().gesture.RQ_Tolerant, c.loaded);
        property.settings().StartUp = 0;
        property.Loaded = 1;
        property.Save();
        // A missing or bad value is written back as its default.
        EXPECT_EQ(stored(), c.loaded);
    }
    // The loop's last case left 0 stored, so the 1 found at the end can only come from this
    // change.
    CProperty property(tessel);
    property.Load();
    property.settings().StartUp = 0;
    property.settings().gesture.RQ_Tolerant = 1;
    property.Loaded = 1;
    property.Save();
    EXPECT_EQ(stored(), 1);
}

// Colour management is on unless the user turned it off: a missing or bad
// value loads as on and is written back so.
TEST_F(TolerantSetting, ColourManagementLoadsOnByDefaultAndIsSavedWhenChanged)
{
    // Passed to both helpers, which otherwise work on the tolerant value.
    const char* name = CProperty::ColourManagementValueName;
    struct Case {
        std::optional<int32_t> before;
        int32_t loaded;
    };
    // The default is the opposite of the tolerant setting's: missing and -3 both load as 1, and
    // only a stored 0 keeps it off. The missing case again comes before any Save.
    for (const Case& c : {Case{std::nullopt, 1}, Case{0, 0}, Case{1, 1}, Case{-3, 1}}) {
        SCOPED_TRACE(c.before.value_or(-1));
        if (c.before)
            store(*c.before, name);
        CProperty property(tessel);
        property.Load();
        EXPECT_EQ(property.settings().view.ColourManagement, c.loaded);
        property.settings().StartUp = 0;
        property.Loaded = 1;
        property.Save();
        EXPECT_EQ(stored(name), c.loaded);
    }
}

TEST_F(SettingsSheet, ViewPageTurnsColourManagementOff)
{
    CDlgProperty sheet(app->resources(), 6, nullptr);
    sheet.Start(groups);
    sheet.ShowPage(1);
    auto* view = static_cast<CPropertyPage1*>(sheet.page(1));
    ASSERT_NE(view->colourManagementBox(), nullptr);
    // SetUp gives the view group three values and leaves ColourManagement at its own default,
    // which is on, so a single click turns it off.
    EXPECT_TRUE(view->colourManagementBox()->isChecked());
    view->colourManagementBox()->click();
    EXPECT_TRUE(view->modified());
    sheet.accept();
    EXPECT_EQ(sheet.Result().view->Applied, 1);
    EXPECT_EQ(sheet.Result().view->ColourManagement, 0);
}

} // namespace
} // namespace pelora::viewer
