/*
 * Probes the session bus for screen-sharing interfaces, one blocking property read per interface.
 * properties fetches an interface's properties with org.freedesktop.DBus.Properties.GetAll, number
 * takes a version or mask from them, and bitNames expands the portal's masks. A failed call only
 * leaves the matching fields absent or empty.
 */
#include "zoriva/wayland/DesktopOffer.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace zoriva::wayland {

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

std::vector<std::string> bitNames(std::uint32_t mask, std::initializer_list<const char*> names) {
    std::vector<std::string> set;
    // Bit 1 names the first entry and each later name doubles it: mask 5 with monitor, window,
    // virtual gives monitor and virtual; bits past the list, such as 8, are ignored.
    std::uint32_t bit = 1;
    for (const char* name : names) {
        if (mask & bit) set.emplace_back(name);
        bit <<= 1;
    }
    return set;
}

// Every property of `interface`; empty when the object does not answer.
QVariantMap properties(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "GetAll");
    call << interface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, DesktopOffer::answerMilliseconds);
    // An error reply, a timeout or another signature all give an empty map, which number reads as
    // absent.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "a{sv}") return {};
    QVariantMap map;
    reply.arguments().value(0).value<QDBusArgument>() >> map;
    return map;
}

// An unsigned or a non-negative signed integer (mutter says "i", the portal "u").
std::optional<std::uint32_t> number(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(key);
    if (value.typeId() == QMetaType::UInt) return value.toUInt();
    // A negative int such as -1 counts as absent instead of wrapping to a large unsigned value.
    if (value.typeId() == QMetaType::Int && value.toInt() >= 0) return std::uint32_t(value.toInt());
    return std::nullopt;
}

}  // namespace

std::vector<std::string> sourceTypeNames(std::uint32_t mask) { return bitNames(mask, {"monitor", "window", "virtual"}); }

std::vector<std::string> cursorModeNames(std::uint32_t mask) { return bitNames(mask, {"hidden", "embedded", "metadata"}); }

DesktopOffer DesktopOffer::probe(QDBusConnection bus) {
    DesktopOffer offer;
    // Without a connection every field keeps its default.
    if (!bus.isConnected()) return offer;
    const QVariantMap screenCast = properties(bus, portal, portalPath, "org.freedesktop.portal.ScreenCast");
    offer.portalScreenCast = number(screenCast, "version");
    // A missing mask reads as 0, which names nothing.
    offer.sourceTypes = sourceTypeNames(number(screenCast, "AvailableSourceTypes").value_or(0));
    offer.cursorModes = cursorModeNames(number(screenCast, "AvailableCursorModes").value_or(0));
    offer.portalRemoteDesktop = number(properties(bus, portal, portalPath, "org.freedesktop.portal.RemoteDesktop"), "version");
    // DisplayConfig is only checked for a registered name, not called.
    offer.mutterDisplayConfig = bus.interface()->isServiceRegistered("org.gnome.Mutter.DisplayConfig");
    // Mutter's interfaces spell the key Version, the portal's version.
    offer.mutterScreenCast = number(properties(bus, "org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                                               "org.gnome.Mutter.ScreenCast"),
                                    "Version");
    offer.mutterRemoteDesktop = number(properties(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                                  "org.gnome.Mutter.RemoteDesktop"),
                                       "Version");
    return offer;
}

}  // namespace zoriva::wayland
