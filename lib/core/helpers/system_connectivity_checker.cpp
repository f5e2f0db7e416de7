/*
 * Asks Qt's network information first and scans the interfaces when that cannot name the medium.
 * The first way yields at most one kind, the second one entry for each kind found, so the result
 * is a list to search and not a single value.
 */
#include "core/helpers/system_connectivity_checker.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace quillora {

QList<ConnectionKind> SystemConnectivityChecker::currentKinds() {
    // Loading is tried only while no instance exists; after a failure the next call tries again.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        const QNetworkInformation* info = QNetworkInformation::instance();
        if (info && info->supports(QNetworkInformation::Feature::TransportMedium)) {
            // Disconnected is a definite answer: the interfaces are not consulted, although some
            // may still be up.
            if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return {};
            switch (info->transportMedium()) {
            case QNetworkInformation::TransportMedium::WiFi: return {ConnectionKind::wifi};
            case QNetworkInformation::TransportMedium::Cellular: return {ConnectionKind::mobile};
            case QNetworkInformation::TransportMedium::Ethernet: return {ConnectionKind::ethernet};
            case QNetworkInformation::TransportMedium::Bluetooth: return {ConnectionKind::other};
            // Leaves only the switch, so an unknown medium goes on to the interface scan.
            case QNetworkInformation::TransportMedium::Unknown: break;
            }
        }
    }
    return fromInterfaces();
}

QList<ConnectionKind> SystemConnectivityChecker::fromInterfaces() {
    QList<ConnectionKind> kinds;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        // The loopback interface is skipped because it would make an offline machine look
        // connected.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // A type not listed below, such as a virtual interface, still counts as a connection of
        // kind `other`.
        ConnectionKind kind = ConnectionKind::other;
        switch (iface.type()) {
        case QNetworkInterface::Wifi: kind = ConnectionKind::wifi; break;
        case QNetworkInterface::Phonet:
        case QNetworkInterface::Ieee802154:
        case QNetworkInterface::SixLoWPAN: kind = ConnectionKind::mobile; break;
        case QNetworkInterface::Ethernet: kind = ConnectionKind::ethernet; break;
        default: break;
        }
        // Two Ethernet cards and one Wi-Fi card give two entries, not three.
        if (!kinds.contains(kind)) kinds.append(kind);
    }
    return kinds;
}

}  // namespace quillora
