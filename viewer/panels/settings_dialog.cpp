/*
 * Builds and runs the modal settings sheet and turns what the user enters into new values for the
 * settings groups. The sheet works on its own copies: Start fills them and clears their Applied
 * marks, and ShowPage builds a page when it is first shown, handing it a reference to its copy.
 * Accepting the sheet calls OnOK on the pages built so far, which write their controls into the
 * copies and set Applied to 1. Pages read their copy in their constructors, so Start has to run
 * before the first page is built. The store's hook at the end passes the copies on only after the
 * sheet was accepted.
 */
#include "settings_dialog.h"

#include "dialog_template.h"
#include "fixed_text.h"
#include "property.h"
#include "resource_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pelora::viewer {

namespace {

constexpr int CaptionString = 3540;
// The looks take consecutive strings from here. Nine of them end at 3549, directly below
// RangeString, so a tenth look would show the range text as its name.
constexpr int FirstLookString = 3541;
constexpr int SystemLookString = 3551;
constexpr int RangeString = 3550;
constexpr int TabIconBitmap = 233;
// The five pages use templates 254 to 258 in tab order; the page constructors and the sheet's loop
// both count up from here.
constexpr int FirstPageTemplate = 254;
constexpr int FirstLook = 210;
constexpr QRgb WarningRed = 0xFF0000; // the platform colour 0x0000FF

int digitsOf(int value)
{
    // log10 has no finite value at 0, hence the fixed 1 for anything not positive. For 1080 it
    // gives 3.03, cut to 3, plus 1 makes 4 digits.
    return value > 0 ? static_cast<int>(std::log10(static_cast<double>(value))) + 1 : 1;
}

// The decimal number at the start of text, as far as it reads; 0 when there
// is none.
int leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == '-' || trimmed[end] == '+'))
        ++end;
    // At most ten characters are taken, a sign included. "720px" stops after the 0 and reads as
    // 720.
    while (end < trimmed.size() && trimmed[end].isDigit() && end < 10)
        ++end;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    // The conversion fails on an empty run and on a number too large for int, so "abc" and
    // "9999999999" both come out as 0.
    return ok ? value : 0;
}

// Cuts UTF-8 text to at most limit bytes without splitting a character.
QByteArray cutUtf8(const QByteArray& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut lies inside a character, so end moves back to that character's lead byte, which is then
    // dropped as well. With two-byte characters throughout and a limit of 31, byte 31 is a
    // continuation byte and the cut falls at 30, leaving 15 whole characters.
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

// A settings flag from a check box the template may lack (then 0).
int32_t checkedFlag(const QCheckBox* box)
{
    return box != nullptr && box->isChecked() ? 1 : 0;
}

// The range, steps and starting position of a page's slider, ticks below.
void prepareSlider(QSlider& slider, int minimum, int maximum, int pageStep, int tickInterval, int value)
{
    // The range goes in first because setValue clamps to the range in force. Callers connect
    // valueChanged only after this call, so neither the clamping nor the starting value counts as
    // a change by the user.
    slider.setRange(minimum, maximum);
    slider.setPageStep(pageStep);
    slider.setTickInterval(tickInterval);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setValue(value);
}

} // namespace

WindowLimits windowLimits(WorkArea area)
{
    // The cap decides on large screens and the 85 % on small ones. A 1280 x 800 area gives
    // min(1024, 1088) = 1024 by min(720, 680) = 680; 1000 x 700 gives 850 x 595. The division
    // comes last so that integer arithmetic keeps the fraction.
    WindowLimits limits;
    limits.minHeight = std::min(720, area.bottom * 85 / 100);
    limits.maxHeight = area.bottom;
    limits.minWidth = std::min(1024, area.right * 85 / 100);
    limits.maxWidth = area.right;
    return limits;
}

int samplingSliderPosition(int32_t period)
{
    // Relies on the table being in ascending order. A period of 10 stops at the entry 11, index 4,
    // and gives position 5.
    for (size_t i = 0; i < SamplingPeriodTable.size(); ++i)
        if (SamplingPeriodTable[i] >= period)
            return static_cast<int>(i) + 1;
    // A period above the last entry, such as 45, gets the last position, 9, so the result minus 1
    // is always a valid table index.
    return static_cast<int>(SamplingPeriodTable.size());
}

int spinStep(qint64 heldMilliseconds)
{
    // The longest time is tested first; in the opposite order a hold of 4 seconds would already
    // match the 2-second step.
    if (heldMilliseconds >= 4000)
        return 50;
    if (heldMilliseconds >= 3000)
        return 20;
    if (heldMilliseconds >= 2000)
        return 10;
    return 1;
}

int lookEntryCount(int osMajor)
{
    return osMajor < 6 ? 5 : 9;
}

int lookEntry(int32_t look, int osMajor)
{
    // The system look follows the nine (or five) looks of the list.
    if (look == SystemLook)
        return lookEntryCount(osMajor);
    // The list starts with look 210, so 216 is entry 6. With osMajor below 6 the list has only
    // entries 0 to 4 before the system look, and a later look falls back to entry 3. OnOK of the
    // window page reverses this sum.
    const int entry = look - FirstLook;
    if (osMajor < 6 && entry > 4)
        return 3;
    return entry;
}

CSettingsPage::CSettingsPage(const CResourceLibrary& resources, int templateId, QWidget* parent)
    : QWidget(parent), resources_(resources)
{
    // Creates the template's controls as children of this page. The derived constructors run
    // afterwards and can therefore look them up by number; they test for null because a template
    // may lack a control.
    instantiateTemplate(resources, templateId, this);
}

// Folder page ----------------------------------------------------------------

CPropertyPage0::CPropertyPage0(const CResourceLibrary& resources, FolderGroup& group, QWidget* parent)
    : CSettingsPage(resources, FirstPageTemplate, parent), group_(group)
{
    showFolderDialog_ = control<QCheckBox>(this, 2010);
    if (showFolderDialog_ != nullptr) {
        showFolderDialog_->setChecked(group_.ShowFolderDialog != 0);
        connect(showFolderDialog_, &QCheckBox::clicked, this, [this] { setModified(); });
    }
}

void CPropertyPage0::OnOK()
{
    // Applied tells the receiver of the copies that this group is to be taken over. It is set here
    // and not on a click, so a cancelled sheet leaves it at 0.
    group_.Applied = 1;
    group_.ShowFolderDialog = checkedFlag(showFolderDialog_);
}

// View page ------------------------------------------------------------------

CPropertyPage1::CPropertyPage1(const CResourceLibrary& resources, ViewGroup& group, QWidget* parent)
    : CSettingsPage(resources, FirstPageTemplate + 1, parent), group_(group)
{
    period_ = control<QSlider>(this, 2017);
    gamma_ = control<QSlider>(this, 2018);
    periodLabel_ = control<QLabel>(this, 2012);
    gammaLabel_ = control<QLabel>(this, 2015);
    colourManagement_ = control<QCheckBox>(this, 2090);
    if (colourManagement_ != nullptr) {
        colourManagement_->setChecked(group_.ColourManagement != 0);
        connect(colourManagement_, &QCheckBox::clicked, this, [this] { setModified(); });
    }
    keepZoom_ = control<QCheckBox>(this, 2014);
    if (keepZoom_ != nullptr) {
        keepZoom_->setChecked(group_.KeepZoom != 0);
        connect(keepZoom_, &QCheckBox::clicked, this, [this] { setModified(); });
    }
    if (gamma_ != nullptr) {
        // Gamma is held in tenths: the slider runs from 2 to 30 for 0.2 to 3.0, and a stored 22 is
        // shown as 2.2.
        prepareSlider(*gamma_, 2, 30, 2, 4, group_.Gamma);
        connect(gamma_, &QSlider::valueChanged, this, [this](int value) {
            // The two sliders write to the group copy at once, because showTexts builds the labels
            // from the group. After Cancel the copy may thus hold a moved value, but its Applied
            // is still 0.
            group_.Gamma = value;
            showTexts();
            setModified();
        });
    }
    if (period_ != nullptr) {
        // The group counts in milliseconds, the slider in whole seconds from 1 to 10. A stored
        // 3500 puts the slider at 3, and the group keeps 3500 until the slider is moved.
        prepareSlider(*period_, 1, 10, 1, 1, group_.ViewTimerElapse / 1000);
        connect(period_, &QSlider::valueChanged, this, [this](int value) {
            group_.ViewTimerElapse = value * 1000;
            showTexts();
            setModified();
        });
    }
    orientation_ = control<QCheckBox>(this, 2013);
    if (orientation_ != nullptr) {
        orientation_->setChecked(group_.ExifOrientation != 0);
        connect(orientation_, &QCheckBox::clicked, this, [this] { setModified(); });
    }
    if (QLabel* icon = control<QLabel>(this, 2016)) {
        const QList<QPixmap> icons = resources.bitmapStrip(TabIconBitmap, 16);
        if (!icons.isEmpty())
            icon->setPixmap(icons.first().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    showTexts();
}

QString CPropertyPage1::periodText() const
{
    return QString::asprintf("%d sec.", group_.ViewTimerElapse / 1000);
}

QString CPropertyPage1::gammaText() const
{
    return QString::asprintf("%1.01f", group_.Gamma / 10.0);
}

void CPropertyPage1::showTexts()
{
    if (periodLabel_ != nullptr)
        periodLabel_->setText(periodText());
    if (gammaLabel_ != nullptr)
        gammaLabel_->setText(gammaText());
}

void CPropertyPage1::OnOK()
{
    // The slider values are in the group already, so only the check boxes are left to read. Where
    // the template lacks a box the stored flag stays as it was; the folder page would write 0
    // instead.
    group_.Applied = 1;
    if (colourManagement_ != nullptr)
        group_.ColourManagement = checkedFlag(colourManagement_);
    if (orientation_ != nullptr)
        group_.ExifOrientation = checkedFlag(orientation_);
    if (keepZoom_ != nullptr)
        group_.KeepZoom = checkedFlag(keepZoom_);
}

// Window page ----------------------------------------------------------------

CPropertyPage2::CPropertyPage2(const CResourceLibrary& resources, WindowGroup& group, int osMajor,
                               std::function<void(bool)> enableOk, QWidget* parent)
    : CSettingsPage(resources, FirstPageTemplate + 2, parent), group_(group), enableOk_(std::move(enableOk))
{
    look_ = control<QComboBox>(this, 2019);
    height_ = control<QLineEdit>(this, 2020);
    width_ = control<QLineEdit>(this, 2021);
    heightSpin_ = control<QSpinBox>(this, 2033);
    widthSpin_ = control<QSpinBox>(this, 2034);
    range_ = control<QLabel>(this, 2027);
    heightWarning_ = control<QLabel>(this, 2026);
    widthWarning_ = control<QLabel>(this, 2029);
    for (int i = 0; i < 3; ++i)
        panes_[i] = control<QRadioButton>(this, 2030 + i);
    for (QLabel* warning : {heightWarning_, widthWarning_}) {
        if (warning == nullptr)
            continue;
        // A colour from a style sheet would win over the palette, so the label's own sheet is
        // cleared before the red is set.
        warning->setStyleSheet(QString());
        QPalette palette = warning->palette();
        palette.setColor(QPalette::WindowText, QColor(WarningRed));
        warning->setPalette(palette);
    }

    if (look_ != nullptr) {
        for (int i = 0; i < lookEntryCount(osMajor); ++i)
            look_->addItem(resources.string(FirstLookString + i));
        look_->addItem(resources.string(SystemLookString));
        // The system look stands after the numbered looks, at entry 9 or, with osMajor below 6, at
        // 5. OnOK compares against this to tell it from a numbered look.
        systemEntry_ = lookEntryCount(osMajor);
        // The selection is made before the signal is connected, so restoring the stored look is
        // not reported as a change.
        look_->setCurrentIndex(lookEntry(group_.ApplicationLook, osMajor));
        connect(look_, &QComboBox::currentIndexChanged, this, [this] { Validate(); });
    }
    // A stored value other than 1 or 2 selects pane 0, so one button is chosen whatever the group
    // holds.
    const int pane = group_.Pane == 1 ? 1 : group_.Pane == 2 ? 2 : 0;
    for (int i = 0; i < 3; ++i) {
        if (panes_[i] == nullptr)
            continue;
        panes_[i]->setChecked(i == pane);
        connect(panes_[i], &QRadioButton::clicked, this, [this] { Validate(); });
    }

    // The order matters from here on. The spins are tied to their edits first so that they follow
    // the stored sizes put in below, and RecomputeLimits sets the spin ranges and text lengths
    // before those sizes arrive.
    attachSpin(heightSpin_, height_);
    attachSpin(widthSpin_, width_);
    RecomputeLimits();
    if (height_ != nullptr)
        height_->setText(QString::number(group_.UserHeight));
    if (width_ != nullptr)
        width_->setText(QString::number(group_.UserWidth));
    for (QLineEdit* edit : {height_, width_})
        if (edit != nullptr)
            connect(edit, &QLineEdit::textChanged, this, [this] { Validate(); });
    // Follows later changes of the primary screen's work area, for example a moved or resized
    // taskbar, while the page exists.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { RecomputeLimits(); });
    // Up to this point Validate returned at once, since limits and texts were incomplete. The call
    // that follows settles the OK button and the warnings, so a stored size that no longer fits
    // the screen is flagged as soon as the page opens.
    started_ = true;
    Validate();
}

void CPropertyPage2::attachSpin(QSpinBox* spin, QLineEdit* edit)
{
    if (spin == nullptr || edit == nullptr)
        return;
    // The spin box is only the pair of arrows beside its edit: its value
    // follows the edit, and a held arrow steps faster the longer it is held.
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
    spin->setFocusPolicy(Qt::NoFocus);
    // Runs for arrow steps only, as changes coming from the edit are made with the spin's signals
    // blocked. The comparison avoids rewriting a text that already has this value.
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, edit](int value) {
        if (edit->text().toInt() != value)
            edit->setText(QString::number(value));
        // The first step of a hold starts the clock, and the step width set below applies to the
        // next step. Held for 2 seconds, the arrow goes on in tens, after 4 seconds in fifties.
        // Both spins share the one clock.
        if (!held_.isValid())
            held_.start();
        spin->setSingleStep(spinStep(held_.elapsed()));
    });
    connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
        // Without the blocker, typing would be overwritten: the "7" of "720" is below the minimum,
        // the spin clamps it, and its signal would put the clamped number into the edit after the
        // first digit.
        const QSignalBlocker block(spin);
        spin->setValue(leadingNumber(text));
    });
    spin->installEventFilter(this);
}

bool CPropertyPage2::eventFilter(QObject* watched, QEvent* event)
{
    // Releasing an arrow ends the acceleration.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
        if (auto* spin = qobject_cast<QSpinBox*>(watched)) {
            // An invalid clock makes the next step start a new hold. The step width is put back
            // here too, because the step handler sets it only after a step has been made; the next
            // click would otherwise still jump by up to 50.
            held_.invalidate();
            spin->setSingleStep(1);
        }
    }
    // The event is passed on, so the spin box still gets its release and stops repeating.
    return CSettingsPage::eventFilter(watched, event);
}

void CPropertyPage2::RecomputeLimits()
{
    limits_ = windowLimits(primaryWorkArea());
    if (heightSpin_ != nullptr) {
        // A new range can clamp the spin's value. With signals blocked this leaves the typed text
        // alone, and Validate marks it as out of range instead of the number changing under the
        // user.
        const QSignalBlocker block(heightSpin_);
        heightSpin_->setRange(limits_.minHeight, limits_.maxHeight);
    }
    if (widthSpin_ != nullptr) {
        const QSignalBlocker block(widthSpin_);
        widthSpin_->setRange(limits_.minWidth, limits_.maxWidth);
    }
    // No more digits than the largest accepted size has: 4 for a limit of 1080, 3 for 900.
    if (height_ != nullptr)
        height_->setMaxLength(digitsOf(limits_.maxHeight));
    if (width_ != nullptr)
        width_->setMaxLength(digitsOf(limits_.maxWidth));
    // The format itself is string 3550, so it must take exactly these four ints in this order:
    // width from and to, then height from and to.
    if (range_ != nullptr)
        range_->setText(QString::asprintf(resources_.string(RangeString).toUtf8().constData(),
                                          limits_.minWidth, limits_.maxWidth, limits_.minHeight,
                                          limits_.maxHeight));
    if (started_)
        Validate();
}

void CPropertyPage2::Validate()
{
    if (!started_)
        return;
    // An edit that is missing, empty or not a number counts as 0, which fails the minimum.
    const int height = height_ != nullptr ? leadingNumber(height_->text()) : 0;
    const int width = width_ != nullptr ? leadingNumber(width_->text()) : 0;
    heightValid_ = height >= limits_.minHeight && height <= limits_.maxHeight;
    widthValid_ = width >= limits_.minWidth && width <= limits_.maxWidth;
    const bool valid = heightValid_ && widthValid_;
    // OK belongs to the whole sheet, so a wrong size here blocks it on the other tabs as well.
    // Both limits are inclusive.
    if (enableOk_)
        enableOk_(valid);
    if (valid)
        setModified();
    if (heightWarning_ != nullptr)
        heightWarning_->setVisible(!heightValid_);
    if (widthWarning_ != nullptr)
        widthWarning_->setVisible(!widthValid_);
}

void CPropertyPage2::OnOK()
{
    // Runs only while both sizes are valid, since the sheet's accept turns back when OK is
    // disabled; the sizes are therefore stored without another check.
    group_.Applied = 1;
    // The reverse of lookEntry: entry 6 becomes 216 again, and the system entry becomes SystemLook
    // rather than 210 plus its index. With osMajor below 6, a stored 216 was shown as entry 3 and
    // is stored as 213.
    if (look_ != nullptr)
        group_.ApplicationLook =
            look_->currentIndex() == systemEntry_ ? SystemLook : look_->currentIndex() + FirstLook;
    group_.Pane = panes_[2] != nullptr && panes_[2]->isChecked()   ? 2
                  : panes_[1] != nullptr && panes_[1]->isChecked() ? 1
                                                                   : 0;
    if (height_ != nullptr)
        group_.UserHeight = leadingNumber(height_->text());
    if (width_ != nullptr)
        group_.UserWidth = leadingNumber(width_->text());
}

// Gesture page ---------------------------------------------------------------

CPropertyPage3::CPropertyPage3(const CResourceLibrary& resources, GestureGroup& group, QWidget* parent)
    : CSettingsPage(resources, FirstPageTemplate + 3, parent), group_(group)
{
    drawTracks_ = control<QCheckBox>(this, 2036);
    pointSize_ = control<QCheckBox>(this, 2037);
    wipeTracks_ = control<QCheckBox>(this, 2038);
    tolerant_ = control<QCheckBox>(this, 2039);
    period_ = control<QSlider>(this, 2041);
    periodLabel_ = control<QLabel>(this, 2040);
    if (drawTracks_ != nullptr)
        drawTracks_->setChecked(group_.RQ_DrawTracks != 0);
    if (pointSize_ != nullptr)
        pointSize_->setChecked(group_.RQ_PointSize != 0);
    if (wipeTracks_ != nullptr)
        wipeTracks_->setChecked(group_.RQ_WipeTracks != 0);
    if (tolerant_ != nullptr)
        tolerant_->setChecked(group_.RQ_Tolerant != 0);
    // Has to follow the stored ticks set above: with track drawing off it removes the ticks of the
    // two dependent boxes, and OnOK then stores 0 for both even if the group came with 1.
    followDrawTracks();
    for (QCheckBox* box : {drawTracks_, pointSize_, wipeTracks_, tolerant_}) {
        if (box == nullptr)
            continue;
        // clicked reports the user's action only, so the ticks followDrawTracks removes do not
        // come back through this handler.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (box == drawTracks_)
                followDrawTracks();
            setModified();
        });
    }

    // The stored period is moved to a table entry right away: 10 becomes 11 and 45 becomes 44.
    // OnOK stores that entry even if the slider was never touched.
    const int position = samplingSliderPosition(group_.RQ_TimerElapse);
    selected_ = SamplingPeriodTable[static_cast<size_t>(position - 1)];
    if (period_ != nullptr) {
        prepareSlider(*period_, 1, static_cast<int>(SamplingPeriodTable.size()), 1, 1, position);
        connect(period_, &QSlider::valueChanged, this, [this](int value) {
            // Slider positions count from 1, table entries from 0. The 9 is the table's size and
            // has to change along with it.
            selected_ = SamplingPeriodTable[static_cast<size_t>(std::clamp(value, 1, 9) - 1)];
            if (periodLabel_ != nullptr)
                periodLabel_->setText(periodText());
            setModified();
        });
    }
    if (periodLabel_ != nullptr)
        periodLabel_->setText(periodText());
}

QString CPropertyPage3::periodText() const
{
    return QString::asprintf("%d msec.", selected_);
}

void CPropertyPage3::followDrawTracks()
{
    // Point size and wiping only mean something while tracks are drawn.
    const bool drawing = drawTracks_ != nullptr && drawTracks_->isChecked();
    for (QCheckBox* box : {pointSize_, wipeTracks_}) {
        if (box == nullptr)
            continue;
        // The ticks are removed, not just greyed out, because OnOK reads them without asking
        // whether the box is enabled. Turning track drawing on again does not bring them back.
        if (!drawing)
            box->setChecked(false);
        box->setEnabled(drawing);
    }
}

void CPropertyPage3::OnOK()
{
    group_.Applied = 1;
    group_.RQ_TimerElapse = selected_;
    group_.RQ_DrawTracks = checkedFlag(drawTracks_);
    group_.RQ_PointSize = checkedFlag(pointSize_);
    group_.RQ_WipeTracks = checkedFlag(wipeTracks_);
    group_.RQ_Tolerant = checkedFlag(tolerant_);
}

// Metadata page --------------------------------------------------------------

CPropertyPage4::CPropertyPage4(const CResourceLibrary& resources, MetadataGroup& group, QWidget* parent)
    : CSettingsPage(resources, FirstPageTemplate + 4, parent), group_(group)
{
    metaData_ = control<QCheckBox>(this, 2042);
    author_ = control<QLineEdit>(this, 2043);
    raw_ = control<QRadioButton>(this, 2046);
    named_ = control<QRadioButton>(this, 2047);
    // A nonzero format selects the second button. OnOK writes back 0 or 8192, so another nonzero
    // value is stored as 8192 once the page is applied.
    if (named_ != nullptr && raw_ != nullptr)
        (group_.ExifFormat != 0 ? named_ : raw_)->setChecked(true);
    if (metaData_ != nullptr)
        metaData_->setChecked(group_.ExifMetaData != 0);
    if (author_ != nullptr) {
        // This limit counts UTF-16 units, not bytes, so accented or non-Latin names can still be
        // too long for the field; OnOK cuts by bytes.
        author_->setMaxLength(static_cast<int>(sizeof group_.Author));
        author_->setText(fixedFieldText(group_.Author));
        connect(author_, &QLineEdit::textEdited, this, [this] { setModified(); });
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{metaData_, raw_, named_})
        if (button != nullptr)
            connect(button, &QAbstractButton::clicked, this, [this] { setModified(); });
}

void CPropertyPage4::OnOK()
{
    group_.Applied = 1;
    if (author_ != nullptr) {
        // The field holds 31 bytes and its terminator; a character cut in
        // half would leave text that no longer reads as UTF-8.
        const QByteArray text = cutUtf8(author_->text().trimmed().toUtf8(), sizeof group_.Author - 1);
        // Clearing the field first supplies the terminator, since the text is at most one byte
        // shorter than the field, and leaves nothing of a longer earlier name behind it.
        std::memset(group_.Author, 0, sizeof group_.Author);
        std::memcpy(group_.Author, text.constData(), static_cast<size_t>(text.size()));
    }
    group_.ExifFormat = raw_ != nullptr && raw_->isChecked() ? 0 : 8192;
    group_.ExifMetaData = checkedFlag(metaData_);
}

// The sheet ------------------------------------------------------------------

CDlgProperty::CDlgProperty(const CResourceLibrary& resources, int osMajor, QWidget* parent)
    : QDialog(parent), resources_(resources), osMajor_(osMajor)
{
    setWindowTitle(resources.string(CaptionString));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // Every tab stays in sight: the sheet grows to hold the five captions and
    // their icons rather than scrolling them.
    tabs_->setUsesScrollButtons(false);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CDlgProperty::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CDlgProperty::reject);

    const QList<QPixmap> icons = resources.bitmapStrip(TabIconBitmap, 16);
    for (int i = 0; i < PageCount; ++i) {
        // The tab captions are the page templates' titles.
        holders_[i] = new QWidget(tabs_);
        auto* holderLayout = new QVBoxLayout(holders_[i]);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        // The form is loaded only for its title and size and is freed at the end of the round; the
        // page creates its own controls when it is built. The minimum size reserves the page's
        // room beforehand.
        std::unique_ptr<QWidget> form = resources.loadForm(FirstPageTemplate + i, nullptr);
        holders_[i]->setMinimumSize(form != nullptr ? form->size() : QSize(420, 240));
        const QString caption = form != nullptr ? form->windowTitle() : QString();
        tabs_->addTab(holders_[i], i < icons.size() ? QIcon(icons[i]) : QIcon(), caption);
    }
    // Connected after the tabs are in place: adding the first tab already changes the current
    // index, and page 0 would then be built before Start has filled the copies.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { ShowPage(index); });
}

CDlgProperty::~CDlgProperty() = default;

void CDlgProperty::buildPage(int index)
{
    // A page that exists is kept, so going back to a tab finds the user's entries unchanged. The
    // range test also covers -1, which the tab widget reports when it has no current tab.
    if (index < 0 || index >= PageCount || pages_[index] != nullptr)
        return;
    QWidget* holder = holders_[index];
    CSettingsPage* page = nullptr;
    switch (index) {
    case 0:
        page = new CPropertyPage0(resources_, copies_.folder, holder);
        break;
    case 1:
        page = new CPropertyPage1(resources_, copies_.view, holder);
        break;
    case 2:
        // The page's constructor already calls this function through Validate, so the button box
        // has to exist before a page is built.
        page = new CPropertyPage2(
            resources_, copies_.window, osMajor_,
            [this](bool valid) { buttons_->button(QDialogButtonBox::Ok)->setEnabled(valid); }, holder);
        break;
    case 3:
        page = new CPropertyPage3(resources_, copies_.gesture, holder);
        break;
    default:
        page = new CPropertyPage4(resources_, copies_.metadata, holder);
        break;
    }
    holder->layout()->addWidget(page);
    pages_[index] = page;
}

void CDlgProperty::ShowPage(int index)
{
    // Built before the switch, so the tab never appears empty. The switch emits currentChanged and
    // leads back here once; by then the page exists and the index matches, which ends it.
    buildPage(index);
    if (tabs_->currentIndex() != index)
        tabs_->setCurrentIndex(index);
}

void CDlgProperty::Start(const SettingsGroups& groups)
{
    // The assignment changes the copies in place, so references held by pages stay good, but a
    // page built earlier does not reload its controls.
    copies_ = groups;
    copies_.folder.Applied = 0;
    copies_.view.Applied = 0;
    copies_.window.Applied = 0;
    copies_.gesture.Applied = 0;
    copies_.metadata.Applied = 0;
    tabs_->setCurrentIndex(0);
    // Tab 0 is usually current already, in which case setCurrentIndex emits nothing and the page
    // must be built by this call.
    ShowPage(0);
    tabs_->tabBar()->setFocus();
}

SettingsGroupPointers CDlgProperty::Result()
{
    // The pointers lead into this sheet and are good only as long as it lives. They are returned
    // after a Cancel too, with Applied at 0 in the five groups.
    return {&copies_.folder, &copies_.view, &copies_.window, &copies_.gesture, &copies_.metadata};
}

SettingsGroupPointers CDlgProperty::Run(const SettingsGroups& groups)
{
    Start(groups);
    exec();
    return Result();
}

bool CDlgProperty::okEnabled() const
{
    return buttons_->button(QDialogButtonBox::Ok)->isEnabled();
}

void CDlgProperty::accept()
{
    // accept can also be called without the button, so the state of OK is tested again here.
    if (!okEnabled())
        return;
    // Only pages that were built take part: the others keep Applied 0.
    for (CSettingsPage* page : pages_)
        if (page != nullptr)
            page->OnOK();
    QDialog::accept();
}

void CDlgProperty::hideEvent(QHideEvent* event)
{
    // Typing in the main window goes to its commands, never to an input method.
    if (QWidget* owner = parentWidget())
        owner->setAttribute(Qt::WA_InputMethodEnabled, false);
    QDialog::hideEvent(event);
}

void installSettingsSheet(CProperty& property, const CResourceLibrary& resources,
                          std::function<QWidget*()> owner)
{
    // Read once when the hook is installed. The hook holds the resource library by reference, so
    // the library must outlive it, while the owner is asked for anew at each run.
    const int osMajor = static_cast<int>(property.osVersion().major);
    property.runSettingsSheet = [&resources, osMajor, owner = std::move(owner)](const SettingsGroups& current,
                                                                                SettingsGroups& edited) {
        // A new sheet for each run makes the pages start from the current settings.
        CDlgProperty sheet(resources, osMajor, owner ? owner() : nullptr);
        const SettingsGroupPointers result = sheet.Run(current);
        if (sheet.result() != QDialog::Accepted)
            return false;
        // Copies the groups out before the sheet, and with it the pointers' targets, goes away.
        // The list is positional and must keep the member order of SettingsGroups. On Cancel,
        // edited is left untouched.
        edited = {*result.folder, *result.view, *result.window, *result.gesture, *result.metadata};
        return true;
    };
}

} // namespace pelora::viewer
