// The colour conversion of the image view's display copies: from the profile
// the shown picture's file carries to the screen's. Only the small copy
// built for the window is converted, never the picture in memory, so the
// side panel's numbers keep the stored values.
#pragma once

#include <QByteArray>
#include <QString>

#include "lumora.h"

namespace pelora::viewer {

class CLumora;

class DisplayColours {
public:
    explicit DisplayColours(const CLumora& lumora) : lumora_(lumora) {}

    // Reads the profiles when the picture (its file) changed: the file's,
    // and the screen's, which a colour manager may have changed meanwhile.
    void follow(const QString& path);
    // The next follow() reads the profiles again (the picture was shown
    // anew, and its file may have changed since).
    void forget() { read_ = false; }
    // Converts the copy; nothing for an untagged picture.
    void apply(LumHandle* image) const;
    bool tagged() const { return !picture_.isEmpty(); }

private:
    const CLumora& lumora_;
    QString path_;
    bool read_ = false;
    QByteArray picture_;
    QByteArray screen_;
};

} // namespace pelora::viewer
