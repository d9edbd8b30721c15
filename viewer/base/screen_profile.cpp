/*
 * Reads the ICC profile from the root window of the X server's first screen, over the connection
 * Qt already holds. It takes two blocking round trips, the atom and then the property, and a
 * failure at either gives an empty array.
 */
#include "screen_profile.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pelora::viewer {

namespace {

// Colour managers write at most a few hundred kilobytes; the request asks
// in 32-bit units.
constexpr uint32_t MaxProfileWords = 4u << 20;

} // namespace

QByteArray screenColourProfile()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return {};
    static constexpr char Name[] = "_ICC_PROFILE";
    // The 1 is only_if_exists: a name nobody has interned yet comes back as XCB_ATOM_NONE instead
    // of being created.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof Name - 1, Name), nullptr);
    if (atom == nullptr)
        return {};
    const xcb_atom_t property = atom->atom;
    std::free(atom);
    if (property == XCB_ATOM_NONE)
        return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screens.data->root, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, MaxProfileWords),
                               nullptr);
    if (reply == nullptr)
        return {};
    QByteArray profile;
    // An absent property has format 0, and bytes_after above 0 means it exceeds 4 << 20 words (16
    // MiB), so a truncated profile is never returned.
    if (reply->format == 8 && reply->bytes_after == 0) {
        const int length = xcb_get_property_value_length(reply);
        // Copied because the value lies inside reply, freed below.
        profile = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    }
    std::free(reply);
    return profile;
}

} // namespace pelora::viewer
