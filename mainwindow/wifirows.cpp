#include "mainwindow/wifirows.h"

#include "mainwindow/serviceaccesscode.h"
#include "network/wifitext.h"

#include <algorithm>

namespace WifiRows {

QString signalIcon(const QString& level)
{
    const int v = level.trimmed().toInt();  // not a number: 0, the strongest
    if (v >= -50)
        return QStringLiteral(":/pic/wifi_sig3.jpg");
    if (v >= -60)
        return QStringLiteral(":/pic/wifi_sig2.jpg");
    if (v >= -70)
        return QStringLiteral(":/pic/wifi_sig1.jpg");
    return QStringLiteral(":/pic/wifi_sig0.jpg");
}

namespace {

// Entry i's bytes; lists without them spell them in the name shown.
QByteArray bytesAt(const QList<QByteArray>& bytes, const QStringList& shown, int i)
{
    return i < bytes.size() ? bytes.at(i) : WifiText::shownNameBytes(shown.at(i));
}

} // namespace

QList<Row> rows(const WifiLists& lists)
{
    QList<Row> out;
    QList<QByteArray> saved;
    for (int i = 0; i < lists.m_strListSavedSSID.size(); ++i)
        saved << bytesAt(lists.m_listSavedSSIDBytes, lists.m_strListSavedSSID, i);
    const QByteArray connected = lists.m_strConnectedSSID.isEmpty() ? QByteArray()
        : lists.m_baConnectedSSID.isEmpty()                         ? WifiText::shownNameBytes(lists.m_strConnectedSSID)
                                                                    : lists.m_baConnectedSSID;
    const int count = std::min({lists.m_strListWifiSSID.size(), lists.m_strListWifiLevel.size(),
                                lists.m_strListWifiFlags.size()});
    for (int i = 0; i < count; ++i) {
        Row r;
        r.ssid = lists.m_strListWifiSSID.at(i);
        r.bytes = bytesAt(lists.m_listWifiSSIDBytes, lists.m_strListWifiSSID, i);
        r.connected = !connected.isEmpty() && r.bytes == connected;
        r.secured = lists.m_strListWifiFlags.at(i).contains(QLatin1String("WPA"));
        r.saved = saved.contains(r.bytes);
        r.signalIcon = signalIcon(lists.m_strListWifiLevel.at(i));
        out << r;
    }
    return out;
}

Tap tapBranch(const QString& securedFlag, const QString& savedFlag)
{
    // Saved is tested first, so a network both saved and secured counts as saved. Any text but
    // "0", even an empty one, counts as set.
    if (savedFlag != QLatin1String("0"))
        return Tap::SavedNetwork;
    return securedFlag != QLatin1String("0") ? Tap::SecuredNetwork : Tap::OpenNetwork;
}

Password passwordBranch(const QString& typed, const QString& accessCodeHash)
{
    // Tested before Join, so the service code is not taken for a passphrase.
    if (ServiceAccessCode::matches(typed, accessCodeHash))
        return Password::ServiceAccess;
    // An empty passphrase would set the network up as an open one.
    return typed.isEmpty() ? Password::Empty : Password::Join;
}

} // namespace WifiRows
