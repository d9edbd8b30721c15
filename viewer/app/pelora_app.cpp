#include "pelora_app.h"

#include "message_ids.h"
#include "child_frame.h"
#include "command_ids.h"
#include "main_frame.h"
#include "instances.h"
#include "about_dialog.h"
#include "settings_dialog.h"
#include "display_geometry.h"
#include "qt_translation.h"
#include "wait_cursor.h"
#include "work_area.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QWindow>

#include <array>

namespace pelora::viewer {

namespace {

std::string defaultFolder(const std::string& folder)
{
    return folder.empty() ? programFolder() : folder;
}

QString kestraTextLibrary(const QString& language)
{
    return language == u"JPN" ? QStringLiteral("libkes3Jpn.so") : QStringLiteral("libkes3Enu.so");
}

// The framework keeps the main window's last normal rectangle under its own
// profile key, beside the settings.
constexpr const char* PlacementKey = "Software\\Halvane\\Pelora\\Workspace";
constexpr const char* PlacementValue = "MainFramePlacement";
// Beside it, the geometry the picture window had then (zoom, work area's right
// and bottom, client width and height), so that the next start can reduce its
// start picture while decoding it.
constexpr const char* StartGeometryValue = "StartPictureGeometry";

} // namespace

CPeloraApp::CPeloraApp(AppOptions options)
    : options_(std::move(options)),
      etcetera_(defaultFolder(options_.libraryFolder), resources_),
      kestra_(defaultFolder(options_.libraryFolder)),
      corvel_(defaultFolder(options_.libraryFolder)),
      lumora_(defaultFolder(options_.libraryFolder))
{
    if (options_.libraryFolder.empty())
        options_.libraryFolder = programFolder();
    if (options_.programPath.empty())
        options_.programPath = programFile();
    if (options_.language.isEmpty())
        options_.language = CResourceLibrary::languageFor(QLocale::system().name());
    if (options_.instanceFolder.isEmpty())
        options_.instanceFolder = instanceFolder();
    if (options_.workingFolder.isEmpty())
        options_.workingFolder = QDir::currentPath();
    modules_ = {"pelora",          CResourceLibrary::fileNameFor(options_.language),
                CLumora::FileName, CTessel::FileName,
                CKestra::FileName, kestraTextLibrary(options_.language).toStdString(),
                CCorvel::FileName, "libQt6Widgets.so.6",
                "libstdc++.so.6",  "libturbojpeg.so.0"};
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

CPeloraApp::~CPeloraApp()
{
    startDecode_.reset();
    instanceServer_.reset();
    mainFrame_.reset();
    property_.reset();
    if (kestraAttached_ && kestra_.kes().kesInitialize != nullptr) {
        const char* none = "";
        kestra_.kes().kesInitialize(&none);
    }
    resources_.unload();
}

bool CPeloraApp::refuse(int id, bool startupBox)
{
    if (startupBox)
        etcetera_.StartupErrorBox(nullptr, id);
    else
        etcetera_.ErrorBoxById(nullptr, id, BoxStop);
    return false;
}

bool CPeloraApp::InitInstance()
{
    // 8, read first: a picture named on the command line decodes beside
    // the resources, the settings and the windows being built (from before
    // the toolkit started, when the program began it then).
    startRequest_ = parseCommandLine(options_.arguments, options_.workingFolder);
    beginStartDecode(startRequest_);

    // 1. The language resources, by the satellite rule.
    const bool resourcesLoaded = resources_.load(options_.libraryFolder, options_.language);
    // The toolkit's own buttons and file dialogs speak the same language as
    // the viewer's texts, not English beside Japanese.
    if (resourcesLoaded)
        installQtTranslation(resources_.language());

    // 2. Other running copies.
    const QList<InstanceWindow> others = collectInstances(options_.instanceFolder);
    instancesAtStart_ = static_cast<int>(others.size());
    if (others.size() >= MaxInstances) {
        etcetera_.ErrorBox(nullptr, message::TooManyWindows, resources_.string(message::TooManyWindows),
                           BoxStop);
        return false;
    }

    // 3. The four libraries.
    if (!etcetera_.isLoaded() || !lumora_.isLoaded() || !kestra_.isLoaded() || !corvel_.isLoaded())
        return refuse(message::LibraryMissing, true);

    // 4. The resources themselves.
    if (!resourcesLoaded)
        return refuse(message::ResourcesMismatch, true);

    // 5. Program and resources must agree in major and minor version. The
    //    files checked are the ones actually running and loaded.
    uint32_t programMajor = 0, programMinor = 0, resourceMajor = 0, resourceMinor = 0;
    etcetera_.tes().tesGetFileVersion(options_.programPath.c_str(), &programMajor, &programMinor, nullptr,
                                      nullptr);
    etcetera_.tes().tesGetFileVersion(resources_.modulePath().c_str(), &resourceMajor, &resourceMinor,
                                      nullptr, nullptr);
    if (programMajor != resourceMajor || programMinor != resourceMinor)
        return refuse(message::ResourcesMismatch, false);

    // 6. The settings store.
    property_ = std::make_unique<CProperty>(etcetera_);
    services_ = std::unique_ptr<ViewerServices>(new ViewerServices{
        etcetera_, lumora_, kestra_, corvel_, *property_, resources_, modules_[ModuleProgram]});
    property_->configureGestures = [this](const GestureGroup& gesture) { ConfigureGestures(gesture); };
    installSettingsSheet(*property_, resources_, [this] { return static_cast<QWidget*>(mainFrame_.get()); });

    // 7. The metadata library with its text library, taken from beside the
    //    program when it is there.
    QString textLibrary = QString::fromStdString(modules_[ModuleKestraText]);
    const QString besideProgram = QString::fromStdString(options_.libraryFolder) + "/" + textLibrary;
    if (QFileInfo::exists(besideProgram))
        textLibrary = besideProgram;
    const QByteArray textLibraryName = textLibrary.toUtf8();
    const char* name = textLibraryName.constData();
    if (kestra_.kes().kesInitialize == nullptr || kestra_.kes().kesInitialize(&name) != 0)
        return refuse(message::LibraryMissing, false);
    kestraAttached_ = true;

    // 9. The framework's own profile key.
    QCoreApplication::setOrganizationName(QStringLiteral("Halvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Pelora"));

    // 10, 11. Settings, then the gesture library from them.
    property_->Load();
    ConfigureGestures(property_->settings().gesture);

    // 12. The main frame.
    mainFrame_ = std::make_unique<CMainFrame>(*services_, appCommands());
    if (!mainFrame_->LoadFrame()) {
        mainFrame_.reset();
        return false;
    }

    // 13. Drops, and the picture window's menu and keys for later.
    mainFrame_->setAcceptDrops(true);
    childMenu_ = resources_.menu(200);
    childAccelerators_ = resources_.accelerators(200);

    // 14. The placement, and the marker other copies find this one by.
    WindowRect placement{0, 0, 0, 0};
    loadPlacement(placement);
    instanceServer_ = std::make_unique<InstanceServer>(mainFrame_.get(), options_.instanceFolder);
    instanceServer_->listen();

    // 15, 16. Default rectangle; a new copy steps aside from the others.
    liningUp_.ComputeDefault(primaryWorkArea());
    if (instancesAtStart_ > 0)
        liningUp_.PlaceNewInstance(instancesAtStart_, placement);
    else
        property_->ValidateWindowRect(placement);

    // 17. Show.
    mainFrame_->move(placement.left, placement.top);
    mainFrame_->resize(placement.width(), placement.height());
    mainFrame_->show();
    mainFrame_->update();

    if (options_.frameReady)
        options_.frameReady(*mainFrame_);

    // 18 to 20.
    const WaitCursor wait;
    mainFrame_->setAttribute(Qt::WA_InputMethodEnabled, false);
    mainFrame_->Start(startRequest_);
    property_->Loaded = 1;
    return true;
}

void CPeloraApp::BeginStartDecode(const QStringList& arguments)
{
    beginStartDecode(parseCommandLine(arguments, options_.workingFolder));
}

void CPeloraApp::beginStartDecode(const StartRequest& request)
{
    if (request.mode != StartRequest::OpenFolder || request.fileName.isEmpty() || !lumora_.isLoaded())
        return;
    const QString path = request.folder + request.fileName;
    if (startDecode_ != nullptr && path == startDecodePath_)
        return;
    // A copy started beside others opens at the default size rather than at
    // the remembered one, so its picture is decoded whole.
    const std::optional<PreloadGeometry> expected =
        someInstanceListens(options_.instanceFolder) ? std::nullopt : rememberedStartGeometry();
    startDecode_ = std::make_unique<CStartDecode>(lumora_.lum(), path, expected);
    startDecodePath_ = path;
}

void CPeloraApp::showFrameBeforeWaiting()
{
    // The main window was shown a moment ago and its first expose is
    // waiting: handled now, the frame is painted while the picture still
    // decodes, and the picture reaches the screen the moment it is painted
    // instead of after the first paint of the whole window.
    if (mainFrame_ != nullptr && mainFrame_->windowHandle() != nullptr &&
        !mainFrame_->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::optional<PreparedPicture> CPeloraApp::takePreparedStartPicture(const QString& path,
                                                                    const PreloadGeometry& geometry)
{
    if (startDecode_ == nullptr)
        return std::nullopt;
    showFrameBeforeWaiting();
    std::optional<PreparedPicture> prepared = startDecode_->takePrepared(path, geometry);
    if (prepared)
        startDecode_.reset();
    return prepared;
}

StartPicture CPeloraApp::takeStartPicture(const QString& path, bool upright)
{
    if (startDecode_ == nullptr)
        return {};
    showFrameBeforeWaiting();
    const StartPicture started = startDecode_->take(path, upright);
    startDecode_.reset();
    return started;
}

std::optional<PreloadGeometry> CPeloraApp::rememberedStartGeometry() const
{
    if (etcetera_.tes().tesGetRegData == nullptr)
        return std::nullopt;
    int32_t values[5] = {};
    uint32_t size = sizeof values;
    if (etcetera_.tes().tesGetRegData(TES_REG_READ, TES_HKEY_CURRENT_USER, PlacementKey, StartGeometryValue,
                                      TES_REG_BINARY, reinterpret_cast<uint8_t*>(values), &size) != 0 ||
        size != sizeof values || values[3] <= 0 || values[4] <= 0)
        return std::nullopt;
    return PreloadGeometry{values[0], values[1], values[2], values[3], values[4]};
}

// What the next start's first load will ask for: a new picture window opens
// at the fit zoom in a frame placed and sized as this one is now. A frame
// that is not in its normal state opens otherwise, so nothing is remembered
// then (an empty size reads as none).
void CPeloraApp::rememberStartGeometry() const
{
    const CChildFrame* child = mainFrame_->childFrame();
    std::array<int32_t, 5> values{};
    if (child != nullptr && mainFrame_->windowState() == Qt::WindowNoState)
        values = {ZoomFit, child->workArea.right, child->workArea.bottom, child->ClientWidth,
                  child->ClientHeight};
    etcetera_.tes().tesSetRegData(TES_HKEY_CURRENT_USER, PlacementKey, StartGeometryValue, TES_REG_BINARY,
                                  reinterpret_cast<const uint8_t*>(values.data()), sizeof values);
}

int CPeloraApp::ExitInstance()
{
    if (mainFrame_)
        savePlacement();
    if (property_) {
        property_->Save();
        property_.reset();
    }
    return 0;
}

void CPeloraApp::loadPlacement(WindowRect& rect) const
{
    int32_t values[4] = {};
    uint32_t size = sizeof values;
    if (etcetera_.tes().tesGetRegData(TES_REG_READ, TES_HKEY_CURRENT_USER, PlacementKey, PlacementValue,
                                      TES_REG_BINARY, reinterpret_cast<uint8_t*>(values), &size) == 0 &&
        size == sizeof values)
        rect = {values[0], values[1], values[2], values[3]};
}

void CPeloraApp::savePlacement() const
{
    if (property_ == nullptr || property_->Loaded == 0)
        return;
    // Positions are those of the frame (as move() takes them), sizes those of
    // the client area (as resize() takes them).
    const QPoint frameOffset = mainFrame_->pos() - mainFrame_->geometry().topLeft();
    const QRect normal =
        mainFrame_->normalGeometry().isValid() ? mainFrame_->normalGeometry() : mainFrame_->geometry();
    const QPoint topLeft = normal.topLeft() + frameOffset;
    const int32_t values[4] = {topLeft.x(), topLeft.y(), topLeft.x() + normal.width(),
                               topLeft.y() + normal.height()};
    etcetera_.tes().tesSetRegData(TES_HKEY_CURRENT_USER, PlacementKey, PlacementValue, TES_REG_BINARY,
                                  reinterpret_cast<const uint8_t*>(values), sizeof values);
    rememberStartGeometry();
}

void CPeloraApp::ConfigureGestures(const GestureGroup& gesture)
{
    if (corvel_.cor().corInitialize == nullptr)
        return;
    CorInitialization init{};
    init.period = gesture.RQ_TimerElapse;
    // Drawing and straight-line flags, and the tolerant bit when chosen.
    init.flags = CProperty::gestureFlags(gesture);
    corvel_.cor().corInitialize(&init);
}

AppCommands CPeloraApp::appCommands()
{
    AppCommands commands;
    commands.about = [this] { OnAppAbout(); };
    commands.settings = [this] { OnSettings(); };
    commands.lineUp = [this] { OnLineUp(); };
    commands.openHelpTopic = [this](int topic) { return OpenHelpTopic(topic); };
    commands.helpPage = [this](int topic) { return helpPage(topic); };
    commands.instanceWindowCount = [this] { return instanceWindowCount(); };
    commands.listedInstanceCount = [this] { return listedInstanceCount(); };
    commands.takePreparedStartPicture = [this](const QString& path, const PreloadGeometry& geometry) {
        return takePreparedStartPicture(path, geometry);
    };
    commands.takeStartPicture = [this](const QString& path, bool upright) {
        return takeStartPicture(path, upright);
    };
    return commands;
}

void CPeloraApp::OnAppAbout()
{
    CAboutDlg dialog(resources_, etcetera_, lumora_, modules_, mainFrame_.get());
    dialog.exec();
}

void CPeloraApp::OnSettings()
{
    if (property_ == nullptr)
        return;
    const int32_t orientation = property_->settings().view.ExifOrientation;
    if (property_->EditSettings() != 0)
        etcetera_.ErrorBoxById(mainFrame_.get(), message::LookAtNextStart, BoxInformation);
    // Shown upright or as stored: the picture is loaded again either way.
    if (mainFrame_ && property_->settings().view.ExifOrientation != orientation &&
        mainFrame_->childFrame() != nullptr && mainFrame_->images().current() != nullptr)
        mainFrame_->ShowNode(mainFrame_->images().current(), true);
    if (mainFrame_)
        mainFrame_->update();
}

int CPeloraApp::instanceWindowCount() const
{
    return static_cast<int>(collectInstances(options_.instanceFolder, instanceServer_.get()).size());
}

int CPeloraApp::listedInstanceCount() const
{
    return listedInstances(options_.instanceFolder);
}

void CPeloraApp::OnLineUp()
{
    liningUp_.LineUpInstances(options_.instanceFolder, instanceServer_.get());
}

QString CPeloraApp::helpPage(int topic) const
{
    const char* page = topic == help::Gestures         ? "gestures.html"
                       : topic == help::GettingStarted ? "getting-started.html"
                                                       : "contents.html";
    // Beside the program in a build tree; installed, the program sits in
    // <prefix>/lib/pelora and the pages in <prefix>/share/pelora/help, as a
    // distribution keeps architecture-independent files. Both are found from
    // the program's own folder, so the tree works under any prefix.
    const QString folder = QString::fromStdString(options_.libraryFolder);
    const QString relative = QStringLiteral("/help/") + options_.language + u'/' + QLatin1String(page);
    const QString beside = folder + relative;
    const QString installed = QDir::cleanPath(folder + QStringLiteral("/../../share/pelora") + relative);
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

bool CPeloraApp::OpenHelpTopic(int topic)
{
    return openUrl && openUrl(QUrl::fromLocalFile(helpPage(topic)));
}

} // namespace pelora::viewer
