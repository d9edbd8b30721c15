/*
 * Opens the shared object holding one language's resources and turns its strings, menus, bitmaps
 * and dialog forms into Qt objects. Loading checks a marker symbol, then parses the string table
 * and the menu XML into lookup tables. Bitmaps and forms are read from their resource paths on
 * demand, so they need the module to be open still. Unloading empties the tables and closes the
 * module.
 */
#include "resource_library.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QUiLoader>
#include <QWidget>
#include <QXmlStreamReader>

namespace pelora::viewer {

namespace {

// A backslash before n or t gives a newline or tab; before another character it gives that
// character, so a doubled backslash yields one. A lone backslash at the end is kept, which also
// keeps the look-ahead in range.
QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else
            out += next;
    }
    return out;
}

// A resource that cannot be opened looks the same as an empty one to the caller.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString CResourceLibrary::languageFor(const QString& localeName)
{
    return localeName.startsWith(QLatin1String("ja")) ? QStringLiteral("JPN") : QStringLiteral("ENU");
}

std::string CResourceLibrary::fileNameFor(const QString& language)
{
    return "libPelora" + language.toStdString() + ".so";
}

bool CResourceLibrary::load(const std::string& folder, const QString& language)
{
    // The earlier language goes first: the resource paths are the same for each language, and
    // parseMenus adds to its tables without clearing them.
    unload();
    // Both names are set before the module is opened, so after a failed load they tell what was
    // tried.
    language_ = language;
    fileName_ = fileNameFor(language);
    if (!module_.open(folder, fileName_))
        return false;
    // The resource data registered itself when the object was loaded; an
    // object without the marker export is not one of ours.
    if (module_.symbol("pelResourceLanguage") == nullptr) {
        module_.close();
        return false;
    }
    strings_ = parseStringTable(readResource(QStringLiteral(":/pelora/strings.txt")));
    parseMenus(readResource(QStringLiteral(":/pelora/menus.xml")));
    return true;
}

void CResourceLibrary::unload()
{
    strings_.clear();
    menus_.clear();
    accelerators_.clear();
    toolbars_.clear();
    module_.close();
}

// An unknown id and an entry with no text both give an empty string; only found tells them apart.
QString CResourceLibrary::string(int id, bool* found) const
{
    const auto it = strings_.constFind(id);
    if (found != nullptr)
        *found = it != strings_.constEnd();
    return it != strings_.constEnd() ? *it : QString();
}

QHash<int, QString> CResourceLibrary::parseStringTable(const QByteArray& text)
{
    QHash<int, QString> table;
    const QString all = QString::fromUtf8(text);
    // The pieces are views into all, which therefore has to outlive the loop.
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Skips lines with no tab or nothing before it. Only the first tab separates, so later
        // ones stay in the text.
        if (tab <= 0)
            continue;
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        // When an id occurs twice, the later line wins.
        if (ok)
            table.insert(id, unescape(line.mid(tab + 1)));
    }
    return table;
}

namespace {

// "Ctrl+O;F3" gives two sequences. PortableText keeps the parsing independent of the user's
// language.
QList<QKeySequence> parseKeys(const QString& text)
{
    QList<QKeySequence> keys;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts))
        keys.append(QKeySequence(part.trimmed(), QKeySequence::PortableText));
    return keys;
}

// Expects the reader on the parent's start element and returns once its end is reached. Each
// branch must consume its element completely, by skipping it or by recursion for a popup, or the
// loop would mistake nested elements for siblings.
QList<MenuItem> parseMenuItems(QXmlStreamReader& xml)
{
    QList<MenuItem> items;
    while (xml.readNextStartElement()) {
        MenuItem item;
        const auto attributes = xml.attributes();
        if (xml.name() == u"separator") {
            item.kind = MenuItem::Kind::Separator;
            xml.skipCurrentElement();
        } else if (xml.name() == u"popup") {
            item.kind = MenuItem::Kind::Popup;
            item.text = attributes.value("text").toString();
            item.children = parseMenuItems(xml);
        } else if (xml.name() == u"item") {
            item.id = attributes.value("id").toInt();
            item.text = attributes.value("text").toString();
            item.checkable = attributes.value("checkable") == u"1";
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
            continue;
        }
        items.append(item);
    }
    return items;
}

} // namespace

// False for a wrong root element, with the tables untouched, or for an XML error, in which case
// entries read before the error remain.
bool CResourceLibrary::parseMenus(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != u"resources")
        return false;
    while (xml.readNextStartElement()) {
        // Read before the inner loops move the reader on to child elements, whose attributes would
        // replace these.
        const int id = xml.attributes().value("id").toInt();
        if (xml.name() == u"menu") {
            menus_.insert(id, parseMenuItems(xml));
        } else if (xml.name() == u"accelerators") {
            QHash<int, QList<QKeySequence>> table;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"key")
                    table.insert(xml.attributes().value("id").toInt(),
                                 parseKeys(xml.attributes().value("keys").toString()));
                xml.skipCurrentElement();
            }
            accelerators_.insert(id, table);
        } else if (xml.name() == u"toolbar") {
            Toolbar bar;
            bar.bitmap = xml.attributes().value("bitmap").toInt();
            bar.tile = xml.attributes().value("tile").toInt();
            while (xml.readNextStartElement()) {
                // A child that is not a button is still appended, with default values, so it keeps
                // its place in the bar.
                ToolbarButton button;
                if (xml.name() == u"button") {
                    button.id = xml.attributes().value("id").toInt();
                    button.image = xml.attributes().value("image").toInt();
                    button.tip = xml.attributes().value("tip").toString();
                }
                bar.buttons.append(button);
                xml.skipCurrentElement();
            }
            toolbars_.insert(id, bar);
        } else {
            xml.skipCurrentElement();
        }
    }
    return !xml.hasError();
}

QList<QPixmap> CResourceLibrary::bitmapStrip(int id, int tileWidth) const
{
    QList<QPixmap> tiles;
    if (tileWidth <= 0)
        return tiles;
    // A drawing is read through the toolkit's SVG image plug-in, which
    // renders it at its own size onto a transparent premultiplied picture;
    // the program then needs the SVG library only once it reads a drawing,
    // not at its start.
    QImage strip;
    const QString base = QStringLiteral(":/pelora/bitmaps/%1").arg(id);
    if (!strip.load(QFile::exists(base + ".svg") ? base + ".svg" : base + ".png"))
        return tiles;
    // Only whole tiles are taken: a strip 100 wide with tiles of 16 gives six, starting at 0 to
    // 80, and the last 4 pixels are dropped.
    for (int x = 0; x + tileWidth <= strip.width(); x += tileWidth)
        tiles.append(QPixmap::fromImage(strip.copy(x, 0, tileWidth, strip.height())));
    return tiles;
}

// Null when the form does not exist or cannot be built. With a parent given, Qt's parent also
// deletes the form, so the caller must release the pointer or destroy it before the parent goes.
std::unique_ptr<QWidget> CResourceLibrary::loadForm(int id, QWidget* parent) const
{
    QFile file(QStringLiteral(":/pelora/forms/%1.ui").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QUiLoader loader;
    // The templates hold standard widgets only: without a plug-in path the
    // loader does not load the designer's widget plug-ins, which bring in
    // the whole declarative toolkit.
    loader.clearPluginPaths();
    std::unique_ptr<QWidget> form(loader.load(&file, parent));
    // Labels show file names, paths and metadata: a name like "<b>x.jpg"
    // must read as written, not as markup.
    if (form != nullptr)
        for (QLabel* label : form->findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
    return form;
}

} // namespace pelora::viewer
