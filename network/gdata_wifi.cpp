// The hub's Wi-Fi operations: forwarders to WifiClient and WpaOutput, which
// keep the hub's lists and its last association.
#include "core/gdata.h"

#include "network/cmdutil.h"
#include "network/wificlient.h"
#include "network/wifitext.h"
#include "network/wpaoutput.h"

QString GData::getWIFIInfo()
{
    WifiClient::Outputs out = WifiClient(*g_pCmdUtil).gather();
    if (!out.complete())
        return QString();

    WifiLists lists;
    analyseWIFIAPList(out.list, lists);
    analyseWIFIStatus(out.status, lists);
    analyseWIFIResult(out.scan, lists);
    setWifiLists(lists);
    return out.joined();
}

void GData::analyseWIFIResult(QString& text, WifiLists& lists)
{
    WpaOutput::readScanResults(text, lists);
}

void GData::analyseWIFIStatus(QString& text, WifiLists& lists)
{
    const WifiText::Status s = WpaOutput::readStatus(text, lists);
    // A new association is remembered only once it has an address, so a
    // failed lease is tried again on the next gathering.
    if (WpaOutput::needsLease(s, m_strLastBSSID, m_strLastSSID) && WifiClient::lease()) {
        m_strLastBSSID = s.bssid;
        m_strLastSSID = s.ssid;
    }
}

void GData::analyseWIFIAPList(QString& text, WifiLists& lists)
{
    WpaOutput::readNetworkList(text, lists);
}

void GData::getRSSI()
{
    m_nRSSI = WifiClient(*g_pCmdUtil).rssi();
}

QByteArray GData::wifiNameBytes(const QString& ssid) const
{
    return WifiText::shownNameBytes(ssid);
}

bool GData::switchWIFI(QString ssid)
{
    return switchWIFIBytes(wifiNameBytes(ssid));
}

bool GData::deleteWIFI(QString ssid)
{
    return deleteWIFIBytes(wifiNameBytes(ssid));
}

bool GData::addWIFI(QString ssid, QString psk)
{
    return addWIFIBytes(wifiNameBytes(ssid), psk);
}

bool GData::switchWIFIBytes(const QByteArray& ssid)
{
    return WifiClient(*g_pCmdUtil).select(ssid);
}

bool GData::deleteWIFIBytes(const QByteArray& ssid)
{
    return WifiClient(*g_pCmdUtil).forget(ssid);
}

bool GData::addWIFIBytes(const QByteArray& ssid, QString psk)
{
    // A network the client rejects asks for fresh lists.
    return WifiClient(*g_pCmdUtil).add(ssid, psk, m_bWifiRefresh);
}
