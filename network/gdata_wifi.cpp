// The hub's Wi-Fi operations: gathering what wpa_cli knows, joining, switching
// and forgetting networks.
#include "core/gdata.h"

#include "core/timing.h"
#include "network/cmdutil.h"
#include "network/dhcprun.h"
#include "network/wifitext.h"

#include <QDebug>
#include <QThread>

#include <functional>

namespace {

const char* const kWpaCli = "wpa_cli";

// The network's id when one with that name is configured, else -1.
int savedNetworkId(const QByteArray& ssid)
{
    return WifiText::findNetworkIdByBytes(g_pCmdUtil->wireless_listnetwork(), ssid);
}

// Undoes a network added by addWIFI: neither the client nor its saved
// configuration keeps it.
void dropNetwork(int id)
{
    g_pCmdUtil->wireless_removenetwork(id);
    g_pCmdUtil->wireless_saveconfig();
}

// Runs change on the saved network of that name; on "OK" the configuration
// is saved.
bool changeSavedNetwork(const QByteArray& ssid, const std::function<QString(int)>& change)
{
    const int id = savedNetworkId(ssid);
    if (id < 0)
        return false;
    if (!WifiText::isOk(change(id)))
        return false;
    g_pCmdUtil->wireless_saveconfig();
    return true;
}

} // namespace

QString GData::getWIFIInfo()
{
    g_pCmdUtil->wireless_scan();
    QString scan = g_pCmdUtil->wireless_scanresult();
    QString status = g_pCmdUtil->wireless_getstatus();
    QString list = g_pCmdUtil->wireless_listnetwork();
    if (scan.isEmpty() || status.isEmpty() || list.isEmpty())
        return QString();

    WifiLists lists;
    analyseWIFIAPList(list, lists);
    analyseWIFIStatus(status, lists);
    analyseWIFIResult(scan, lists);
    setWifiLists(lists);
    return scan + QLatin1Char(',') + status + QLatin1Char(',') + list;
}

void GData::analyseWIFIResult(QString& text, WifiLists& lists)
{
    lists.m_strListWifiFlags.clear();
    lists.m_strListWifiLevel.clear();
    lists.m_strListWifiSSID.clear();
    lists.m_listWifiSSIDBytes.clear();
    for (const WifiText::ScanEntry& e : WifiText::parseScanResults(text)) {
        lists.m_strListWifiLevel << e.level;
        lists.m_strListWifiFlags << e.flags;
        lists.m_strListWifiSSID << e.ssid;
        lists.m_listWifiSSIDBytes << e.raw;
    }
}

void GData::analyseWIFIStatus(QString& text, WifiLists& lists)
{
    lists.m_strConnectedSSID.clear();
    lists.m_baConnectedSSID.clear();
    const WifiText::Status s = WifiText::parseStatus(text);
    if (s.state != QLatin1String("COMPLETED"))
        return;
    lists.m_strConnectedSSID = s.ssid;
    lists.m_baConnectedSSID = s.raw;
    if (s.bssid == m_strLastBSSID && s.ssid == m_strLastSSID)
        return;
    // A new association gets an address; it is remembered only once it has one,
    // so a failed lease is tried again on the next gathering.
    if (DhcpRun::lease({QStringLiteral("-i"), QStringLiteral("wlan0"), QStringLiteral("-q")})) {
        m_strLastBSSID = s.bssid;
        m_strLastSSID = s.ssid;
    }
}

void GData::analyseWIFIAPList(QString& text, WifiLists& lists)
{
    lists.m_strListSavedSSID.clear();
    lists.m_listSavedSSIDBytes.clear();
    for (const WifiText::SavedNetwork& n : WifiText::parseNetworkList(text)) {
        lists.m_strListSavedSSID << n.ssid;
        lists.m_listSavedSSIDBytes << n.raw;
    }
}

void GData::getRSSI()
{
    m_nRSSI = WifiText::parseRssi(g_pCmdUtil->wireless_getRSSI());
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
    return changeSavedNetwork(ssid, [](int id) { return g_pCmdUtil->wireless_selectnetwork(id); });
}

bool GData::deleteWIFIBytes(const QByteArray& ssid)
{
    return changeSavedNetwork(ssid, [](int id) { return g_pCmdUtil->wireless_removenetwork(id); });
}

bool GData::addWIFIBytes(const QByteArray& ssid, QString psk)
{
    if (!psk.isEmpty() && !WifiText::passphraseAcceptable(psk)) {
        qDebug("addWIFI: the passphrase is not 8 to 63 printable ASCII characters");
        return false;
    }
    if (savedNetworkId(ssid) >= 0)
        return false;

    bool isNumber = false;
    const int id = g_pCmdUtil->wireless_addnetwork().trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;

    const QStringList ssidArgs = {QStringLiteral("-i"), QStringLiteral("wlan0"), QStringLiteral("set_network"),
                                  QString::number(id), QStringLiteral("ssid"), WifiText::ssidValueOfBytes(ssid)};
    const bool a = WifiText::isOk(g_pCmdUtil->sendCommand2(QString::fromLatin1(kWpaCli), ssidArgs));
    const bool b = WifiText::isOk(psk.isEmpty() ? g_pCmdUtil->wireless_setkeymgmt(id, QStringLiteral("NONE"))
                                                : g_pCmdUtil->wireless_setpsk(id, psk));
    if (!a || !b || !WifiText::isOk(g_pCmdUtil->wireless_selectnetwork(id))) {
        dropNetwork(id);
        return false;
    }

    for (int poll = 0; poll < 15; ++poll) {
        QThread::msleep(unsigned(qMax(0, Timing::joinPollMs.load())));
        const QString state = WifiText::lastState(g_pCmdUtil->wireless_getstatus());
        if (state == QLatin1String("DISCONNECTED") || state == QLatin1String("4WAY_HANDSHAKE")) {
            m_bWifiRefresh = true;
            dropNetwork(id);
            return false;
        }
        if (state == QLatin1String("COMPLETED"))
            break;
    }
    g_pCmdUtil->wireless_saveconfig();
    return true;
}
