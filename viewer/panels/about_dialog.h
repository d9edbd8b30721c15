// CAboutDlg: the About dialog. Three tab pages: a banner, the program's
// files with their versions and last-write times, and facts about the
// processor, memory, operating system and picture formats. Every opening
// reads its facts afresh.
#pragma once

#include "tessel.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <string>

class QTabWidget;
class QTreeWidget;

namespace pelora::viewer {

class CLumora;
class CResourceLibrary;
class CTessel;

// Rows of the component page: file name, "%d.%d.%d.%d" and the last-write
// time "%02d/%02d/%d %02d:%02d:%02d" (month, day, year, ...).
QStringList componentRow(const CTessel& tessel, const std::string& fileName);

// The image-file extensions of an importer filter ("desc (pats)|pats|...")
// in upper case, spread over three rows: at most 8 in the first, 9 in each
// of the others; the rest are dropped.
std::array<QString, 3> extensionRows(const QByteArray& filter);

// The values of the information page's thirteen rows (column 1).
struct SystemFacts {
    TesCpuSummary cpu{};
    TesMemoryStatus memory{};
    TesVersionInfo os{};
    bool filterRead = false;
    QByteArray filter;
};
std::array<QString, 13> informationValues(const SystemFacts& facts, const QString& osFormat);

class CAboutPage0 : public QWidget {
public:
    CAboutPage0(const CResourceLibrary& resources, const CTessel& tessel, QWidget* parent);

private:
    const CTessel& tessel_;
};

class CAboutPage1 : public QWidget {
public:
    CAboutPage1(const CResourceLibrary& resources, const CTessel& tessel,
                const std::array<std::string, 10>& modules, QWidget* parent);
    QTreeWidget* list() const { return list_; }

private:
    const CTessel& tessel_;
    QTreeWidget* list_ = nullptr;
};

class CAboutPage2 : public QWidget {
public:
    CAboutPage2(const CResourceLibrary& resources, const CTessel& tessel, const CLumora& lumora,
                QWidget* parent);
    QTreeWidget* list() const { return list_; }
    // A double-click on the list: with exactly Ctrl and Shift held, writes
    // the processor report into the documents folder. The path written, or
    // empty when nothing was.
    QString OnDoubleClick(Qt::KeyboardModifiers modifiers);
    // Shows the confirmation (an information box unless replaced).
    std::function<void(const QString&)> inform;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const CResourceLibrary& resources_;
    const CTessel& tessel_;
    QTreeWidget* list_ = nullptr;
};

class CAboutDlg : public QDialog {
public:
    CAboutDlg(const CResourceLibrary& resources, const CTessel& tessel, const CLumora& lumora,
              const std::array<std::string, 10>& modules, QWidget* parent);
    ~CAboutDlg() override;

    QTabWidget* tabs() const { return tabs_; }
    CAboutPage0* page0() const { return page0_; }
    CAboutPage1* page1() const { return page1_; }
    CAboutPage2* page2() const { return page2_; }

private:
    QTabWidget* tabs_ = nullptr;
    CAboutPage0* page0_ = nullptr;
    CAboutPage1* page1_ = nullptr;
    CAboutPage2* page2_ = nullptr;
};

} // namespace pelora::viewer
