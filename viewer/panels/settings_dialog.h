// CDlgProperty: the settings sheet, one page per group of the settings
// record. Pages are built the first time they are shown, so only the groups
// whose page the user opened can be taken over.
#pragma once

#include "settings_record.h"
#include "work_area.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace pelora::viewer {

class CProperty;
class CResourceLibrary;

// What the sheet hands back: one pointer to each page's group copy.
struct SettingsGroupPointers {
    FolderGroup* folder = nullptr;
    ViewGroup* view = nullptr;
    WindowGroup* window = nullptr;
    GestureGroup* gesture = nullptr;
    MetadataGroup* metadata = nullptr;
};

// The window sizes the window page accepts, from the work area's right and
// bottom edges: at least 85 % of the screen (but never more than 1024 x 720
// is asked for) and at most the screen.
struct WindowLimits {
    int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
};
WindowLimits windowLimits(WorkArea area);

// The gesture sampling periods, in milliseconds.
constexpr std::array<int32_t, 9> SamplingPeriodTable = {3, 4, 6, 8, 11, 16, 22, 32, 44};
// Slider position 1 to 9 for a sampling period: the first entry not below it.
int samplingSliderPosition(int32_t period);
// The step of a held spin arrow: 1, then 10 after 2 seconds, 20 after 3, 50
// after 4.
int spinStep(qint64 heldMilliseconds);
// The entries of the look combo box, and the one a look selects.
int lookEntryCount(int osMajor);
int lookEntry(int32_t look, int osMajor);

// A page of the sheet; its group copy starts as handed over with Applied 0.
class CSettingsPage : public QWidget {
public:
    CSettingsPage(const CResourceLibrary& resources, int templateId, QWidget* parent);
    bool modified() const { return modified_; }
    // The sheet's OK step for a page that was shown.
    virtual void OnOK() = 0;

protected:
    void setModified() { modified_ = true; }
    const CResourceLibrary& resources_;

private:
    bool modified_ = false;
};

class CPropertyPage0 : public CSettingsPage {
public:
    CPropertyPage0(const CResourceLibrary& resources, FolderGroup& group, QWidget* parent);
    void OnOK() override;

private:
    FolderGroup& group_;
    QCheckBox* showFolderDialog_ = nullptr;
};

class CPropertyPage1 : public CSettingsPage {
public:
    CPropertyPage1(const CResourceLibrary& resources, ViewGroup& group, QWidget* parent);
    void OnOK() override;
    QSlider* periodSlider() const { return period_; }
    QSlider* gammaSlider() const { return gamma_; }
    QCheckBox* keepZoomBox() const { return keepZoom_; }
    QString periodText() const;
    QString gammaText() const;
    QCheckBox* colourManagementBox() const { return colourManagement_; }
    QCheckBox* orientationBox() const { return orientation_; }

private:
    void showTexts();
    ViewGroup& group_;
    QCheckBox* colourManagement_ = nullptr;
    QCheckBox* orientation_ = nullptr;
    QSlider* period_ = nullptr;
    QSlider* gamma_ = nullptr;
    QLabel* periodLabel_ = nullptr;
    QLabel* gammaLabel_ = nullptr;
    QCheckBox* keepZoom_ = nullptr;
};

class CPropertyPage2 : public CSettingsPage {
public:
    // okButton is the sheet's, enabled only while both sizes are valid.
    CPropertyPage2(const CResourceLibrary& resources, WindowGroup& group, int osMajor,
                   std::function<void(bool)> enableOk, QWidget* parent);
    void OnOK() override;
    // Work area changed: limits, spin ranges, validity and range text anew.
    void RecomputeLimits();
    const WindowLimits& limits() const { return limits_; }
    bool heightValid() const { return heightValid_; }
    bool widthValid() const { return widthValid_; }
    QComboBox* lookBox() const { return look_; }
    QLineEdit* heightEdit() const { return height_; }
    QLineEdit* widthEdit() const { return width_; }
    QLabel* rangeText() const { return range_; }
    QLabel* heightWarning() const { return heightWarning_; }
    QLabel* widthWarning() const { return widthWarning_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Validate();
    void attachSpin(QSpinBox* spin, QLineEdit* edit);
    WindowGroup& group_;
    std::function<void(bool)> enableOk_;
    WindowLimits limits_;
    bool started_ = false;
    bool heightValid_ = false;
    bool widthValid_ = false;
    QComboBox* look_ = nullptr;
    int systemEntry_ = -1; // the list entry of the system look
    QLineEdit* height_ = nullptr;
    QLineEdit* width_ = nullptr;
    QSpinBox* heightSpin_ = nullptr;
    QSpinBox* widthSpin_ = nullptr;
    QLabel* range_ = nullptr;
    QLabel* heightWarning_ = nullptr;
    QLabel* widthWarning_ = nullptr;
    QRadioButton* panes_[3] = {};
    QElapsedTimer held_;
};

class CPropertyPage3 : public CSettingsPage {
public:
    CPropertyPage3(const CResourceLibrary& resources, GestureGroup& group, QWidget* parent);
    void OnOK() override;
    QSlider* periodSlider() const { return period_; }
    QString periodText() const;
    int32_t selectedPeriod() const { return selected_; }

private:
    void followDrawTracks();
    GestureGroup& group_;
    QCheckBox* drawTracks_ = nullptr;
    QCheckBox* pointSize_ = nullptr;
    QCheckBox* wipeTracks_ = nullptr;
    QCheckBox* tolerant_ = nullptr;
    QSlider* period_ = nullptr;
    QLabel* periodLabel_ = nullptr;
    int32_t selected_ = 11;
};

class CPropertyPage4 : public CSettingsPage {
public:
    CPropertyPage4(const CResourceLibrary& resources, MetadataGroup& group, QWidget* parent);
    void OnOK() override;
    QLineEdit* authorEdit() const { return author_; }

private:
    MetadataGroup& group_;
    QCheckBox* metaData_ = nullptr;
    QLineEdit* author_ = nullptr;
    QRadioButton* raw_ = nullptr;
    QRadioButton* named_ = nullptr;
};

class CDlgProperty : public QDialog {
public:
    static constexpr int PageCount = 5;

    CDlgProperty(const CResourceLibrary& resources, int osMajor, QWidget* parent);
    ~CDlgProperty() override;

    // Copies the groups into the pages (Applied 0), runs the sheet modally
    // and returns the pointers to the copies; a group whose Applied is 1 is
    // to be taken over.
    SettingsGroupPointers Run(const SettingsGroups& groups);

    // The steps of Run without the modal loop, for callers that drive the
    // sheet themselves (and for tests).
    void Start(const SettingsGroups& groups);
    SettingsGroupPointers Result();
    // Shows page index, building it the first time.
    void ShowPage(int index);
    CSettingsPage* page(int index) const { return pages_[index]; }
    QTabWidget* tabs() const { return tabs_; }
    bool okEnabled() const;

    void accept() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void buildPage(int index);
    const CResourceLibrary& resources_;
    int osMajor_;
    SettingsGroups copies_;
    QTabWidget* tabs_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::array<QWidget*, PageCount> holders_{};
    std::array<CSettingsPage*, PageCount> pages_{};
};

// Lets the settings store run this sheet: the owner window is asked for at
// each run (the main window once it exists).
void installSettingsSheet(CProperty& property, const CResourceLibrary& resources,
                          std::function<QWidget*()> owner);

} // namespace pelora::viewer
