#include "side_panel.h"

#include "display_geometry.h"
#include "etcetera.h"
#include "file_info.h"
#include "image_view.h"
#include "kestra_binder.h"
#include "list_cell_delegate.h"
#include "lumora_picture.h"
#include "message_ids.h"
#include "property.h"
#include "resource_library.h"
#include "services.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <system_error>
#include <thread>

namespace pelora::viewer {

namespace {

constexpr int ListIconBitmap = 231;
constexpr int StripBitmap = 232;
constexpr int PictureLeft = 710, PictureTop = 10;
constexpr int EmptyRowIcon = 6;
constexpr int EntryIcon = 5;
constexpr int GoneString = 3638;

// Pen and gradient colours by channel number (0x00BBGGRR references): they
// belong to the radio button, not to the colour its histogram counts.
constexpr uint32_t ChannelPen[4] = {0xFF0000, 0x00FF00, 0x000000, 0x0000FF};
// The gradient starts at black, so channel 2 ends in white here: its black pen colour would leave
// the strip black from end to end.
constexpr uint32_t ChannelGradient[4] = {0xFF0000, 0x00FF00, 0xFFFFFF, 0x0000FF};

// Red sits in the lowest byte, the reverse of the usual RGB order: 0xFF0000 comes out as pure blue
// and 0x0000FF as pure red.
QColor fromReference(uint32_t reference)
{
    return QColor(reference & 0xFF, (reference >> 8) & 0xFF, (reference >> 16) & 0xFF);
}

// Formats a resource text (a printf format of our own library) with the
// arguments the panel gives it.
template <typename... Args>
QString format(const QString& text, Args... args)
{
    // Nothing checks the arguments against the text, so their types must match its placeholders.
    // Strings go in as UTF-8 pointers; a toUtf8() temporary in the caller's argument list lives
    // until the call has returned.
    return QString::asprintf(text.toUtf8().constData(), args...);
}

} // namespace

QString plainToolTip(const QString& text)
{
    // A tip guesses markup from a leading tag; metadata such as "<b>" or a
    // maker's "<html>" must show as written, line breaks kept.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

CSplitView1::CSplitView1(CSplitView& shared, ViewerServices& services, const QWidget& frame,
                         std::function<int()> frameLayout,
                         std::function<void(int layout)> layoutChangeRequested, QWidget* parent)
    : QWidget(parent),
      shared_(shared),
      services_(services),
      frame_(frame),
      frameLayout_(std::move(frameLayout)),
      layoutChangeRequested_(std::move(layoutChangeRequested)),
      exif_(services.kestra, services.lumora, services.etcetera, services.resources,
            services.property.settings(), services.programPath),
      colours_(shared.lumora())
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    buildForm();
}

CSplitView1::~CSplitView1()
{
    // The display image belongs to the picture library and not to Qt's object tree, so it has to
    // be released by hand, while shared_ still exists.
    destroyDisplayImage();
}

void CSplitView1::buildForm()
{
    form_ = services_.resources.loadForm(FormId, this);
    if (form_ == nullptr)
        form_ = std::make_unique<QWidget>(this);
    form_->setGeometry(0, 0, 705, std::max(height(), 600));
    list_ = form_->findChild<QTreeWidget*>(QStringLiteral("c2056"));
    if (list_ == nullptr) {
        list_ = new QTreeWidget(form_.get());
        list_->setObjectName(QStringLiteral("c2056"));
        list_->setGeometry(10, 186, 338, 300);
    }
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setIndentation(0);
    list_->setColumnWidth(0, 250);
    list_->setColumnWidth(1, 250);
    list_->setIconSize(QSize(16, 16));
    list_->setUniformRowHeights(true);
    list_->setItemDelegate(new CListCellDelegate(list_));
    stackFileFacts();
    listIcons_ = services_.resources.bitmapStrip(ListIconBitmap, 16);
    strips_ = services_.resources.bitmapStrip(StripBitmap, 345);
    installEventFilter(this);
    list_->installEventFilter(this);
    for (int id = 2058; id <= 2061; ++id) {
        if (auto* radio = form_->findChild<QRadioButton*>(QStringLiteral("c%1").arg(id))) {
            radio->installEventFilter(this);
            radio->setChecked(id == 2060);
            connect(radio, &QRadioButton::clicked, this, [this, id] { selectChannel(id - 2058); });
        }
    }
    Initialized = 1;
}

void CSplitView1::stackFileFacts()
{
    // The file facts sit between the top strips and the third strip, in
    // rows as high as the font's lines: the form's fixed rows clip the
    // three time lines of a font with taller lines (Japanese). Where even
    // that does not fit, the facts' font gets smaller until it does.
    struct Fact {
        int id, lines;
    };
    static constexpr Fact Facts[] = {{2052, 1}, {2049, 1}, {2054, 1}, {2053, 1}, {2051, 1}, {2055, 3}};
    constexpr int Top = 28, Bottom = 164, MinimumPointSize = 6;
    QList<QLabel*> labels;
    for (const Fact& f : Facts) {
        QLabel* l = label(f.id);
        if (l == nullptr || l->font().pointSizeF() <= 0)
            return;
        l->ensurePolished(); // the name's bold comes from a style sheet
        labels << l;
    }
    // Measured as the label measures its text.
    const auto rowHeight = [](const QLabel* l, int lines) {
        QStringList sample;
        for (int i = 0; i < lines; ++i)
            sample << QStringLiteral("Xg");
        return QFontMetrics(l->font()).size(0, sample.join(u'\n')).height();
    };
    const auto needed = [&labels, &rowHeight]() {
        int total = 0;
        for (size_t i = 0; i < std::size(Facts); ++i)
            total += rowHeight(labels[static_cast<qsizetype>(i)], Facts[i].lines);
        return total;
    };
    while (needed() > Bottom - Top) {
        bool smaller = false;
        for (QLabel* l : labels) {
            QFont font = l->font();
            if (font.pointSizeF() - 0.5 < MinimumPointSize)
                continue;
            font.setPointSizeF(font.pointSizeF() - 0.5);
            l->setFont(font);
            smaller = true;
        }
        if (!smaller)
            break;
    }
    const int spare = std::max(0, Bottom - Top - needed());
    const int gap = std::min(2, spare / static_cast<int>(std::size(Facts) - 1));
    int y = Top;
    for (size_t i = 0; i < std::size(Facts); ++i) {
        QLabel* l = labels[static_cast<qsizetype>(i)];
        const int height = rowHeight(l, Facts[i].lines);
        l->setGeometry(l->x(), y, l->width(), height);
        y += height + gap;
    }
}

// Searches the form by object name on each call and gives null when the form has no such label, so
// callers test the result.
QLabel* CSplitView1::label(int id) const
{
    return form_->findChild<QLabel*>(QStringLiteral("c%1").arg(id));
}

QString CSplitView1::controlText(int id) const
{
    QLabel* l = label(id);
    return l != nullptr ? l->text() : QString();
}

int CSplitView1::layout() const
{
    return frameLayout_();
}

void CSplitView1::destroyDisplayImage()
{
    destroyPicture(shared_.lumora().lum(), display.Image);
}

// The channel indexes the four-entry colour and count tables in paintHistogram without a range
// check, so it must be 0 to 3. Only the painting changes; the counts of all channels are already
// kept.
void CSplitView1::selectChannel(int channel)
{
    Channel = channel;
    if (auto* radio = form_->findChild<QRadioButton*>(QStringLiteral("c%1").arg(2058 + channel)))
        radio->setChecked(true);
    update();
}

// Stores the frame width together with the column positions worked out from it. resizeEvent
// compares that width with the frame's real one, so the two must be set together.
void CSplitView1::setFrameColumns(int frameWidth)
{
    FrameWidth = frameWidth;
    columnPositions(frameWidth, Columns);
}

void CSplitView1::FillFileInfo(const QString& path, int width, int height, int depth)
{
    // The panel's font may have changed since the form was laid out.
    stackFileFacts();
    const CResourceLibrary& r = services_.resources;
    const auto& tes = services_.etcetera.tes();
    const QByteArray file = path.toUtf8();
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString nameText = format(r.string(strings::FileName), path.mid(slash + 1).toUtf8().constData());
    const QString folder = slash < 0 ? QString() : path.left(slash);
    // A fact longer than its line (a long name or folder, a large picture's
    // dimensions beside its depth) is cut with an ellipsis where the reader
    // sees it is cut, and said in full in the tooltip; the lines cannot
    // grow without pushing the strips below.
    const auto showFact = [this](int id, const QString& text, Qt::TextElideMode mode) {
        QLabel* l = label(id);
        if (l == nullptr)
            return;
        const QString shown = QFontMetrics(l->font()).elidedText(text, mode, l->contentsRect().width());
        l->setText(shown);
        l->setToolTip(shown == text ? QString() : text);
    };
    showFact(2052, nameText, Qt::ElideRight);
    showFact(2049, folder, Qt::ElideMiddle);

    // A picture moved or deleted since the folder was read stays listed with
    // its mark; its file has no size, attributes, times or pixels left to
    // show, and the failed queries' placeholders would read as facts
    // ("ACEHRS", a year 0, 0 bytes, 0 × 0 pixels).
    uint32_t attributes = 0;
    const bool present =
        tes.tesGetFileAttributes != nullptr && tes.tesGetFileAttributes(file.constData(), &attributes) == 0;

    int64_t size = tes.tesGetFileSize != nullptr ? tes.tesGetFileSize(file.constData()) : -1;
    if (size < 0)
        size = 0;
    const SizeUnit unit = sizeUnit(size);
    const QString sizeText =
        !present ? QString()
                 : format(r.string(strings::FileSizeBytes - 1 + unit.index),
                          static_cast<double>(size) / unit.divisor, groupDigits(size).toUtf8().constData());
    if (QLabel* l = label(2054))
        l->setText(sizeText);
    TesSystemTime created{}, accessed{}, written{};
    if (present && tes.tesGetFileTime != nullptr)
        tes.tesGetFileTime(7, file.constData(), &created, &accessed, &written);
    auto timeText = [&r, present](int id, const TesSystemTime& t) {
        if (!present)
            return QString();
        return format(r.string(id), int{t.month}, int{t.day}, int{t.year}, int{t.hour}, int{t.minute},
                      int{t.second});
    };
    const QString createdText = timeText(strings::FileCreated, created);
    const QString writtenText = timeText(strings::FileChanged, written);
    const QString accessedText = timeText(strings::FileOpened, accessed);
    if (QLabel* l = label(2055))
        l->setText(present ? createdText + u'\n' + writtenText + u'\n' + accessedText : QString());
    if (QLabel* l = label(2051))
        l->setText(present ? format(r.string(strings::FileAttributes),
                                    attributeLetters(attributes).toUtf8().constData())
                           : r.string(GoneString));

    const QString dimensions =
        present ? format(r.string(strings::PictureDimensions), width, height) : QString();
    const QString bits = present ? format(r.string(strings::PictureDepth), depth) : QString();
    showFact(2053,
             present ? format(r.string(strings::DimensionsAndDepth), dimensions.toUtf8().constData(),
                              bits.toUtf8().constData())
                     : QString(),
             Qt::ElideRight);

    exif_.SetFileInformation({nameText, format(r.string(strings::FileFolder), folder.toUtf8().constData()),
                              sizeText, createdText, writtenText, dimensions, bits});
}

void CSplitView1::emptyList()
{
    exif_.EntryCount = 0;
    // Already the empty row, as the list was left: kept, so that the list is
    // not drawn again for pictures without metadata in a row.
    if (list_->topLevelItemCount() == 1 && list_->topLevelItem(0) == emptyRow_ &&
        list_->currentItem() == emptyRow_ && !emptyRow_->isSelected() &&
        list_->horizontalScrollBar()->value() == 0 && list_->verticalScrollBar()->value() == 0)
        return;
    auto* row = new QTreeWidgetItem();
    row->setText(0, QString());
    if (EmptyRowIcon < listIcons_.size())
        row->setIcon(0, listIcons_[EmptyRowIcon]);
    list_->clear();
    list_->addTopLevelItem(row);
    list_->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    emptyRow_ = row;
}

void CSplitView1::addEntry(int index, uint32_t directory, const QString& name, const QString& value)
{
    if (index == 0) {
        list_->clear();
        emptyRow_ = nullptr;
    }
    if (index == 0 || directory != lastDirectory_) {
        const int section = CExifManager::sectionIndex(directory);
        auto* group = new QTreeWidgetItem(list_);
        group->setText(0, QString::fromLatin1(CExifManager::SectionNames[section]).left(31));
        group->setFirstColumnSpanned(true);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        if (section < listIcons_.size())
            group->setIcon(0, listIcons_[section]);
    }
    lastDirectory_ = directory;
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, name);
    row->setText(1, listedText(value));
    row->setToolTip(1, plainToolTip(value));
    if (EntryIcon < listIcons_.size())
        row->setIcon(0, listIcons_[EntryIcon]);
}

void CSplitView1::listMetadata()
{
    // Row by row into the list: the list lays its rows out as they come, so
    // its scroll bars stand as they should when the window next paints. Rows
    // handed over at once leave that to the next turn of the event loop, and
    // the step's one paint would show the list without them.
    list_->setUpdatesEnabled(false);
    // A count of zero or less skips the loop and ends in the empty row.
    const int32_t count = exif_.BeginEntries();
    int added = 0;
    for (int i = 0; i < count; ++i) {
        // A negative result ends the list but keeps the rows already added. KES_END comes with a
        // valid last entry, so it is tested only after that entry has been added.
        const int32_t result = exif_.NextEntry();
        if (result < 0)
            break;
        addEntry(i, exif_.EntryRecord.Kind, QString::fromUtf8(exif_.EntryRecord.Name),
                 QString::fromUtf8(exif_.EntryRecord.Text));
        ++added;
        if (result == KES_END)
            break;
    }
    if (added == 0)
        emptyList();
    else if (list_->topLevelItemCount() > 1)
        list_->setCurrentItem(list_->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
    list_->setUpdatesEnabled(true);
}

// Not const, since asking for the histogram may first have to count it. Painting goes through here
// too, so a count put off in another layout is made when layout 1 is first painted.
const LumHistogram& CSplitView1::histogram()
{
    countHistogramNow();
    return histogram_;
}

void CSplitView1::keepHistogram(const LumHistogram& counted, int32_t result)
{
    histogram_ = counted;
    // Only a count that succeeded is scaled to the height of the drawing.
    if (result == 0)
        scaleHistogram(histogram_);
}

void CSplitView1::countHistogramNow()
{
    if (uncounted_ == nullptr)
        return;
    uncounted_ = nullptr;
    // The picture shown is the one counted, should it have been replaced
    // without the frame telling.
    if (Picture == nullptr || Picture->Image == nullptr)
        return;
    LumHistogram counted{};
    const int32_t result = services_.lumora.lum().lumGetHistogram(reinterpret_cast<uint64_t>(this),
                                                                  Picture->Image, &counted, nullptr);
    keepHistogram(counted, result);
}

void CSplitView1::countHistogramBeside(LumHandle* image, const std::function<void()>& fill)
{
    // The metadata library stays on this thread; nothing else uses the
    // picture meanwhile.
    LumHistogram counted{};
    int32_t counting = -1;
    std::jthread counter;
    const auto count = [this, image, &counted, &counting] {
        counting = services_.lumora.lum().lumGetHistogram(reinterpret_cast<uint64_t>(this), image, &counted,
                                                          nullptr);
    };
    try {
        counter = std::jthread(count);
    } catch (const std::system_error&) {
        count();
    }
    fill();
    if (counter.joinable())
        counter.join();
    keepHistogram(counted, counting);
}

void CSplitView1::ShowPictureInfo(const PictureRecord* picture, int rotation)
{
    const auto fill = [this, picture] {
        FillFileInfo(picture->Path, picture->FileWidth, picture->FileHeight, picture->Depth);
        if (picture->Image != nullptr && exif_.ParsePicture(picture->Path) > 0)
            listMetadata();
        else
            emptyList();
    };
    histogram_ = LumHistogram{};
    uncounted_ = nullptr;
    if (picture->Image != nullptr && layout() == 1) {
        // Drawn right away: counted on a thread of its own while this thread
        // fills the file information and reads the metadata.
        countHistogramBeside(picture->Image, fill);
    } else {
        fill();
        uncounted_ = picture->Image;
    }

    const bool first = Picture == nullptr;
    Picture = picture;
    colours_.forget();
    shared_.clearOverlay();
    if (first)
        update(); // the strips come with the first picture
    SetRotation(rotation);
}

void CSplitView1::updatePictureArea()
{
    // Only layout 1 draws the picture's own parts on the panel (the picture,
    // its histogram, the badges). In the other layouts the panel itself draws
    // the same strips for every picture, and the controls whose text changes
    // repaint themselves: repainting the whole panel there would only redraw
    // every control on it as it was.
    if (layout() == 1)
        update();
}

void CSplitView1::SetRotation(int rotation)
{
    shared_.clearOverlay();
    updatePictureArea();
    display.Rotation = rotation;
    if (Picture != nullptr) {
        // Uses the space last measured in layout 1, since resizeEvent updates it only there.
        shared_.Fit(*Picture, display, ZoomFit, AvailableWidth, AvailableHeight);
        Redraw = 1;
        updatePictureArea();
    }
}

void CSplitView1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!Initialized)
        return;
    form_->resize(705, height());
    const int w = width(), h = height();
    const int snapped =
        snapLayout(layout(), FrameWidth, FrameWidth == frame_.width(), w, ClientWidth, Columns);
    if (snapped != layout())
        layoutChangeRequested_(snapped);
    const int l = layout();
    if (l != 2) {
        list_->resize(l == 1 ? 688 : 338, std::max(0, h - 196));
        const int c = l == 1 ? 329 : 154;
        list_->setColumnWidth(0, std::min(c, 250));
        list_->setColumnWidth(1, c <= 250 ? c : 368);
        if (l == 1) {
            const int right = w < 719 ? PictureLeft : w - 9;
            const int bottom = h < 19 ? PictureTop : h - 9;
            AvailableWidth = right - PictureLeft;
            AvailableHeight = bottom - PictureTop;
            if (Picture != nullptr) {
                shared_.Fit(*Picture, display, ZoomFit, AvailableWidth, AvailableHeight);
                Redraw = 1;
                update();
            }
        }
    }
    shared_.clearOverlay();
    update();
    ClientWidth = w;
    ClientHeight = h;
}

void CSplitView1::paintHistogram(QPainter& painter)
{
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(QPoint(435, 80), QPoint(695, 143)));
    QLinearGradient gradient(438, 0, 693, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, fromReference(ChannelGradient[Channel]));
    painter.fillRect(QRect(QPoint(438, 147), QPoint(692, 153)), gradient);
    const LumHistogram& counted = histogram();
    // This order has to follow the radio buttons: channel 3 is luminance.
    const uint32_t* counts[4] = {counted.red, counted.green, counted.blue, counted.luminance};
    painter.setPen(fromReference(ChannelPen[Channel]));
    for (int i = 0; i < 256; ++i) {
        const int v = static_cast<int>(counts[Channel][i]);
        // Bars grow upwards from y 141, one pixel per unit: 60 reaches y 82, just inside the box,
        // and 1 is a single pixel. Zero draws nothing, as the formula would otherwise still give a
        // line two pixels long.
        if (v > 0)
            painter.drawLine(438 + i, 141, 438 + i, 141 - v + 1);
    }
}

void CSplitView1::paintEvent(QPaintEvent*)
{
    if (Picture == nullptr)
        return;
    QPainter painter(this);
    const int l = layout();
    // While a stroke is sampled (DrawPicture 0) nothing is rebuilt, but the
    // panel is drawn again as it stood: the whole widget is repainted at each
    // sample, and leaving its parts out would blank them under the stroke.
    if (l == 1) {
        if (Picture->State != PictureLoaded) {
            if (!Picture->Gone)
                shared_.drawStateBadge(painter, PictureLeft, PictureTop);
        } else if (Picture->Image != nullptr) {
            if (Redraw == 1 && DrawPicture == 1) {
                destroyDisplayImage();
                LumTransform transform = wholePictureTransform(Picture->LoadedWidth, Picture->LoadedHeight,
                                                               Picture->Depth, display.Zoom);
                transform.angle = display.Rotation;
                transform.outWidth = display.DisplayWidth;
                transform.outHeight = display.DisplayHeight;
                const auto& view = services_.property.settings().view;
                const DisplayColours* colours = nullptr;
                if (view.ColourManagement != 0) {
                    colours_.follow(Picture->Path);
                    colours = &colours_;
                }
                display.Image = shared_.BuildDisplayImage(this, view.Gamma, 0, display.DisplayWidth,
                                                          display.DisplayHeight, transform, Picture->Image,
                                                          colours);
                display.Left = PictureLeft;
                display.Top = PictureTop;
                display.Right = PictureLeft + display.DisplayWidth;
                display.Bottom = PictureTop + display.DisplayHeight;
                Redraw = 0;
            }
            if (display.Image != nullptr)
                services_.lumora.lum().lumDrawImage(reinterpret_cast<uint64_t>(&painter), display.Left,
                                                    display.Top, display.Right - display.Left,
                                                    display.Bottom - display.Top, 0, 0, LUM_ROP_COPY,
                                                    display.Image);
        }
        paintHistogram(painter);
        if (SlideShowMode != 0)
            shared_.drawSlideShowBadge(painter, SlideShowMode, PictureLeft + AvailableWidth + 11);
        shared_.paintOverlay(painter);
    }
    if (l == 2)
        return;
    if (strips_.size() >= 3) {
        painter.drawPixmap(QPoint(10, 10), strips_[0], QRect(0, 0, 340, 16));
        painter.drawPixmap(QPoint(360, 10), strips_[1], QRect(0, 0, 340, 16));
        // Under the full-width list of layout 1 the third strip runs 690
        // pixels: past its own 345 into the strip that follows it in the
        // list, as a draw wider than one image of an image list does.
        if (l == 1 && strips_.size() >= 4) {
            painter.drawPixmap(QPoint(10, 165), strips_[2], QRect(0, 0, 345, 16));
            painter.drawPixmap(QPoint(10 + 345, 165), strips_[3], QRect(0, 0, 690 - 345, 16));
        } else {
            painter.drawPixmap(QPoint(10, 165), strips_[2], QRect(0, 0, 340, 16));
        }
    }
}

bool CSplitView1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Taken here, so that the key does not reach the panel a second time
        // on its way up from the list or a radio button.
        if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier) != 0 && focusToolboxes) {
            focusToolboxes();
            // Without a focusToolboxes callback the key is passed on and handled as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<QRect> CSplitView1::strokeArea() const
{
    if (SlideShowMode != 0)
        return std::nullopt;
    return QRect(PictureLeft, PictureTop, AvailableWidth, AvailableHeight);
}

void CSplitView1::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        shared_.clearOverlay();
    // Set for whichever button is released, so rebuilding cannot stay blocked; the update then
    // carries out a rebuild that was held back.
    DrawPicture = 1;
    update();
    QWidget::mouseReleaseEvent(event);
}

} // namespace pelora::viewer
