// Window services through the exports, on Qt's offscreen platform.
#include "temp_folder.h"
#include "tessel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <filesystem>

namespace {

// The first call creates the application and later calls return the same one, since Qt allows a
// single instance per process. Each test calls this before it makes a widget.
QApplication& application()
{
    // QApplication keeps referring to argc and argv for its whole life, so they are static rather
    // than locals.
    static int argc = 1;
    static char name[] = "tessel_window_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own exit-time cleanup must not run after it.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The handle is the widget's address and carries no ownership, so it is good only while the widget
// lives.
uint64_t handleOf(QWidget& widget)
{
    return reinterpret_cast<uintptr_t>(&widget);
}

TEST(Window, WorkAreaAndClientRectangle)
{
    application();
    TesRect area{};
    ASSERT_NE(tesGetWorkArea(&area, 0), 0);
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
    EXPECT_EQ(tesGetWorkArea(nullptr, 0), 0);

    QWidget widget;
    widget.resize(321, 123);
    // Starting from 7 shows that the zeros expected in left and top were written by the call.
    TesRect client{7, 7, 7, 7};
    tesGetClient(handleOf(widget), &client);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 321);
    EXPECT_EQ(client.bottom, 123);
    // A zero handle still writes the rectangle: right goes from 321 to 0.
    tesGetClient(0, &client);
    EXPECT_EQ(client.right, 0);
}

TEST(Window, CaptureButtonTakesOnePendingReleaseOrEnter)
{
    application();
    QWidget widget;
    widget.resize(100, 100);
    EXPECT_EQ(tesCaptureButton(handleOf(widget)), 1); // nothing pending

    const QPointF at(10, 10);
    // postEvent only queues the event and takes ownership of it, hence the plain new. It stays
    // pending until the export looks for it, which answers 0 when it took one and 1 when it did
    // not.
    QCoreApplication::postEvent(&widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    EXPECT_EQ(tesCaptureButton(handleOf(widget)), 0);
    EXPECT_EQ(tesCaptureButton(handleOf(widget)), 1); // consumed

    QCoreApplication::postEvent(&widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at),
                                                Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    // A release of the right button does not count, so the answer stays 1.
    EXPECT_EQ(tesCaptureButton(handleOf(widget)), 1);

    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(tesCaptureButton(handleOf(widget)), 1); // a press is not a release
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(tesCaptureButton(handleOf(widget)), 0);
    EXPECT_EQ(tesCaptureButton(0), 1);
}

// Drives the modal chooser once it is up: checks what it shows, then picks
// a folder or cancels.
struct DialogDriver {
    QString title;
    QRect geometry;
    QString shownFolder;
    QString choose; // empty: cancel

    // Call this before the blocking dialog call: the zero timer fires once an event loop runs,
    // which here is the dialog's own. The lambda captures this, so the driver must still exist
    // then.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Recorded before a folder is picked, because setDirectory below would change what
            // shownFolder reads.
            title = dialog->windowTitle();
            geometry = dialog->geometry();
            shownFolder = dialog->directory().absolutePath();
            if (choose.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(choose);
            dialog->selectFile(choose);
            // accept is protected in QFileDialog but public in QDialog; the call is virtual, so
            // the cast still reaches the file dialog's version.
            static_cast<QDialog*>(dialog)->accept(); // runs the file dialog's own checks
        });
    }
};

TEST(Window, FolderDialogShowsTitleFolderAndPlacement)
{
    application();
    TempFolder start;
    TempFolder chosen;
    // Symbolic links are resolved first, so a linked temporary folder cannot make the string
    // comparisons below fail.
    const std::string startPath = std::filesystem::canonical(start.path()).string();
    const std::string chosenPath = std::filesystem::canonical(chosen.path()).string();

    TesFolderDialog record{};
    record.flags = 0x1; // old style: position honoured
    record.left = 40;
    record.top = 50;
    record.width = 500;
    record.height = 600;
    record.title = "Choose a picture folder";
    // The record only borrows this pointer, so startPath must outlive both dialog calls.
    record.initialFolder = startPath.c_str();
    char folder[260] = "unchanged";

    DialogDriver driver;
    driver.choose = QString::fromStdString(chosenPath);
    driver.arm();
    EXPECT_NE(tesShowDirListBox(&record, folder), 0);
    EXPECT_EQ(std::string(folder), chosenPath);
    EXPECT_EQ(driver.title, QString("Choose a picture folder"));
    EXPECT_EQ(driver.shownFolder.toStdString(), startPath);
    EXPECT_EQ(driver.geometry, QRect(40, 50, 500, 600));

    // Cancel leaves the caller's buffer as it was.
    std::strcpy(folder, "unchanged");
    // choose stays empty, so this driver rejects the dialog.
    DialogDriver cancel;
    cancel.arm();
    // 0x240 has bit 0x1 clear, while the record still holds 40, 50, 500 and 600 from the first
    // call.
    record.flags = 0x240; // the viewer's flags: new style, position ignored
    EXPECT_EQ(tesShowDirListBox(&record, folder), 0);
    EXPECT_STREQ(folder, "unchanged");
    // With the new style the record's placement is not used at all.
    EXPECT_NE(cancel.geometry, QRect(40, 50, 500, 600));
    EXPECT_EQ(cancel.title, QString("Choose a picture folder"));
    // No driver is armed here, so a null record has to return 0 without opening a dialog; an open
    // one would wait forever.
    EXPECT_EQ(tesShowDirListBox(nullptr, folder), 0);
}

} // namespace
