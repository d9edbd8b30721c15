/*
 * Reads the profile embedded in a picture's file and converts the already decoded image with it.
 */
#include "standard_colours.h"

#include <QByteArray>
#include <QFile>

namespace pelora::viewer {

void toStandardColours(const LumoraEntries& lum, const QString& path, LumHandle* image)
{
    if (lum.lumGetColorProfile == nullptr || lum.lumMatchColors == nullptr || image == nullptr ||
        path.isEmpty())
        return;
    const QByteArray file = QFile::encodeName(path);
    // The null buffer asks for the length only; the second call must return the same length or the
    // image stays untouched.
    const int32_t length = lum.lumGetColorProfile(file.constData(), nullptr, 0);
    if (length <= 0)
        return;
    QByteArray profile(length, Qt::Uninitialized);
    if (lum.lumGetColorProfile(file.constData(), profile.data(), static_cast<uint32_t>(length)) != length)
        return;
    lum.lumMatchColors(image, profile.constData(), static_cast<uint32_t>(length), nullptr, 0);
}

} // namespace pelora::viewer
