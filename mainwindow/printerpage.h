#pragma once

#include "report/btdevice.h"

#include <QList>
#include <QString>
#include <QStringList>

// The printer settings of the machine-ID page.
namespace PrinterPage {

// "bt" is the Bluetooth printer; any other kind counts as the cloud printer.
bool isBluetooth(const QString& kind);
// The kind after a tap on the kind button.
QString toggledKind(const QString& kind);
// Caption of the kind button (translated).
QString kindCaption(const QString& kind);
// The printer ID of a kind, or the translated placeholder when it is empty.
QString shownId(const QString& kind, const QString& btId, const QString& netId);
// The printer list button shows for the Bluetooth kind once a scan found a device.
bool choiceVisible(const QString& kind, bool haveDevices);
// Debug lines of a scan result.
QStringList scanLines(const QList<BtDevice>& devices);

} // namespace PrinterPage
