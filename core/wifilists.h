#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The Wi-Fi lists shared by DeviceThread (writer) and the Wi-Fi page (reader).
// They are always replaced and read whole, as one snapshot.
struct WifiLists
{
    QStringList m_strListWifiFlags;
    QStringList m_strListWifiLevel;
    QStringList m_strListWifiSSID;
    QStringList m_strListSavedSSID;
    QString m_strConnectedSSID;
    // The names' own bytes, beside the names shown: entry i belongs to entry
    // i of m_strListWifiSSID or m_strListSavedSSID. Rows, marks and joins go
    // by these; the names shown spell them out.
    QList<QByteArray> m_listWifiSSIDBytes;
    QList<QByteArray> m_listSavedSSIDBytes;
    QByteArray m_baConnectedSSID;
};
