// CPeloraApp: the one application object. It binds the four libraries by
// name, runs the ordered start-up with its refusals, keeps the settings
// store, places the main window among other running copies, and frees the
// libraries in a fixed order at the end.
#pragma once

#include "preloader.h"
#include "command_line.h"
#include "corvel_binder.h"
#include "etcetera.h"
#include "kestra_binder.h"
#include "lining_up.h"
#include "lumora_binder.h"
#include "main_frame.h"
#include "property.h"
#include "resource_library.h"
#include "services.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace pelora::viewer {

class CMainFrame;
class InstanceServer;

struct AppOptions {
    std::string libraryFolder; // where the libraries are looked for first; default the program's folder
    std::string programPath;   // the program file whose version is checked; default /proc/self/exe
    QString language;          // ENU, JPN; default from the locale
    QString instanceFolder;    // the instance sockets; default instanceFolder()
    QStringList arguments;     // the command line without the program name
    QString workingFolder;     // relative paths are made absolute against it
    // Called once the main frame exists, before it handles the start request
    // (tests put their folder chooser and timer in place here).
    std::function<void(CMainFrame&)> frameReady;
};

class CPeloraApp {
public:
    // Module table indices.
    enum Module {
        ModuleProgram,
        ModuleResources,
        ModuleLumora,
        ModuleTessel,
        ModuleKestra,
        ModuleKestraText,
        ModuleCorvel,
        ModuleFramework,
        ModuleRuntime,
        ModuleImaging
    };

    // Loads the four libraries (nothing is reported yet: start-up does).
    explicit CPeloraApp(AppOptions options);
    ~CPeloraApp();
    CPeloraApp(const CPeloraApp&) = delete;
    CPeloraApp& operator=(const CPeloraApp&) = delete;

    bool InitInstance();
    int ExitInstance();

    // The command line InitInstance reads, without the program name (the
    // program sets it once the toolkit has taken out its own options).
    void setArguments(QStringList arguments) { options_.arguments = std::move(arguments); }
    // Starts decoding the picture arguments name, as InitInstance reads
    // them, so that it decodes while the toolkit and the windows start;
    // InitInstance keeps a decode that runs for its own start file.
    void BeginStartDecode(const QStringList& arguments);

    CEtcetera& etcetera() { return etcetera_; }
    CLiningUp& liningUp() { return liningUp_; }
    CKestra& kestra() { return kestra_; }
    CCorvel& corvel() { return corvel_; }
    CLumora& lumora() { return lumora_; }
    CProperty* property() { return property_.get(); }
    const CResourceLibrary& resources() const { return resources_; }
    CMainFrame* mainFrame() { return mainFrame_.get(); }
    // What the windows use of the application; valid once InitInstance has
    // made the settings store.
    ViewerServices& services() { return *services_; }
    const std::array<std::string, 10>& moduleTable() const { return modules_; }
    const StartRequest& startRequest() const { return startRequest_; }
    int instancesAtStart() const { return instancesAtStart_; }
    const QList<MenuItem>& childMenu() const { return childMenu_; }
    const QHash<int, QList<QKeySequence>>& childAccelerators() const { return childAccelerators_; }

    // Application commands: About (57664), settings (4050), line-up (4059).
    void OnAppAbout();
    void OnSettings();
    void OnLineUp();
    int instanceWindowCount() const;
    // The copies whose sockets are listed, without asking any of them.
    int listedInstanceCount() const;
    // Opens context help topic 0x20000 to 0x20002; false when nothing could
    // show it (no browser set up).
    bool OpenHelpTopic(int topic);
    QString helpPage(int topic) const;
    // How a help page is opened; the desktop's browser unless replaced.
    std::function<bool(const QUrl&)> openUrl;

    // The gesture library's configuration from the gesture settings.
    void ConfigureGestures(const GestureGroup& gesture);

    // The picture the program was started on, decoded while it started, for
    // the first picture window's first load, which asks takeStartPicture
    // when takePreparedStartPicture has nothing. Prepared: reduced for
    // geometry, when that is the geometry the window had when the program
    // last ended. Start picture: the whole picture (the caller owns it);
    // null for any other path or once asked, and whatever the answer, the
    // start decode is over afterwards.
    std::optional<PreparedPicture> takePreparedStartPicture(const QString& path,
                                                            const PreloadGeometry& geometry);
    StartPicture takeStartPicture(const QString& path, bool upright);
    // The geometry the picture window had when the program last ended (kept
    // beside the main window's placement), or empty.
    std::optional<PreloadGeometry> rememberedStartGeometry() const;

private:
    // The frame's way to the commands and the start picture above it.
    AppCommands appCommands();
    bool refuse(int id, bool startupBox);
    void beginStartDecode(const StartRequest& request);
    void showFrameBeforeWaiting();
    void rememberStartGeometry() const;
    void loadPlacement(WindowRect& rect) const;
    void savePlacement() const;

    AppOptions options_;
    CResourceLibrary resources_;
    std::array<std::string, 10> modules_;
    // Declared in the order they bind; destroyed in the reverse order, which
    // frees the picture library first and the utility library last.
    CEtcetera etcetera_;
    CLiningUp liningUp_;
    CKestra kestra_;
    CCorvel corvel_;
    CLumora lumora_;
    std::unique_ptr<CStartDecode> startDecode_;
    QString startDecodePath_;
    std::unique_ptr<CProperty> property_;
    std::unique_ptr<ViewerServices> services_;
    QList<MenuItem> childMenu_;
    QHash<int, QList<QKeySequence>> childAccelerators_;
    StartRequest startRequest_;
    int instancesAtStart_ = 0;
    bool kestraAttached_ = false;
    std::unique_ptr<CMainFrame> mainFrame_;
    std::unique_ptr<InstanceServer> instanceServer_;
};

} // namespace pelora::viewer
