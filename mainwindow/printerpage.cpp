/*
 * Derives what the printer settings show from the stored kind, and formats scan results for
 * debugging. The choices go through isBluetooth, so an empty or unknown kind is treated like the
 * network printer throughout.
 */
#include "mainwindow/printerpage.h"

#include <QCoreApplication>

namespace PrinterPage {

bool isBluetooth(const QString& kind)
{
    return kind == QLatin1String("bt");
}

QString toggledKind(const QString& kind)
{
    // An unknown kind turns into "bt" on the first tap.
    return isBluetooth(kind) ? QStringLiteral("network") : QStringLiteral("bt");
}

QString kindCaption(const QString& kind)
{
    return isBluetooth(kind) ? QCoreApplication::translate("MainDialog", "BT Printer")
                             : QCoreApplication::translate("MainDialog", "WiFi Printer");
}

QString shownId(const QString& kind, const QString& btId, const QString& netId)
{
    const QString id = isBluetooth(kind) ? btId : netId;
    return id.isEmpty() ? QCoreApplication::translate("MainDialog", "Please enter printer ID") : id;
}

bool choiceVisible(const QString& kind, bool haveDevices)
{
    return isBluetooth(kind) && haveDevices;
}

QStringList scanLines(const QList<BtDevice>& devices)
{
    QStringList lines;
    lines << QStringLiteral("Scan result count = %1").arg(devices.size());
    for (int i = 0; i < devices.size(); ++i) {
        const BtDevice& d = devices.at(i);
        // INT_MIN marks a device without a signal reading.
        const QString rssi = d.rssi == INT_MIN ? QStringLiteral("NA") : QString::number(d.rssi);
        // The three texts go into one arg() call, so a "%4" inside a device name is not taken for
        // a place marker.
        lines << QStringLiteral("%1 : \"%2\" \"%3\" RSSI=%4").arg(i).arg(d.mac, d.name, rssi);
    }
    return lines;
}

} // namespace PrinterPage
