// The viewer's language resource library: strings, menus and accelerators,
// bitmap strips and form templates, all looked up by number.
#pragma once

#include "shared_library.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>
#include <string>

class QWidget;

namespace pelora::viewer {

// One entry of a menu: a command, a separator or a sub-menu.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int id = 0;
    QString text;
    bool checkable = false;
    QList<MenuItem> children; // a popup's items
};

struct ToolbarButton {
    int id = 0;     // 0 for a separator
    int image = -1; // tile of the toolbar bitmap
    QString tip;
};

struct Toolbar {
    int bitmap = 0;
    int tile = 16;
    QList<ToolbarButton> buttons;
};

class CResourceLibrary {
public:
    // The three-letter code for a locale name such as "ja_JP.UTF-8": JPN for
    // Japanese, ENU for English and every language without a library.
    static QString languageFor(const QString& localeName);
    // "libPelora" + language + ".so".
    static std::string fileNameFor(const QString& language);

    // Loads the library from folder (then the search path) and reads its
    // string table and menus. isLoaded() tells whether it was found.
    bool load(const std::string& folder, const QString& language);
    void unload();

    bool isLoaded() const { return module_.isOpen(); }
    const std::string& fileName() const { return fileName_; }
    const std::string& modulePath() const { return module_.path(); }
    QString language() const { return language_; }

    // The string with that number; empty (and found false) when missing.
    QString string(int id, bool* found = nullptr) const;
    QList<MenuItem> menu(int id) const { return menus_.value(id); }
    // The keys of accelerator table id, per command.
    QHash<int, QList<QKeySequence>> accelerators(int id) const { return accelerators_.value(id); }
    Toolbar toolbar(int id) const { return toolbars_.value(id); }
    // Bitmap id cut into tiles of tileWidth pixels (its height is the
    // strip's), transparent where the strip is. Empty when missing.
    QList<QPixmap> bitmapStrip(int id, int tileWidth) const;
    // A form template built with QUiLoader; null when missing.
    std::unique_ptr<QWidget> loadForm(int id, QWidget* parent) const;

    // Parsers for the library's text formats, public for tests.
    static QHash<int, QString> parseStringTable(const QByteArray& text);
    bool parseMenus(const QByteArray& xml);

private:
    SharedLibrary module_;
    std::string fileName_;
    QString language_;
    QHash<int, QString> strings_;
    QHash<int, QList<MenuItem>> menus_;
    QHash<int, QHash<int, QList<QKeySequence>>> accelerators_;
    QHash<int, Toolbar> toolbars_;
};

} // namespace pelora::viewer
