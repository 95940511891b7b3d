#pragma once

#include "core/gdata.h"

#include <QList>
#include <QString>

// The rows of the Wi-Fi table and what a tap on one of them leads to.
namespace WifiRows {

struct Row
{
    QString ssid;      // as shown: it spells out the bytes
    QByteArray bytes;  // connected and saved go by these
    bool connected = false;
    bool secured = false;
    bool saved = false;
    QString signalIcon;
};

// Signal icon for a level text (dBm); a level that is not a number counts as 0.
QString signalIcon(const QString& level);

// One row per scanned network, in the order of the lists; only indices
// present in all three scan lists are read. Connected and saved compare the
// names' bytes.
QList<Row> rows(const WifiLists& lists);

// The table's columns: icon or empty text, and the row's facts as "1" / "0".
enum Column {
    ColumnStatus = 0,
    ColumnSsid = 1,
    ColumnMode = 2,
    ColumnSignal = 3,
    ColumnInformation = 4,
    ColumnStatusNumber = 5,
    ColumnModeNumber = 6,
    ColumnInformationNumber = 7,
    ColumnCount = 8
};

// A tapped row, by its secured and saved flags as the table holds them.
enum class Tap { SavedNetwork, SecuredNetwork, OpenNetwork };
Tap tapBranch(const QString& securedFlag, const QString& savedFlag);

// The password typed for a secured network that is not saved.
enum class Password { ServiceAccess, Empty, Join };
Password passwordBranch(const QString& typed, const QString& accessCodeHash);

} // namespace WifiRows
