// The viewer's tests need a QApplication (offscreen) for widgets, fonts and
// the clipboard.
#include <QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The system's HEIF decoder fills tables from a static constructor of
    // libde265 and never frees them. The tests load and free the picture
    // library many times; keeping the decoder mapped keeps those tables
    // reachable, so that the leak checker reports only leaks of our own.
    dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
