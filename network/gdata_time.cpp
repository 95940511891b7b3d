// The hub's network time: one SNTP exchange per attempt until the clock is set.
#include "core/gdata.h"

#include "core/devicesettings.h"
#include "network/sntp.h"
#include "network/systemcontrol.h"

#include <QDateTime>
#include <QDebug>
#include <QUdpSocket>

namespace {
const int kWaitMs = 3000;
}

bool GData::updateTimeFromeWeb()
{
    qDebug("updateTimeFromeWeb");
    const QString host = DeviceSettings::timeHost();
    const int port = DeviceSettings::timePort();
    if (host.isEmpty() || port <= 0 || port > 65535)
        return false;

    QUdpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(kWaitMs))
        return false;

    const QByteArray req = Sntp::request(Sntp::ntpSeconds(QDateTime::currentSecsSinceEpoch()));
    if (socket.write(req) != req.size())
        return false;
    if (!socket.waitForReadyRead(kWaitMs))
        return false;

    QList<QByteArray> datagrams;
    while (socket.hasPendingDatagrams()) {
        QByteArray datagram(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), '\0');
        if (socket.readDatagram(datagram.data(), datagram.size()) < 0)
            break;
        datagrams << datagram;
    }
    qint64 unixTime = 0;
    if (!Sntp::pickReply(datagrams, req, &unixTime)) {
        qDebug("updateTimeFromeWeb: no acceptable reply");
        return false;
    }
    qDebug("updateTimeFromeWeb %lld", static_cast<long long>(unixTime));
    return systemControl()->setClock(unixTime);
}

void GData::timerInternetTime()
{
    if (m_bTimeSynced)
        return;
    if (updateTimeFromeWeb())
        m_bTimeSynced = true;
}
