// The metadata list's cells, drawn as the Fusion style draws them but with
// each cell's text laid out once per paint instead of five or six times.
//
// The style works out the cell's text rectangle three times (each time
// laying the text out to learn its size), lays it out again to decide the
// elision and once more to draw it; with HarfBuzz shaping every layout, a
// list of camera metadata took milliseconds to paint, the largest share of
// a step to such a picture. Here the style draws the cell without its text
// (background, icon, focus frame: none of which depend on the text once the
// decoration is shown selected, as a tree that selects rows does), and the
// text is drawn into the same rectangle by the style's own rules: one layout,
// plus the elided text's layout where the text does not fit.
//
// Any case those rules are not repeated for (another style, wrapped or
// several-line text, a cell being edited) is left to the style whole.
#pragma once

#include <QStyledItemDelegate>

namespace pelora::viewer {

// A value as a cell lists it. Values longer than any cell could show (maker
// notes run to thousands of characters) are cut to their first
// ListedTextChars characters and an ellipsis: every paint lays out and
// elides a cell's whole text, and a 7000-character value cost a millisecond
// for the few dozen characters in view. The tool tip and the exports keep
// the value whole.
constexpr qsizetype ListedTextChars = 300;
QString listedText(const QString& value);

class CListCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Whether the cell's text is drawn here rather than by the style.
    bool drawsText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace pelora::viewer
