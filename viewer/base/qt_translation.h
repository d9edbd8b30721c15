// The toolkit's own texts (standard dialog buttons, the file and folder
// dialogs) in the language the viewer runs in.
#ifndef PELORA_VIEWER_BASE_QT_TRANSLATION_H
#define PELORA_VIEWER_BASE_QT_TRANSLATION_H

#include <QString>

class QTranslator;

namespace pelora::viewer {

// Installs the toolkit's translation for the resource language ("JPN") on
// the running application, which owns it. Null for English, which needs
// none, and when the system holds no translation file (the texts then stay
// English; the package only recommends the translations).
QTranslator* installQtTranslation(const QString& language);

} // namespace pelora::viewer

#endif
