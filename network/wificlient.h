#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class CmdUtil;

// The Wi-Fi client driven through a command runner: what wpa_cli knows, and
// joining, switching and forgetting networks given by their bytes.
class WifiClient
{
public:
    explicit WifiClient(CmdUtil& cmd);

    // The outputs of a scan's results, the status and the network list.
    struct Outputs
    {
        QString scan;
        QString status;
        QString list;
        // None of them is empty.
        bool complete() const;
        // The three joined by commas.
        QString joined() const;
    };
    // Starts a scan, then reads the three outputs.
    Outputs gather();

    // The signal level of the association (0 when none).
    int rssi();

    // One lease for wlan0 from the DHCP client; true when it got one.
    static bool lease();

    // Id of the configured network with those bytes, else -1.
    int savedNetworkId(const QByteArray& ssid);
    // Selects or removes the configured network; on "OK" the configuration
    // is saved.
    bool select(const QByteArray& ssid);
    bool forget(const QByteArray& ssid);
    // Adds, selects and waits for the association (each poll
    // Timing::joinPollMs apart). A network the client rejects during the wait
    // sets `rejected` and is removed again; so is one whose setting fails.
    bool add(const QByteArray& ssid, const QString& psk, std::atomic<bool>& rejected);

private:
    // Undoes a network that add made: neither the client nor its saved
    // configuration keeps it.
    void drop(int id);
    bool changeSaved(const QByteArray& ssid, const std::function<QString(int)>& change);

    CmdUtil& m_cmd;
};
