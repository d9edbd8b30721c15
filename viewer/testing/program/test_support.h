// The fixture of the tests that start the whole application: the scratch
// folders and box recorder of every test, and the real libraries from the
// build's output folder.
#pragma once

#include "pelora_app.h"
#include "scratch_test.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace pelora::viewer::testing {

class ViewerTest : public ScratchTest {
protected:
    void SetUp() override;

    // Options that load everything from the build's output folder.
    AppOptions options(QStringList arguments = {}) const;
    // A started application; null (with the boxes recorded) when start-up
    // refused.
    std::unique_ptr<CPeloraApp> startApp(QStringList arguments = {});

    QList<QUrl> openedUrls;
    // The language resources the next start loads.
    QString language = QStringLiteral("ENU");
};

} // namespace pelora::viewer::testing
