/*
 * Copies what WifiText parses into the caller's WifiLists and decides when a new lease is due.
 * Each reader empties its own fields first, so text without entries leaves them empty rather than
 * stale.
 */
#include "network/wpaoutput.h"

namespace WpaOutput {

namespace {
bool associated(const WifiText::Status& s)
{
    return s.state == QLatin1String("COMPLETED");
}
} // namespace

void readScanResults(const QString& text, WifiLists& lists)
{
    lists.m_strListWifiFlags.clear();
    lists.m_strListWifiLevel.clear();
    lists.m_strListWifiSSID.clear();
    lists.m_listWifiSSIDBytes.clear();
    for (const WifiText::ScanEntry& e : WifiText::parseScanResults(text)) {
        // The four lists grow together: one index means the same network in each.
        lists.m_strListWifiLevel << e.level;
        lists.m_strListWifiFlags << e.flags;
        lists.m_strListWifiSSID << e.ssid;
        lists.m_listWifiSSIDBytes << e.raw;
    }
}

void readNetworkList(const QString& text, WifiLists& lists)
{
    lists.m_strListSavedSSID.clear();
    lists.m_listSavedSSIDBytes.clear();
    for (const WifiText::SavedNetwork& n : WifiText::parseNetworkList(text)) {
        lists.m_strListSavedSSID << n.ssid;
        lists.m_listSavedSSIDBytes << n.raw;
    }
}

WifiText::Status readStatus(const QString& text, WifiLists& lists)
{
    lists.m_strConnectedSSID.clear();
    lists.m_baConnectedSSID.clear();
    const WifiText::Status s = WifiText::parseStatus(text);
    // In other states a name may be printed already, but it is not taken as connected.
    if (associated(s)) {
        lists.m_strConnectedSSID = s.ssid;
        lists.m_baConnectedSSID = s.raw;
    }
    return s;
}

bool needsLease(const WifiText::Status& status, const QString& lastBssid, const QString& lastSsid)
{
    // With the same name, moving to another access point changes the bssid and asks for a new
    // lease; an unchanged pair does not.
    return associated(status) && (status.bssid != lastBssid || status.ssid != lastSsid);
}

} // namespace WpaOutput
