#include "list_cell_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

namespace pelora::viewer {

namespace {

// Fusion draws item view cells with the common style's rules, which the text
// drawing below follows; other styles may draw them their own way.
bool styleDrawsCommonCells(const QStyle* style)
{
    return style != nullptr && qobject_cast<const QProxyStyle*>(style) == nullptr &&
           style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// The cells whose text is drawn here: one line of text, left to right, with
// the decoration shown selected (so that nothing else in the cell depends
// on the text). U+009C separates variants of a text, which the elision
// treats apart.
bool drawsTextItself(const QStyleOptionViewItem& opt, const QStyle* style)
{
    return styleDrawsCommonCells(style) && !opt.text.isEmpty() && opt.showDecorationSelected &&
           opt.direction == Qt::LeftToRight && opt.decorationPosition == QStyleOptionViewItem::Left &&
           !(opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator)) &&
           !(opt.state & QStyle::State_Editing) && !opt.text.contains(QChar::LineSeparator) &&
           !opt.text.contains(QChar(0x9C));
}

QColor textColour(const QStyleOptionViewItem& opt)
{
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                         : QPalette::Text);
}

// One line laid out at the cell's width, as the style lays out a cell's text.
void layOutLine(QTextLayout& layout, int width)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

// The text inside the cell's text rectangle: inset by the focus frame's
// margin, vertically placed by the height of its laid-out line, elided by
// the cell's elide mode when it is wider than the room.
void drawCellText(QPainter* painter, const QStyleOptionViewItem& opt, const QRect& rect, const QStyle* style)
{
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));

    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layOutLine(layout, textRect.width());
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    const QPointF position(textRect.x(), placed.top());
    if (layout.lineCount() == 0 || layout.lineAt(0).naturalTextWidth() <= textRect.width()) {
        layout.draw(painter, position);
        return;
    }
    QTextLayout elided(QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, textRect.width()),
                       opt.font);
    elided.setTextOption(textOption);
    layOutLine(elided, textRect.width());
    elided.draw(painter, position);
}

void drawFocusFrame(QPainter* painter, const QStyleOptionViewItem& opt, const QRect& rect,
                    const QStyle* style)
{
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(opt);
    frame.rect = rect;
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    frame.backgroundColor = opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, opt.widget);
}

const QStyle* styleOf(const QStyleOptionViewItem& opt)
{
    return opt.widget != nullptr ? opt.widget->style() : QApplication::style();
}

} // namespace

QString listedText(const QString& value)
{
    if (value.size() <= ListedTextChars)
        return value;
    qsizetype cut = ListedTextChars;
    if (value.at(cut - 1).isHighSurrogate())
        --cut;
    return value.left(cut) + QChar(0x2026);
}

QStyleOptionViewItem CListCellDelegate::cellOption(const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return opt;
}

bool CListCellDelegate::drawsText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem opt = cellOption(option, index);
    return drawsTextItself(opt, styleOf(opt));
}

void CListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const QStyleOptionViewItem opt = cellOption(option, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = styleOf(opt);
    if (!drawsTextItself(opt, style)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The style draws the focus frame over the text, so it comes last.
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(textColour(opt));
    drawCellText(painter, opt, textRect, style);
    if (opt.state & QStyle::State_HasFocus)
        drawFocusFrame(painter, opt, style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &bare, widget),
                       style);
    painter->restore();
}

} // namespace pelora::viewer
