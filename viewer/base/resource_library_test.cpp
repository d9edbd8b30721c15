// The two language resource libraries as built: every number the viewer
// asks for is there, in both languages, with the same format arguments.
#include "resource_library.h"

#include "qt_translation.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

// The string numbers the viewer's parts ask for.
QList<int> usedStrings()
{
    QList<int> ids;
    auto range = [&](int from, int to) {
        for (int id = from; id <= to; ++id)
            ids << id;
    };
    range(3500, 3502);
    range(3507, 3523);
    range(3540, 3554);
    range(3600, 3610);
    range(3614, 3617);
    range(3620, 3638);
    range(3700, 3704);
    range(3707, 3722);
    range(3725, 3733);
    return ids;
}

QStringList conversions(const QString& format)
{
    QStringList out;
    static const QRegularExpression spec(QStringLiteral("%[-+ #0']*\\d*(\\.\\d+)?[dusfx%]"));
    for (auto it = spec.globalMatch(format); it.hasNext();) {
        const QString c = it.next().captured(0);
        if (c != u"%%")
            out << c;
    }
    return out;
}

QList<int> commandsOf(const QList<MenuItem>& items)
{
    QList<int> ids;
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Popup)
            ids += commandsOf(item.children);
        else if (item.kind == MenuItem::Kind::Command)
            ids << item.id;
    }
    return ids;
}

TEST(ResourceLibrary, LanguageFollowsTheLocale)
{
    EXPECT_EQ(CResourceLibrary::languageFor("ja_JP.UTF-8"), QStringLiteral("JPN"));
    EXPECT_EQ(CResourceLibrary::languageFor("en_GB"), QStringLiteral("ENU"));
    EXPECT_EQ(CResourceLibrary::languageFor("de_DE"), QStringLiteral("ENU"));
    EXPECT_EQ(CResourceLibrary::languageFor("C"), QStringLiteral("ENU"));
    EXPECT_EQ(CResourceLibrary::fileNameFor("JPN"), "libPeloraJPN.so");
}

TEST(ResourceLibrary, StringTableFormat)
{
    const auto table = CResourceLibrary::parseStringTable(
        "# comment\n3700\tone\\ntwo\\\\three\r\n\nbad line\n3701\t\n12x\tnot a number\n3702\ttab\\tin\n");
    EXPECT_EQ(table.value(3700), QStringLiteral("one\ntwo\\three"));
    EXPECT_TRUE(table.contains(3701));
    EXPECT_TRUE(table.value(3701).isEmpty());
    EXPECT_EQ(table.value(3702), QStringLiteral("tab\tin"));
    EXPECT_EQ(table.size(), 3);
}

TEST(ResourceLibrary, BothLanguagesHoldEverythingTheViewerAsksFor)
{
    CResourceLibrary english;
    ASSERT_TRUE(english.load(PELORA_BIN_DIR, "ENU"));
    QHash<int, QString> englishStrings;
    for (int id : usedStrings()) {
        bool found = false;
        englishStrings.insert(id, english.string(id, &found));
        EXPECT_TRUE(found) << id;
        EXPECT_FALSE(englishStrings[id].isEmpty()) << id;
    }
    const QList<int> englishMenu = commandsOf(english.menu(200));
    english.unload();
    EXPECT_TRUE(english.string(3700).isEmpty()); // a missing string is empty text

    CResourceLibrary japanese;
    ASSERT_TRUE(japanese.load(PELORA_BIN_DIR, "JPN"));
    for (int id : usedStrings()) {
        bool found = false;
        const QString text = japanese.string(id, &found);
        EXPECT_TRUE(found) << id;
        EXPECT_EQ(conversions(text), conversions(englishStrings[id])) << id;
    }
    EXPECT_EQ(commandsOf(japanese.menu(200)), englishMenu);
    EXPECT_NE(japanese.string(3718), englishStrings[3718]);
}

QString menuLabel(const QList<MenuItem>& items, int id)
{
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command && item.id == id)
            return item.text;
        if (item.kind == MenuItem::Kind::Popup) {
            const QString found = menuLabel(item.children, id);
            if (!found.isNull())
                return found;
        }
    }
    return QString();
}

// The two HTML exports differ only by the picture: 4006 puts it in the page
// (the child frame adds the picture flag for it), 4007 does not. The labels
// must say which is which in every language.
TEST(ResourceLibrary, HtmlExportLabelsFollowTheirFlags)
{
    struct Language {
        const char* name;
        QString pictureWord;
    } languages[] = {{"ENU", QStringLiteral("picture")}, {"JPN", QStringLiteral("画像")}};
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        CResourceLibrary resources;
        ASSERT_TRUE(resources.load(PELORA_BIN_DIR, language.name));
        const QList<MenuItem> menu = resources.menu(200);
        for (int id : {4006, 4007}) {
            const bool withPicture = id == 4006;
            const QString label = menuLabel(menu, id);
            EXPECT_TRUE(label.contains(QStringLiteral("HTML"))) << id;
            EXPECT_EQ(label.contains(language.pictureWord, Qt::CaseInsensitive), withPicture)
                << id << " " << label.toStdString();
        }
    }
}

// The gesture rows of a help page: "shape" or "shape keys", in page order.
QStringList gestureRows(const QString& language)
{
    QFile file(QStringLiteral(PELORA_SOURCE_DIR "/resources/pelora/%1/help/gestures.html").arg(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
    const QString page = QString::fromUtf8(file.readAll());
    static const QRegularExpression row(
        QStringLiteral("<tr data-shape=\"(\\d+)\"(?: data-keys=\"([^\"]+)\")?>"));
    QStringList rows;
    for (auto it = row.globalMatch(page); it.hasNext();) {
        const auto match = it.next();
        rows << (match.captured(1) + u' ' + match.captured(2)).trimmed();
    }
    return rows;
}

// Both help pages describe the same strokes, and those are the strokes that
// run something: a circle turns the picture, slants step, straight strokes
// need a key.
TEST(ResourceLibrary, GestureHelpPagesAgreeWithEachOtherAndTheTable)
{
    const QStringList english = gestureRows(QStringLiteral("ENU"));
    EXPECT_EQ(gestureRows(QStringLiteral("JPN")), english);
    const QStringList expected = {"257",
                                  "1",
                                  "513",
                                  "769",
                                  "1027",
                                  "1795",
                                  "2",
                                  "514",
                                  "3",
                                  "1026",
                                  "1538",
                                  "128",
                                  "256 Ctrl",
                                  "0 Ctrl",
                                  "256 Shift",
                                  "0 Shift",
                                  "512 Ctrl",
                                  "768 Ctrl",
                                  "512 Shift+Ctrl",
                                  "768 Shift+Ctrl"};
    EXPECT_EQ(english, expected);
}

TEST(ResourceLibrary, MenusKeysToolbarAndBitmaps)
{
    CResourceLibrary resources;
    ASSERT_TRUE(resources.load(PELORA_BIN_DIR, "ENU"));
    for (int table : {200, 201}) {
        SCOPED_TRACE(table);
        const QList<int> commands = commandsOf(resources.menu(table));
        EXPECT_GT(commands.size(), 5);
        // Every key names a command of its menu, and no key is taken twice.
        QSet<QString> seen;
        const auto keys = resources.accelerators(table);
        EXPECT_FALSE(keys.isEmpty());
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            EXPECT_TRUE(commands.contains(it.key())) << it.key();
            for (const QKeySequence& key : it.value()) {
                EXPECT_FALSE(key.isEmpty()) << it.key();
                EXPECT_FALSE(seen.contains(key.toString())) << key.toString().toStdString();
                seen.insert(key.toString());
            }
        }
    }
    EXPECT_EQ(resources.accelerators(200).value(4031).value(0), QKeySequence(Qt::Key_Right));
    EXPECT_EQ(resources.accelerators(200).value(4018).value(0), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(resources.accelerators(200).value(57634).value(0), QKeySequence(QKeySequence::Copy));

    const Toolbar bar = resources.toolbar(203);
    const QList<QPixmap> images = resources.bitmapStrip(bar.bitmap, bar.tile);
    ASSERT_EQ(images.size(), 15);
    for (const ToolbarButton& button : bar.buttons) {
        if (button.id != 0) {
            EXPECT_LT(button.image, images.size());
        }
    }
    struct Strip {
        int id, tile, tiles;
    };
    for (const Strip s :
         {Strip{220, 260, 1}, Strip{221, 16, 2}, Strip{222, 16, 2}, Strip{223, 70, 3}, Strip{224, 16, 3},
          Strip{225, 24, 2}, Strip{226, 24, 3}, Strip{228, 24, 5}, Strip{229, 16, 3}, Strip{230, 4, 42},
          Strip{231, 16, 7}, Strip{232, 345, 4}, Strip{233, 16, 5}}) {
        SCOPED_TRACE(s.id);
        const QList<QPixmap> tiles = resources.bitmapStrip(s.id, s.tile);
        ASSERT_EQ(tiles.size(), s.tiles);
        EXPECT_EQ(tiles[0].width(), s.tile);
        // Transparent where nothing is drawn, in place of a mask colour (the
        // histogram scales of 232 are drawn edge to edge).
        if (s.id != 232) {
            EXPECT_TRUE(tiles[0].toImage().hasAlphaChannel());
        }
    }
    EXPECT_TRUE(resources.bitmapStrip(999, 16).isEmpty());
    EXPECT_EQ(resources.loadForm(999, nullptr), nullptr);
}

// Qt does not run an item whose access key another item of the same popup
// shares: the key only moves the highlight, and the letters typed next go to
// the open menu (a "t" then reached Move to trash and Return confirmed it).
// So within one popup, and along the menu bar, every key is taken once.
void expectUniqueAccessKeys(const QList<MenuItem>& items, const QString& where)
{
    QHash<QKeySequence, QString> taken;
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Separator)
            continue;
        if (item.kind == MenuItem::Kind::Popup)
            expectUniqueAccessKeys(item.children, where + u'/' + item.text);
        const QKeySequence key = QKeySequence::mnemonic(item.text);
        if (key.isEmpty())
            continue;
        EXPECT_FALSE(taken.contains(key)) << where.toStdString() << ": \"" << item.text.toStdString()
                                          << "\" and \"" << taken.value(key).toStdString() << '"';
        taken.insert(key, item.text);
    }
}

TEST(ResourceLibrary, NoTwoItemsOfOnePopupShareAnAccessKey)
{
    for (const char* language : {"ENU", "JPN"}) {
        CResourceLibrary resources;
        ASSERT_TRUE(resources.load(PELORA_BIN_DIR, language));
        for (int table : {200, 201}) {
            const QList<MenuItem> menu = resources.menu(table);
            ASSERT_FALSE(menu.isEmpty()) << language << " " << table;
            expectUniqueAccessKeys(menu, QStringLiteral("%1 %2").arg(QLatin1String(language)).arg(table));
        }
    }
}

// The settings dialog's Cancel and the file dialogs are the toolkit's own
// texts; in Japanese they must not stay English.
TEST(ResourceLibrary, ToolkitTextsFollowTheLanguage)
{
    EXPECT_EQ(installQtTranslation(QStringLiteral("ENU")), nullptr);
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "the toolkit's Japanese translation is not installed";
    const std::unique_ptr<QTranslator> japanese(installQtTranslation(QStringLiteral("JPN")));
    ASSERT_NE(japanese, nullptr);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QString cancel = box.button(QDialogButtonBox::Cancel)->text();
    EXPECT_FALSE(cancel.isEmpty());
    EXPECT_NE(cancel.remove(u'&'), QStringLiteral("Cancel")) << cancel.toStdString();
}

TEST(ResourceLibrary, FormTemplatesCarryTheNumberedControls)
{
    // The control numbers the using parts name, per template (the views'
    // forms 260 and 261 are checked with the views).
    const QHash<int, QList<int>> controls = {
        {250, {2002, 2003, 2004}},
        {251, {2005}},
        {252, {2006}},
        {253, {2000, 1}},
        {254, {2010}},
        {255, {2012, 2015, 2016, 2017, 2018}},
        {256, {2019, 2020, 2021, 2026, 2027, 2029, 2030, 2031, 2032, 2033, 2034}},
        {257, {2036, 2037, 2038, 2040, 2041}},
        {258, {2042, 2043, 2046, 2047}},
        {262, {2, 2062, 2063, 2068}},
        {263, {2, 2069}},
        {264, {2, 2617, 2618, 2619, 2620, 2621, 2622}},
    };
    for (const char* language : {"ENU", "JPN"}) {
        CResourceLibrary resources;
        ASSERT_TRUE(resources.load(PELORA_BIN_DIR, language));
        for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(it.key()));
            const std::unique_ptr<QWidget> form = resources.loadForm(it.key(), nullptr);
            ASSERT_NE(form, nullptr);
            for (int control : it.value())
                EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("c%1").arg(control)), nullptr) << control;
        }
    }
}

} // namespace
} // namespace pelora::viewer
