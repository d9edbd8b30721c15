/*
 * Loads Qt's Japanese base texts and hands them to the running application, returning null when
 * any step fails.
 */
#include "qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace pelora::viewer {

QTranslator* installQtTranslation(const QString& language)
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr || language != u"JPN")
        return nullptr;
    auto translator = std::make_unique<QTranslator>(application);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    // The application is already the translator's parent and will delete it, so the unique_ptr
    // must give it up here.
    return translator.release();
}

} // namespace pelora::viewer
