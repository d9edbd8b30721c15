// The launcher and the AppStream file claim exactly the picture types the
// codec table decodes: a format added to the table shows up in the file
// manager's "Open with", and nothing is claimed that the viewer cannot open.
// The table is read from the built library, the types from the desktop's own
// MIME database (shared-mime-info through QMimeDatabase).
#include "lumora.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

#include <dlfcn.h>

#include <string>

namespace {

using GetCodecFilter = int32_t (*)(int32_t, char*, uint32_t);

QString importFilter()
{
    void* library = dlopen(PELORA_BIN_DIR "/liblumora.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return {};
    auto get = reinterpret_cast<GetCodecFilter>(dlsym(library, "lumGetCodecFilter"));
    QString text;
    if (get != nullptr) {
        const int32_t length = get(LUM_FILTER_IMPORT, nullptr, 0);
        if (length > 0) {
            std::string buffer(static_cast<size_t>(length) + 1, '\0');
            get(LUM_FILTER_IMPORT, buffer.data(), static_cast<uint32_t>(buffer.size()));
            text = QString::fromUtf8(buffer.c_str());
        }
    }
    // Left loaded: the system decoders it pulls in free their tables only
    // at process exit.
    return text;
}

// "BMP (*.BMP;*.DIB)|*.BMP;*.DIB|..." gives bmp, dib, ...
QStringList decodedExtensions(const QString& filter)
{
    QStringList extensions;
    const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(u';', Qt::SkipEmptyParts))
            extensions << pattern.mid(pattern.lastIndexOf(u'.') + 1).toLower();
    return extensions;
}

// Extensions the MIME database gives to a different format than the one the
// table means: *.rle there is the Utah raster format, not a run-length
// compressed Windows bitmap.
const QSet<QString> kOtherFormats{QStringLiteral("rle")};

QSet<QString> canonical(const QStringList& names)
{
    QMimeDatabase database;
    QSet<QString> types;
    for (const QString& name : names)
        types << database.mimeTypeForName(name).name();
    return types;
}

QStringList desktopMimeTypes()
{
    QFile file(QStringLiteral(PELORA_SOURCE_DIR "/packaging/pelora.desktop"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    return {};
}

QStringList metainfoMediaTypes()
{
    QFile file(QStringLiteral(PELORA_SOURCE_DIR "/packaging/pelora.metainfo.xml.in"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList types;
    static const QRegularExpression mediatype(QStringLiteral("<mediatype>([^<]+)</mediatype>"));
    auto matches = mediatype.globalMatch(QString::fromUtf8(file.readAll()));
    while (matches.hasNext())
        types << matches.next().captured(1);
    return types;
}

TEST(DesktopEntry, ClaimsEveryDecodedTypeAndNothingElse)
{
    const QStringList extensions = decodedExtensions(importFilter());
    ASSERT_GE(extensions.size(), 7) << "the codec table could not be read from liblumora.so";
    const QStringList listed = desktopMimeTypes();
    ASSERT_FALSE(listed.isEmpty());
    const QSet<QString> claimed = canonical(listed);

    QMimeDatabase database;
    QSet<QString> decoded;
    for (const QString& extension : extensions) {
        if (kOtherFormats.contains(extension))
            continue;
        const QMimeType type =
            database.mimeTypeForFile(QStringLiteral("picture.") + extension, QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue; // the database has no type for it; nothing to claim
        decoded << type.name();
        EXPECT_TRUE(claimed.contains(type.name()))
            << "*." << extension.toStdString() << " (" << type.name().toStdString() << ") is not in MimeType";
    }
    for (const QString& type : claimed)
        EXPECT_TRUE(decoded.contains(type)) << type.toStdString() << " is claimed but no decoder reads it";
}

TEST(DesktopEntry, MetainfoProvidesTheLauncherTypes)
{
    const QStringList media = metainfoMediaTypes();
    const QStringList listed = desktopMimeTypes();
    EXPECT_EQ(QSet<QString>(media.begin(), media.end()), QSet<QString>(listed.begin(), listed.end()));
}

} // namespace
