// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopConnection.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#if defined(QUORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
// Defined only where the build has xcb and Qt itself speaks xcb; every X11 path below depends on
// it.
#define QUORVANE_X11_CONNECTION 1
#endif

namespace {

// The connection for platforms without X11. It has no native handle, no atoms, no screens and no
// properties, and it reads each selection as unowned. Its dispatcher is made with 0, so it never
// takes an event for an XFixes one.
class TNullConnection final : public TDesktopConnection {
public:
    TNullConnection()
        : TDesktopConnection(0) {}
    xcb_connection_t* Native() const override { return nullptr; }
    TNativeId Atom(std::string_view) override { return 0; }
    std::vector<TNativeId> Roots() const override { return {}; }
    std::optional<std::vector<std::uint32_t>> Property(TNativeId, TNativeId, TNativeId,
                                                       std::uint32_t) override {
        return std::nullopt;
    }
    std::vector<TNativeId> SelectionOwners(const std::vector<TNativeId>& selections) override {
        return std::vector<TNativeId>(selections.size(), 0);
    }
    void WatchSelection(TNativeId) override {}
};

#ifdef QUORVANE_X11_CONNECTION

// xcb hands out replies allocated with malloc, which must be released with free; Reply holds one
// until the end of its scope.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// XFixes events are numbered from the code the server assigned to the extension. 0 stands for an
// absent extension, which TDesktopEvents takes to mean that no selection events will come.
std::uint8_t XFixesFirstEvent(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    return xfixes && xfixes->present ? xfixes->first_event : 0;
}

class TX11Connection final : public TDesktopConnection, public QAbstractNativeEventFilter {
public:
    // It installs itself as a native event filter, so every xcb event that Qt reads also passes
    // through Events().
    explicit TX11Connection(xcb_connection_t* connection)
        : TDesktopConnection(XFixesFirstEvent(connection))
        , m_connection(connection)
        , m_xfixes(XFixesFirstEvent(connection) != 0) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // The filter is removed only while an application instance still exists to remove it from.
    ~TX11Connection() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Returning false lets Qt handle every event as usual; subscribers only observe.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t")
            Events().Dispatch(message);
        return false;
    }

    xcb_connection_t* Native() const override { return m_connection; }

    TNativeId Atom(std::string_view name) override {
        const std::string key(name);
        if (const auto known = m_atoms.find(key); known != m_atoms.end())
            return known->second;
        // only_if_exists is 0, so the server creates an atom for a name it does not know yet. A
        // request that succeeds therefore always gives an atom.
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(key.size()), key.data()),
            nullptr));
        // A failed request is not kept: the next call asks again.
        if (!reply)
            return 0;
        // Only successful answers are cached, keyed by name, so each name costs one round trip.
        m_atoms.emplace(key, reply->atom);
        return reply->atom;
    }

    std::vector<TNativeId> Roots() const override {
        std::vector<TNativeId> roots;
        // The screens are visited in the order of the server's setup data, and this order matches
        // the _NET_WM_CM_S<n> numbering.
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
             xcb_screen_next(&it))
            roots.push_back(it.data->root);
        return roots;
    }

    std::optional<std::vector<std::uint32_t>>
    Property(TNativeId window, TNativeId property, TNativeId type, std::uint32_t length) override {
        // 0 stands for none: a request with it could only fail.
        if (window == 0 || property == 0)
            return std::nullopt;
        // The offset is 0 and the length is counted in 32-bit units, so `length` values at most
        // are read.
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, length),
            nullptr));
        // A reply of type NONE means the window has no such property. Values of another format
        // cannot be read as 32-bit values. A type other than the one asked for is refused unless
        // any type was asked.
        if (!reply || reply->type == XCB_NONE || reply->format != 32 ||
            (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type))
            return std::nullopt;
        // The value length comes in bytes: 16 bytes give 4 values.
        const auto* begin = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<std::uint32_t>(begin,
                                          begin + xcb_get_property_value_length(reply.get()) / 4);
    }

    // Every request goes out before any reply is awaited, so the whole list costs one round trip.
    // A failed reply counts as no owner.
    std::vector<TNativeId> SelectionOwners(const std::vector<TNativeId>& selections) override {
        std::vector<xcb_get_selection_owner_cookie_t> cookies;
        cookies.reserve(selections.size());
        for (const TNativeId selection : selections)
            cookies.push_back(xcb_get_selection_owner(m_connection, selection));
        std::vector<TNativeId> owners;
        owners.reserve(selections.size());
        for (const auto cookie : cookies) {
            const Reply<xcb_get_selection_owner_reply_t> reply(
                xcb_get_selection_owner_reply(m_connection, cookie, nullptr));
            owners.push_back(reply ? reply->owner : XCB_NONE);
        }
        return owners;
    }

    void WatchSelection(TNativeId selection) override {
        // The watch is skipped without XFixes and for selection 0. It is also skipped for a
        // selection already watched, since insert reports the duplicate, so each selection is
        // selected only once.
        if (!m_xfixes || selection == 0 || !m_watched.insert(selection).second)
            return;
        // Qt has told the server which XFixes it speaks; a client that never did is refused
        // the selection events, so this costs one round trip once, in case it has not.
        if (!m_xfixesVersionStated) {
            // The flag is set before the request, so a failed query is not repeated. The reply is
            // freed at once, unread.
            m_xfixesVersionStated = true;
            Reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
                m_connection,
                xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION,
                                         XCB_XFIXES_MINOR_VERSION),
                nullptr));
        }
        // Selection events are asked for on the first screen's root window.
        const TNativeId root = Roots().front();
        // These three masks cover the ways an owner changes: a new owner is set, the owner's
        // window is destroyed, or the owner's client closes.
        xcb_xfixes_select_selection_input(
            m_connection, root, selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Nothing waits for a reply here, so the request is flushed to go out now.
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    const bool m_xfixes;
    bool m_xfixesVersionStated = false;
    // The atom cache, keyed by name. m_watched keeps WatchSelection from selecting the same
    // selection twice.
    std::unordered_map<std::string, TNativeId> m_atoms;
    std::unordered_set<TNativeId> m_watched;
};

#endif

// Owns the application's connection as one of the application's children, so the connection
// goes with it; its name finds it again.
class TConnectionHolder : public QObject {
public:
    // With qGuiApp as its parent, the holder is deleted with the application. Application() finds
    // it by its object name.
    explicit TConnectionHolder(std::unique_ptr<TDesktopConnection> connection)
        : QObject(qGuiApp)
        , Connection(std::move(connection)) {
        setObjectName(QStringLiteral("quorvane-desktop-connection"));
    }
    const std::unique_ptr<TDesktopConnection> Connection;
};

std::unique_ptr<TDesktopConnection> MakeConnection() {
#ifdef QUORVANE_X11_CONNECTION
    // The X11 connection is used only when Qt reports an X11 application with a live xcb
    // connection. Anything else, Wayland for example, gets the null connection.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* connection = x11->connection())
            return std::make_unique<TX11Connection>(connection);
#endif
    return std::make_unique<TNullConnection>();
}

} // namespace

TDesktopConnection& TDesktopConnection::Application() {
    // This serves calls made before the application exists or after it is gone.
    if (!qGuiApp) {
        // Holds no state: it answers nothing and dispatches nothing.
        static TNullConnection none;
        return none;
    }
    // The search covers only direct children of the application. The cast relies on
    // TConnectionHolder being the only object given this name.
    if (auto* holder = qGuiApp->findChild<QObject*>(QStringLiteral("quorvane-desktop-connection"),
                                                    Qt::FindDirectChildrenOnly))
        return *static_cast<TConnectionHolder*>(holder)->Connection;
    // The first call creates the connection. qGuiApp owns the holder as its child, so nothing here
    // deletes it.
    return *(new TConnectionHolder(MakeConnection()))->Connection;
}
