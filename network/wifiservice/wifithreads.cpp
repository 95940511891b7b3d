/*
 * Runs the Wi-Fi commands on threads of their own. The status thread repeats scan, pause, three
 * queries, a DHCP run when the joined network has changed, and one signal carrying the combined
 * text; a request thread performs one operation and ends. Both work through the owner's
 * wirelessutil, so the owner must outlive them. Stop flags are atomic because stop() is called
 * from another thread.
 */
#include "network/wifiservice/wifithreads.h"

#include "core/timing.h"
#include "network/wifiservice/wifiobject.h"
#include "network/wifiservice/wirelessutil.h"
#include "network/wifitext.h"

#include <QDebug>
#include <QMutexLocker>

std::atomic<bool> enable_scan_wifi{true};
QMutex wifi_scan_mutex;

namespace {

// Blanks inside a value go too: "ssid=My Net" becomes "ssid=MyNet". The status loop uses the
// result only for comparison with earlier turns.
QString withoutBlanks(const QString& line)
{
    QString s;
    for (QChar c : line) {
        if (!c.isSpace())
            s += c;
    }
    return s;
}

// A nap of 120 ms is slept as 50, 50 and 20, so a cleared flag is noticed after one step at most.
// The result is the flag, not whether the full time passed.
bool napWhile(const std::atomic<bool>& run, int ms)
{
    const int step = 50;
    for (int left = ms; left > 0 && run; left -= step)
        QThread::msleep(unsigned(qMin(step, left)));
    return run;
}

} // namespace

currentthread::currentthread(baseobject* owner)
    : m_pOwner(owner)
{
}

void currentthread::stop()
{
    m_bRun = false;
}

bool currentthread::nap(int ms)
{
    return napWhile(m_bRun, ms);
}

void currentthread::run()
{
    wirelessutil* util = m_pOwner->m_pWirelessUtil;
    while (m_bRun) {
        if (!enable_scan_wifi) {
            // With scanning off, a turn only asks for scan results once a second and pushes
            // nothing.
            if (!nap(1000))
                break;
            util->wireless_scanresult();
            continue;
        }
        if (!nap(100))
            break;
        {
            // The inner block releases the lock before the long pause, so it is held for the scan
            // command alone.
            QMutexLocker lock(&wifi_scan_mutex);
            qDebug("wireless_scan\n");
            util->wireless_scan();
        }
        // The scan command only triggers a scan; the pause gives the results time to come in.
        if (!nap(Timing::serviceTurnMs))
            break;
        const QString scan = util->wireless_scanresult();
        const QString status = util->wireless_getstatus();
        const QString list = util->wireless_listnetwork();

        QString bssid, state, ssid;
        // Prefixes are tested at the start of the line, so "bssid=" is not mistaken for "ssid=".
        // The numbers passed to mid() are the prefix lengths: "wpa_state=COMPLETED" yields
        // "COMPLETED".
        for (const QString& raw : status.split(QLatin1Char('\n'))) {
            const QString line = withoutBlanks(raw);
            if (line.startsWith(QLatin1String("bssid=")))
                bssid = line.mid(6);
            else if (line.startsWith(QLatin1String("wpa_state=")))
                state = line.mid(10);
            else if (line.startsWith(QLatin1String("ssid=")))
                ssid = line.mid(5);
        }
        // Both remembered names start empty, so the first completed connection also gets a DHCP
        // run.
        if (state == QLatin1String("COMPLETED")
            && (bssid != m_pOwner->m_strLastBSSID || ssid != m_pOwner->m_strLastSSID)) {
            // Remembered only with a lease, so a failed one is tried again next turn.
            if (util->wireless_udhcpnetwork()) {
                m_pOwner->m_strLastBSSID = bssid;
                m_pOwner->m_strLastSSID = ssid;
            }
            if (!nap(Timing::serviceDhcpPauseMs))
                break;
        }
        // A command that failed or timed out returns an empty text; that turn is skipped rather
        // than pushed with a part missing.
        if (!scan.isEmpty() && !status.isEmpty() && !list.isEmpty())
            emit sendcurrentstatus(QStringLiteral("CURRENT|") + scan + QLatin1Char(',') + status + QLatin1Char(',')
                                   + list);
        qDebug("wireless_scan  end\n");
    }
    // Set again so that the thread could be started anew after a stop.
    m_bRun = true;
}

connectthread::connectthread(baseobject* owner, const QString& op, const QByteArray& ssid, const QString& argument)
    : m_pOwner(owner)
    , m_strOp(op)
    , m_baSSID(ssid)
    , m_strArgument(argument)
{
}

void connectthread::stop()
{
    m_bRun = false;
}

int connectthread::findId()
{
    return WifiText::findNetworkIdByBytes(m_pOwner->m_pWirelessUtil->wireless_listnetwork(), m_baSSID);
}

void connectthread::run()
{
    wirelessutil* util = m_pOwner->m_pWirelessUtil;
    qDebug("connectthread run: op %s, ssid [%s]", qUtf8Printable(m_strOp), m_baSSID.toHex().constData());
    if (m_strOp == QLatin1String("A")) {
        join(true);
    } else if (m_strOp == QLatin1String("O")) {
        join(false);
    } else if (m_strOp == QLatin1String("H")) {
        const int id = findId();
        qDebug("connectthread switch: id %d", id);
        if (id >= 0)
            util->wireless_selectnetwork(id);
    } else if (m_strOp == QLatin1String("D")) {
        const int id = findId();
        qDebug("connectthread delete: id %d", id);
        // The configuration is saved only after an accepted removal, so a refused one does not
        // rewrite the file.
        if (id >= 0 && WifiText::isOk(util->wireless_removenetwork(id)))
            util->wireless_saveconfig();
    }
    qDebug("connectthread end: op %s", qUtf8Printable(m_strOp));
}

// Adds a network, configures it, selects it and, if secured, watches the outcome before the final
// save. From the moment an id exists, each failure path removes the network again and saves.
void connectthread::join(bool secured)
{
    wirelessutil* util = m_pOwner->m_pWirelessUtil;
    if (secured && !WifiText::passphraseAcceptable(m_strArgument)) {
        qDebug("connectthread join: passphrase is not 8 to 63 printable ASCII characters");
        return;
    }
    // A saved name is not added twice, and its stored passphrase is left as it was.
    if (findId() >= 0) {
        qDebug("connectthread join: already saved");
        return;
    }
    bool isNumber = false;
    // toInt() returns 0 on failure, yet 0 is also a valid network id, so isNumber decides.
    const int id = util->wireless_addnetwork().trimmed().toInt(&isNumber);
    qDebug("connectthread join: new id %d (%d)", id, isNumber);
    if (!isNumber)
        return;
    const QString a = util->wireless_setssid(id, m_baSSID);
    const QString b = secured ? util->wireless_setpsk(id, m_strArgument)
                              : util->wireless_setkeymgmt(id, QStringLiteral("NONE"));
    if (!WifiText::isOk(a) || !WifiText::isOk(b)) {
        qDebug("connectthread join: refused while configuring, network removed");
        util->wireless_removenetwork(id);
        util->wireless_saveconfig();
        return;
    }
    // After the selection the client has re-read its file; ids are looked up again.
    auto drop = [&]() {
        const int now = findId();
        if (now >= 0)
            util->wireless_removenetwork(now);
        util->wireless_saveconfig();
    };
    if (!WifiText::isOk(util->wireless_selectnetwork(id))) {
        qDebug("connectthread join: selection refused, network removed");
        drop();
        return;
    }
    if (secured) {
        // Makes at most 15 polls. If neither a failure state nor COMPLETED shows up by then, the
        // network is kept and saved below.
        for (int poll = 0; poll < 15; ++poll) {
            QThread::msleep(unsigned(qMax(0, Timing::joinPollMs.load())));
            const QString state = WifiText::lastState(util->wireless_getstatus());
            qDebug("connectthread poll %d: %s", poll + 1, qUtf8Printable(state));
            // Either state ends the join as failed, and the client receives the same word for
            // both, sent before the network is removed.
            if (state == QLatin1String("DISCONNECTED") || state == QLatin1String("4WAY_HANDSHAKE")) {
                emit sendconnectstatus(QStringLiteral("4WAY_HANDSHAKE"));
                drop();
                return;
            }
            if (state == QLatin1String("COMPLETED"))
                break;
        }
    }
    util->wireless_saveconfig();
    qDebug("connectthread join: saved");
}

listenthread::listenthread(baseobject* owner)
    : m_pOwner(owner)
{
}

void listenthread::stop()
{
    m_bRun = false;
}

void listenthread::run()
{
    // A stop is noticed when the current one-second sleep ends.
    while (m_bRun)
        QThread::sleep(1);
    m_bRun = true;
}
