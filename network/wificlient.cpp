#include "network/wificlient.h"

#include "core/timing.h"
#include "network/cmdutil.h"
#include "network/dhcprun.h"
#include "network/wifitext.h"
#include "network/wpacommands.h"

#include <QDebug>
#include <QThread>

WifiClient::WifiClient(CmdUtil& cmd)
    : m_cmd(cmd)
{
}

bool WifiClient::Outputs::complete() const
{
    return !scan.isEmpty() && !status.isEmpty() && !list.isEmpty();
}

QString WifiClient::Outputs::joined() const
{
    return scan + QLatin1Char(',') + status + QLatin1Char(',') + list;
}

WifiClient::Outputs WifiClient::gather()
{
    m_cmd.wireless_scan();
    Outputs out;
    out.scan = m_cmd.wireless_scanresult();
    out.status = m_cmd.wireless_getstatus();
    out.list = m_cmd.wireless_listnetwork();
    return out;
}

int WifiClient::rssi()
{
    return WifiText::parseRssi(m_cmd.wireless_getRSSI());
}

bool WifiClient::lease()
{
    return DhcpRun::lease(WpaCommands::dhcpArguments());
}

int WifiClient::savedNetworkId(const QByteArray& ssid)
{
    return WifiText::findNetworkIdByBytes(m_cmd.wireless_listnetwork(), ssid);
}

void WifiClient::drop(int id)
{
    m_cmd.wireless_removenetwork(id);
    m_cmd.wireless_saveconfig();
}

bool WifiClient::changeSaved(const QByteArray& ssid, const std::function<QString(int)>& change)
{
    const int id = savedNetworkId(ssid);
    if (id < 0)
        return false;
    if (!WifiText::isOk(change(id)))
        return false;
    m_cmd.wireless_saveconfig();
    return true;
}

bool WifiClient::select(const QByteArray& ssid)
{
    return changeSaved(ssid, [this](int id) { return m_cmd.wireless_selectnetwork(id); });
}

bool WifiClient::forget(const QByteArray& ssid)
{
    return changeSaved(ssid, [this](int id) { return m_cmd.wireless_removenetwork(id); });
}

bool WifiClient::add(const QByteArray& ssid, const QString& psk, std::atomic<bool>& rejected)
{
    if (!psk.isEmpty() && !WifiText::passphraseAcceptable(psk)) {
        qDebug("addWIFI: the passphrase is not 8 to 63 printable ASCII characters");
        return false;
    }
    if (savedNetworkId(ssid) >= 0)
        return false;

    bool isNumber = false;
    const int id = m_cmd.wireless_addnetwork().trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;

    const QStringList ssidArgs = WpaCommands::arguments(
        WpaCommands::Op::SetNetwork, {QString::number(id), QStringLiteral("ssid"), WifiText::ssidValueOfBytes(ssid)});
    const bool a = WifiText::isOk(m_cmd.sendCommand2(WpaCommands::program(), ssidArgs));
    const bool b = WifiText::isOk(psk.isEmpty() ? m_cmd.wireless_setkeymgmt(id, QStringLiteral("NONE"))
                                                : m_cmd.wireless_setpsk(id, psk));
    if (!a || !b || !WifiText::isOk(m_cmd.wireless_selectnetwork(id))) {
        drop(id);
        return false;
    }

    for (int poll = 0; poll < 15; ++poll) {
        QThread::msleep(unsigned(qMax(0, Timing::joinPollMs.load())));
        const QString state = WifiText::lastState(m_cmd.wireless_getstatus());
        if (state == QLatin1String("DISCONNECTED") || state == QLatin1String("4WAY_HANDSHAKE")) {
            rejected = true;
            drop(id);
            return false;
        }
        if (state == QLatin1String("COMPLETED"))
            break;
    }
    m_cmd.wireless_saveconfig();
    return true;
}
