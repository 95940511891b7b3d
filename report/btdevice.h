#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <climits>

// One Bluetooth device found by a scan.
struct BtDevice
{
    QString mac;   // "XX:XX:XX:XX:XX:XX" as printed by bluetoothctl
    QString name;
    int rssi = INT_MIN;  // dBm; INT_MIN when none was seen
};

Q_DECLARE_METATYPE(BtDevice)
Q_DECLARE_METATYPE(QList<BtDevice>)
