#include "network/wifiservice/wifiobject.h"

#include "core/devicepath.h"
#include "network/wifiservice/wifithreads.h"
#include "network/wifiservice/wirelessutil.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

baseobject::baseobject(QObject* parent)
    : QObject(parent)
{
}

QString WifiObject::socketPath(const QString& name)
{
    return DevicePath::path(QStringLiteral("/tmp/") + name);
}

WifiObject::WifiObject(QObject* parent)
    : baseobject(parent)
{
    // Must exist before a thread starts, because the threads read this pointer through their
    // owner.
    m_pWirelessUtil = new wirelessutil(this);
    m_pSystemUtil = new systemutil(this);
    m_pCurrentServer = new QLocalServer(this);
    m_pConnectServer = new QLocalServer(this);
    // Socket files of the owner only.
    m_pCurrentServer->setSocketOptions(QLocalServer::UserAccessOption);
    m_pConnectServer->setSocketOptions(QLocalServer::UserAccessOption);

    const QString current = socketPath(QStringLiteral("CurrentServer"));
    const QString connect = socketPath(QStringLiteral("ConnectServer"));
    QDir().mkpath(QFileInfo(current).absolutePath());
    // A socket file left behind by an earlier run would make listen() fail.
    QLocalServer::removeServer(current);
    QLocalServer::removeServer(connect);
    qDebug("listen ++");
    const bool a = m_pCurrentServer->listen(current);
    const bool b = m_pConnectServer->listen(connect);
    qDebug("listen -- %d %d", a, b);
    QObject::connect(m_pCurrentServer, &QLocalServer::newConnection, this, &WifiObject::onCurrentConnection);
    QObject::connect(m_pConnectServer, &QLocalServer::newConnection, this, &WifiObject::onConnectConnection);

    m_pCurrentThread = new currentthread(this);
    QObject::connect(m_pCurrentThread, &currentthread::sendcurrentstatus, this, &WifiObject::receivecurrentstatus);
    m_pCurrentThread->start();
}

WifiObject::~WifiObject()
{
    // stop() only clears a flag, so the wait lasts until the thread's current command or nap step
    // is over. Deleting a QThread that still runs would abort the program.
    m_pCurrentThread->stop();
    m_pCurrentThread->wait();
    delete m_pCurrentThread;
    // Queued threads were not started yet, so they need no wait.
    qDeleteAll(m_queued);
    m_queued.clear();
    for (const QPointer<connectthread>& t : qAsConst(m_requests)) {
        if (t) {
            // A running request is allowed to finish, since connectthread::run does not look at
            // its stop flag. The QPointer is null if the thread object is already gone.
            t->wait();
            delete t.data();
        }
    }
}

// Empties the whole backlog and keeps the last connection of our own user. If users 1000, 0 and
// 1000 are waiting and the service runs as 1000, the second is refused and the first is closed in
// favour of the third.
QLocalSocket* WifiObject::acceptSameUser(QLocalServer* server)
{
    QLocalSocket* accepted = nullptr;
    while (QLocalSocket* s = server->nextPendingConnection()) {
        struct ucred peer = {};
        socklen_t len = sizeof(peer);
        const int fd = int(s->socketDescriptor());
        // The peer's user id comes from the kernel, not from the client, and a failed lookup
        // counts as a refusal.
        if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != geteuid()) {
            qDebug("refused a client of user %d", fd < 0 ? -1 : int(peer.uid));
            s->abort();
            s->deleteLater();
            continue;
        }
        if (accepted) {
            accepted->abort();
            accepted->deleteLater();
        }
        accepted = s;
    }
    return accepted;
}

void WifiObject::adopt(QLocalSocket*& slot, QLocalSocket* s)
{
    if (slot) {
        // Disconnected before abort(), which would otherwise emit disconnected and run our slot
        // for a client that is being replaced.
        slot->disconnect(this);
        slot->abort();
        slot->deleteLater();
    }
    slot = s;
}

void WifiObject::onCurrentConnection()
{
    QLocalSocket* s = acceptSameUser(m_pCurrentServer);
    if (!s)
        return;
    adopt(m_pCurrentClient, s);
    s->setReadBufferSize(64 * 1024);
    QObject::connect(s, &QLocalSocket::readyRead, this, &WifiObject::onCurrentRead);
    QObject::connect(s, &QLocalSocket::disconnected, this, &WifiObject::onCurrentDisconnect);
}

void WifiObject::onConnectConnection()
{
    QLocalSocket* s = acceptSameUser(m_pConnectServer);
    if (!s)
        return;
    adopt(m_pConnectClient, s);
    // A read holds at most one request and the byte that shows it too long.
    s->setReadBufferSize(kMaxRequest + 1);
    QObject::connect(s, &QLocalSocket::readyRead, this, &WifiObject::onConnectRead);
    QObject::connect(s, &QLocalSocket::disconnected, this, &WifiObject::onConnectDisconnect);
}

void WifiObject::onCurrentRead()
{
    if (!m_pCurrentClient)
        return;
    // What a status client sends is only noted: read in pieces, the start shown.
    char piece[4096];
    qint64 n;
    qint64 total = 0;
    QByteArray start;
    // Reading everything also empties the 64 KiB read buffer; once that is full, the socket takes
    // in no more data.
    while ((n = m_pCurrentClient->read(piece, sizeof(piece))) > 0) {
        if (start.isEmpty())
            start = QByteArray(piece, int(qMin<qint64>(n, 64)));
        total += n;
    }
    qDebug() << "status client sent" << total << "bytes, starting" << start;
}

void WifiObject::onConnectRead()
{
    QLocalSocket* client = m_pConnectClient;
    if (!client)
        return;
    // One message per read: everything that has arrived is one request.
    const QByteArray message = client->read(kMaxRequest + 1);
    if (message.size() > kMaxRequest) {
        dropRequestClient();
        return;
    }
    Request request;
    if (readRequest(message, &request))
        handleRequest(request);
}

bool WifiObject::readRequest(const QByteArray& message, Request* out)
{
    if (message.size() > kMaxRequest)
        return false;
    QByteArray text = message;
    if (text.endsWith('\n')) {
        text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
    }
    // Split as bytes: the name keeps bytes that are not UTF-8.
    const QList<QByteArray> f = text.split('|');
    if (f.size() < 3)
        return false;
    out->op = f.at(0);
    out->ssid = f.at(1);
    out->argument = f.at(2);
    return true;
}

void WifiObject::dropRequestClient()
{
    // The rest of an over-long message is never read as a request: the
    // message and the connection are dropped.
    qDebug("request too long: connection closed");
    QLocalSocket* client = m_pConnectClient;
    m_pConnectClient = nullptr;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void WifiObject::handleRequest(const Request& request)
{
    const QString op = QString::fromUtf8(request.op);
    const QByteArray& ssid = request.ssid;
    // The argument may be a passphrase: it is never printed.
    qDebug("request: op %s, ssid [%s]", qUtf8Printable(op), ssid.toHex().constData());
    if (op == QLatin1String("A") || op == QLatin1String("O") || op == QLatin1String("H")
        || op == QLatin1String("D")) {
        if (m_queued.size() >= kMaxQueuedRequests) {
            qDebug("request dropped: %d waiting already", int(m_queued.size()));
            return;
        }
        auto* t = new connectthread(this, op, ssid, QString::fromUtf8(request.argument));
        QObject::connect(t, &connectthread::sendconnectstatus, this, &WifiObject::receiveconnectstatus);
        QObject::connect(t, &QThread::finished, this, [this, t]() {
            m_requests.removeAll(t);
            if (m_pConnectThread == t)
                m_pConnectThread = nullptr;
            t->deleteLater();
            startQueued();
        });
        m_queued << t;
        startQueued();
    } else if (op == QLatin1String("P")) {
        if (ssid == QByteArray("poweroff"))
            m_pSystemUtil->system_poweroff();
        else if (ssid == QByteArray("reboot"))
            m_pSystemUtil->system_reboot();
    }
}

void WifiObject::startQueued()
{
    // An entry whose thread object was deleted reads as null and would otherwise hold a slot. With
    // three running and two queued, one starts and the other waits for a finished signal.
    m_requests.removeAll(QPointer<connectthread>());
    while (!m_queued.isEmpty() && m_requests.size() < kMaxRequestThreads) {
        connectthread* t = m_queued.takeFirst();
        m_requests << t;
        m_pConnectThread = t;
        t->start();
    }
}

void WifiObject::onCurrentDisconnect()
{
    auto* s = qobject_cast<QLocalSocket*>(sender());
    // A socket that has since been replaced must not clear the pointer to its successor.
    if (s && s == m_pCurrentClient)
        m_pCurrentClient = nullptr;
    if (s)
        s->deleteLater();
}

void WifiObject::onConnectDisconnect()
{
    auto* s = qobject_cast<QLocalSocket*>(sender());
    if (s && s == m_pConnectClient)
        m_pConnectClient = nullptr;
    if (s)
        s->deleteLater();
}

void WifiObject::receivecurrentstatus(QString s)
{
    const QStringList parts = s.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // The "CURRENT" tag is checked and not passed on. Without a status client the push is
    // discarded, not kept for later.
    if (parts.value(0) != QLatin1String("CURRENT") || parts.size() < 2 || !m_pCurrentClient)
        return;
    QLocalSocket* client = m_pCurrentClient;
    client->write(parts.at(1).toUtf8());
    if (client->bytesToWrite() > kMaxStatusBacklog) {
        // A client that does not read would make us hold every push.
        qDebug("status client does not read: dropped");
        m_pCurrentClient = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
}

void WifiObject::receiveconnectstatus(QString s)
{
    if (m_pConnectClient)
        m_pConnectClient->write(s.toUtf8());
}
