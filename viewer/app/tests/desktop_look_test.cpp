// The system look: where the desktop's light or dark choice is read from,
// and the viewer started with it (screenshots in both, for looking at).
#include "desktop_look.h"
#include "looks.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>

namespace pelora::viewer {
namespace {

// Replaces the whole file, so a test can write one path again and again without remains of the
// longer text before. The file is closed when the QFile goes out of scope, so the text can be read
// as soon as this returns.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Cuts the tests off from the desktop they run on: the settings folder is moved into the scratch
// folder, and each test writes there what the desktop is supposed to say.
class SystemLookTest : public testing::ViewerTest {
protected:
    void SetUp() override
    {
        // The base class is set up first here and torn down last, so its scratch folder is there
        // for everything in between.
        ViewerTest::SetUp();
        // No desktop portal: the files below are what the desktop says.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-pelora-test-bus");
        config = scratch() + "/config";
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        // The variable outranks the settings files, so one inherited from the user's session would
        // decide the result in their place.
        qunsetenv("GTK_THEME");
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        ViewerTest::TearDown();
    }
    QString config;
};

TEST_F(SystemLookTest, TheDesktopsChoiceIsReadWhereDesktopsKeepIt)
{
    EXPECT_EQ(schemeFromPortalValue(1), ColourScheme::Dark);
    EXPECT_EQ(schemeFromPortalValue(2), ColourScheme::Light);
    EXPECT_EQ(schemeFromPortalValue(0), ColourScheme::Unknown);
    const struct {
        const char* theme;
        ColourScheme scheme;
    } themes[] = {{"Adwaita:dark", ColourScheme::Dark},
                  {"Yaru-dark", ColourScheme::Dark},
                  {"Adwaita", ColourScheme::Light},
                  {"", ColourScheme::Unknown}};
    for (const auto& t : themes)
        EXPECT_EQ(schemeFromGtkTheme(QString::fromLatin1(t.theme)), t.scheme) << t.theme;

    // The rows also fix the precedence: the preference, written as 1 or true, makes the second row
    // dark although its theme is plain Adwaita. Without it the theme name decides, and a file with
    // neither key gives Unknown, not Light.
    const struct {
        const char* ini;
        ColourScheme scheme;
    } gtk[] = {
        {"[Settings]\ngtk-application-prefer-dark-theme=1\n", ColourScheme::Dark},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\ngtk-theme-name=Adwaita\n", ColourScheme::Dark},
        {"[Settings]\ngtk-theme-name=Arc-Dark\n", ColourScheme::Dark},
        {"[Settings]\ngtk-application-prefer-dark-theme=0\n", ColourScheme::Light},
        {"[Settings]\ngtk-font-name=Cantarell 11\n", ColourScheme::Unknown},
    };
    const QString ini = config + "/gtk-3.0/settings.ini";
    for (const auto& g : gtk) {
        writeText(ini, g.ini);
        EXPECT_EQ(schemeFromGtkSettings(ini), g.scheme) << g.ini;
    }
    EXPECT_EQ(schemeFromGtkSettings(config + "/missing.ini"), ColourScheme::Unknown);

    const QString kde = config + "/kdeglobals";
    // No theme name is involved here, just the window's background colour, so brightness decides:
    // 35,38,41 is nearly black and 239,240,241 nearly white.
    writeText(kde, "[Colors:Window]\nBackgroundNormal=35,38,41\n");
    EXPECT_EQ(schemeFromKdeGlobals(kde), ColourScheme::Dark);
    writeText(kde, "[Colors:Window]\nBackgroundNormal=239,240,241\n");
    EXPECT_EQ(schemeFromKdeGlobals(kde), ColourScheme::Light);

    // The environment comes before the files.
    writeText(ini, "[Settings]\ngtk-application-prefer-dark-theme=0\n");
    // The variable says dark while both files say light, so a dark result can come only from the
    // variable. Once it is unset, the files decide.
    qputenv("GTK_THEME", "Adwaita:dark");
    EXPECT_EQ(desktopColourScheme(), ColourScheme::Dark);
    qunsetenv("GTK_THEME");
    EXPECT_EQ(desktopColourScheme(), ColourScheme::Light);
}

TEST_F(SystemLookTest, ADarkDesktopGetsADarkPaletteAndALightOneItsOwn)
{
    // The palette comes from the style and not from QApplication::palette(), which may already
    // have been changed by a look.
    const DesktopLook light{QStringLiteral("Fusion"), QApplication::style()->standardPalette()};
    // For the generated dark palette just the scheme is checked, so its colours may be tuned
    // freely; the other cases below must return the platform's palette unchanged.
    EXPECT_EQ(schemeOfPalette(systemPalette(light, ColourScheme::Dark)), ColourScheme::Dark);
    EXPECT_EQ(systemPalette(light, ColourScheme::Light), light.palette);
    EXPECT_EQ(systemPalette(light, ColourScheme::Unknown), light.palette);
    // A platform whose own palette is dark already keeps it.
    QPalette platformDark = light.palette;
    // Changing the window colour alone is enough for the palette to count as dark.
    platformDark.setColor(QPalette::Window, QColor(20, 30, 40));
    const DesktopLook dark{QStringLiteral("Fusion"), platformDark};
    EXPECT_EQ(systemPalette(dark, ColourScheme::Dark), platformDark);
}

// A new user starts with the system look; shown on a light and a dark
// desktop (set through the GTK settings file), with the viewer's icons.
TEST_F(SystemLookTest, NewUsersStartWithTheDesktopsLook)
{
    const QString folder = scratch() + "/pictures";
    QDir().mkpath(folder);
    for (int i = 0; i < 3; ++i)
        testing::writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i), 640, 420);
    const QString shots = qEnvironmentVariable("PELORA_RENDER_DIR", scratch());
    // The settings file is written before the viewer starts, because the palette is checked right
    // after the start with no later switch.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        writeText(config + "/gtk-3.0/settings.ini", dark ? "[Settings]\ngtk-application-prefer-dark-theme=1\n"
                                                         : "[Settings]\ngtk-theme-name=Adwaita\n");
        // Settings kept from the light pass would mean that the dark pass no longer starts as a
        // new user.
        QDir(registryFolder()).removeRecursively();
        QDir().mkpath(registryFolder());
        auto app = startApp({folder});
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->property()->settings().window.ApplicationLook, SystemLook);
        EXPECT_EQ(schemeOfPalette(QApplication::palette()), dark ? ColourScheme::Dark : ColourScheme::Light);
        CMainFrame* frame = app->mainFrame();
        frame->runCommand(4051); // the menu bar and toolbar, to see them
        frame->runCommand(59392);
        frame->resize(1000, 640);
        frame->show();
        // Lets the window handle its pending show and layout events before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(shots + (dark ? "/system-look-dark.png" : "/system-look-light.png")));
        // Ends this viewer before the next pass clears the settings folder and starts another.
        app->ExitInstance();
    }
}

} // namespace
} // namespace pelora::viewer
