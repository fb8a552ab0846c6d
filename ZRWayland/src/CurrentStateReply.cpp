/*
 * Turns a GetCurrentState reply into a DisplayConfigState by walking its D-Bus arguments in
 * signature order. readCurrentState first refuses error replies, other message types and wrong
 * signatures. After that the layout is known, so the readers descend with begin and end calls on
 * QDBusArgument, and only a{sv} values are checked by type, through flag, text and layoutMode.
 */
#include "zoriva/wayland/CurrentStateReply.hpp"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace zoriva::wayland {

const char* const currentStateSignature = "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}";

namespace {

// Only what the signature check leaves to chance: the values of a{sv}.
bool flag(const QVariantMap& properties, const char* key) {
    const QVariant value = properties.value(key);
    // A missing key and a non-bool value both read as false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::string text(const QVariantMap& properties, const char* key) {
    const QVariant value = properties.value(key);
    return value.typeId() == QMetaType::QString ? value.toString().toStdString() : std::string();
}

// An a{sv} may arrive still marshalled as a QDBusArgument or already as a map; both end as a
// QVariantMap, and anything else gives an empty one.
QVariantMap properties(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }
    return value.toMap();
}

MonitorDetails readDetails(const QDBusArgument& in) {
    QString connector, vendor, product, serial;
    in.beginStructure();
    in >> connector >> vendor >> product >> serial;
    in.endStructure();
    return {connector.toStdString(), vendor.toStdString(), product.toStdString(), serial.toStdString()};
}

MonitorMode readMode(const QDBusArgument& in) {
    QString id;
    MonitorMode mode;
    // supportedScales is read only to step past it, because every field must be consumed in order
    // before endStructure.
    QList<double> supportedScales;
    QVariantMap modeProperties;
    in.beginStructure();
    in >> id >> mode.width >> mode.height >> mode.refreshRate >> mode.preferredScale >> supportedScales >> modeProperties;
    in.endStructure();
    mode.id = id.toStdString();
    mode.isCurrent = flag(modeProperties, "is-current");
    mode.isPreferred = flag(modeProperties, "is-preferred");
    return mode;
}

std::vector<Monitor> readMonitors(const QDBusArgument& in) {
    std::vector<Monitor> monitors;
    in.beginArray();
    // Each element is the (ssss) details, an array of modes, then a properties dictionary, in that
    // order.
    while (!in.atEnd()) {
        Monitor monitor;
        in.beginStructure();
        monitor.details = readDetails(in);
        in.beginArray();
        while (!in.atEnd()) monitor.modes.push_back(readMode(in));
        in.endArray();
        QVariantMap monitorProperties;
        in >> monitorProperties;
        in.endStructure();
        monitor.isBuiltin = flag(monitorProperties, "is-builtin");
        monitor.displayName = text(monitorProperties, "display-name");
        monitors.push_back(std::move(monitor));
    }
    in.endArray();
    return monitors;
}

std::vector<LogicalMonitor> readLogicalMonitors(const QDBusArgument& in) {
    std::vector<LogicalMonitor> logical;
    in.beginArray();
    while (!in.atEnd()) {
        LogicalMonitor one;
        in.beginStructure();
        in >> one.x >> one.y >> one.scale >> one.transform >> one.primary;
        in.beginArray();
        while (!in.atEnd()) one.monitors.push_back(readDetails(in));
        in.endArray();
        // The logical monitor's own properties are read only to step past them.
        QVariantMap ignored;
        in >> ignored;
        in.endStructure();
        logical.push_back(std::move(one));
    }
    in.endArray();
    return logical;
}

LayoutMode layoutMode(const QVariantMap& state) {
    const QVariant value = state.value("layout-mode");
    // Only a uint of 1 or 2 counts: a uint 3, or an int 1, gives unknown.
    if (value.typeId() != QMetaType::UInt) return LayoutMode::unknown;
    const std::uint32_t mode = value.toUInt();
    return mode == 1 || mode == 2 ? LayoutMode(mode) : LayoutMode::unknown;
}

}  // namespace

CurrentStateReading readCurrentState(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return {.refusal = "mutter answered " + reply.errorName().toStdString() + ": " +
                           reply.errorMessage().toStdString()};
    }
    // Any other message type is refused without detail.
    if (reply.type() != QDBusMessage::ReplyMessage) return {.refusal = "mutter did not answer"};
    // Past this check the reply carries four arguments of the expected shapes, so indexing
    // arguments[0] to [3] and the structure reads below need no further checks.
    if (reply.signature() != currentStateSignature) {
        return {.refusal = "mutter answered with the signature \"" + reply.signature().toStdString() +
                           "\" instead of \"" + currentStateSignature + "\""};
    }
    const QList<QVariant> arguments = reply.arguments();
    DisplayConfigState state{.serial = arguments[0].toUInt(),
                             .monitors = readMonitors(arguments[1].value<QDBusArgument>()),
                             .logicalMonitors = readLogicalMonitors(arguments[2].value<QDBusArgument>()),
                             .layoutMode = layoutMode(properties(arguments[3]))};
    return {.state = std::move(state)};
}

}  // namespace zoriva::wayland
