// A started viewer driven as a user drives it: keys go to the focused widget
// through Qt's shortcut map, mouse buttons and wheels through the window, so
// that context menus and shortcut overrides happen as on a desktop. The
// services that would open a system dialog (folders, files, questions, help,
// settings) and the slide-show clock are replaced by recorders.
#pragma once

#include "child_frame.h"
#include "exif_manager.h"
#include "image_view.h"
#include "main_frame.h"
#include "pelora_app.h"
#include "side_panel.h"
#include "slide_show.h"
#include "step_timer.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelora::viewer::testing {

class InputTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        folder = scratch() + "/pictures";
        QDir().mkpath(folder);
        elsewhere = scratch() + "/elsewhere";
        QDir().mkpath(elsewhere);
        CChildFrame::resetRememberedReduction();
    }

    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        ViewerTest::TearDown();
    }

    // count pictures of width x height in the folder, p00.png, p01.png ...
    void addPictures(int count, int width = 64, int height = 48)
    {
        for (int i = 0; i < count; ++i)
            writePicture(QStringLiteral("%1/p%2.png").arg(folder).arg(i, 2, 10, QChar(u'0')), width, height);
    }

    // Starts the viewer on the folder, its window shown at 1200 x 800 and
    // active. beforeStart runs once the main frame exists.
    void start(const QString& language = QStringLiteral("ENU"),
               std::function<void(CMainFrame&)> beforeStart = {})
    {
        AppOptions o = options({folder});
        o.language = language;
        o.frameReady = [this, beforeStart](CMainFrame& main) {
            auto manual = std::make_unique<StepTimer>();
            timer = manual.get();
            main.setSlideShowTimer(std::move(manual));
            main.chooseFolder = [this](const QString&, const QString&) {
                ++folderDialogs;
                return chosenFolder;
            };
            main.choosePicture = [this](const QString&, const QString&, const QString&) {
                ++pictureDialogs;
                return std::optional<QString>();
            };
            main.confirm = [this](int question, const QString&, const QString&) {
                questions.append(question);
                return true;
            };
            if (beforeStart)
                beforeStart(main);
        };
        app = std::make_unique<CPeloraApp>(o);
        app->openUrl = [this](const QUrl& url) {
            openedUrls.append(url);
            return true;
        };
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        app->property()->runSettingsSheet = [this](const SettingsGroups& current, SettingsGroups& edited) {
            ++settingsSheets;
            edited = current;
            if (editSettings)
                editSettings(edited);
            return true;
        };
        frame->resize(1200, 800);
        frame->show();
        QApplication::setActiveWindow(frame);
        QCoreApplication::processEvents();
        if (child() != nullptr)
            child()->sidePanel()->exifManager().chooseFile = [this](QWidget*, const SaveRequest&) {
                ++saveDialogs;
                return std::optional<SaveChoice>();
            };
        boxes.clear();
        openedUrls.clear();
    }

    CChildFrame* child() const { return frame->childFrame(); }
    CSplitView2* imageView() const { return child()->imageView(); }
    int position() const { return frame->images().CurrentIndex; }
    QWidget* focused() const
    {
        return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : frame;
    }

    // A key as the user presses it: after the update pass that runs while the
    // program waits for input, to the widget with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        frame->updateCommandStates();
        QTest::keyClick(focused(), key, modifiers);
    }

    // The command table's state as the menus show it after an update pass.
    bool actionEnabled(int command)
    {
        frame->updateCommandStates();
        QAction* a = frame->action(command);
        return a != nullptr && a->isEnabled();
    }

    // Runs call; a menu or dialog it opens is closed at once and counted.
    int popupsDuring(const std::function<void()>& call)
    {
        int opened = 0;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                ++opened;
                popup->close();
            }
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++opened;
                modal->close();
            }
        });
        closer.start();
        call();
        QCoreApplication::processEvents();
        closer.stop();
        // A desktop gives the activation back to the window a dialog closed
        // over; the offscreen platform leaves no window active.
        if (opened > 0 && QApplication::activeWindow() == nullptr && frame != nullptr && frame->isVisible())
            QApplication::setActiveWindow(frame);
        return opened;
    }

    QString folder, elsewhere;
    std::unique_ptr<CPeloraApp> app;
    CMainFrame* frame = nullptr;
    StepTimer* timer = nullptr;
    std::optional<QString> chosenFolder;
    std::function<void(SettingsGroups&)> editSettings;
    QList<int> questions;
    int folderDialogs = 0;
    int pictureDialogs = 0;
    int saveDialogs = 0;
    int settingsSheets = 0;
};

} // namespace pelora::viewer::testing
