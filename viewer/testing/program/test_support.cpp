/*
 * Starts the real application on the test's scratch folders: options() points it at the build's
 * output folder, and startApp() records the links it opens and hands it back only once
 * InitInstance() has succeeded.
 */
#include "test_support.h"

#include "lining_up.h"

namespace pelora::viewer::testing {

void ViewerTest::SetUp()
{
    ScratchTest::SetUp();
    CLiningUp::resetPlacementOffset();
}

AppOptions ViewerTest::options(QStringList arguments) const
{
    AppOptions o;
    o.libraryFolder = PELORA_BIN_DIR;
    o.programPath = std::string(PELORA_BIN_DIR) + "/pelora";
    o.language = language;
    o.instanceFolder = instanceFolder();
    o.arguments = std::move(arguments);
    o.workingFolder = scratch();
    return o;
}

std::unique_ptr<CPeloraApp> ViewerTest::startApp(QStringList arguments)
{
    auto app = std::make_unique<CPeloraApp>(options(std::move(arguments)));
    // The handler keeps a pointer to the fixture, so the application must be gone before the
    // fixture is.
    app->openUrl = [this](const QUrl& url) {
        openedUrls.append(url);
        return true;
    };
    if (!app->InitInstance())
        return nullptr;
    return app;
}

} // namespace pelora::viewer::testing
