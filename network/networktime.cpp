#include "network/networktime.h"

#include "network/sntp.h"
#include "core/systemcontrol.h"

#include <QDateTime>
#include <QDebug>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace NetworkTime {

namespace {
// A datagram is read into this much at most; a reply is 48 bytes (68 with a key).
constexpr qint64 kMaxDatagram = 1024;
// Datagrams read before they are looked at and the deadline checked again:
// a flooding peer cannot keep the reading going or the list growing.
constexpr int kDatagramsPerRound = 64;
} // namespace

bool query(const QString& host, int port, int waitMs, qint64* unixTime)
{
    QUdpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(waitMs))
        return false;

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray req = Sntp::request(
        Sntp::ntpSeconds(now / 1000), Sntp::transmitFraction(int(now % 1000), QRandomGenerator::system()->generate()));
    if (socket.write(req) != req.size())
        return false;

    // Datagrams that are no answer (junk, a broken or lying server, a time
    // outside the plausible window) do not end the wait: reading goes on
    // until an acceptable reply or the deadline.
    QDeadlineTimer deadline(waitMs);
    bool answered = false;
    while (!answered && socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime())))) {
        QList<QByteArray> datagrams;
        while (datagrams.size() < kDatagramsPerRound && socket.hasPendingDatagrams()) {
            QByteArray datagram(int(kMaxDatagram), '\0');
            const qint64 n = socket.readDatagram(datagram.data(), datagram.size());
            if (n < 0)
                break;
            datagram.truncate(int(n));
            datagrams << datagram;
        }
        answered = Sntp::pickReply(datagrams, req, unixTime);
        if (!answered)
            qDebug("updateTimeFromeWeb: %d datagrams without an acceptable reply", int(datagrams.size()));
        if (deadline.hasExpired())
            break;
    }
    return answered;
}

bool update(const QString& host, int port, int waitMs)
{
    if (host.isEmpty() || port <= 0 || port > 65535)
        return false;
    qint64 unixTime = 0;
    if (!query(host, port, waitMs, &unixTime))
        return false;
    qDebug("updateTimeFromeWeb %lld", static_cast<long long>(unixTime));
    return systemControl()->setClock(unixTime);
}

} // namespace NetworkTime
