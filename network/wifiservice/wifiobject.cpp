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

namespace {
// A request line longer than this is dropped.
const int kMaxRequest = 4096;
}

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
    m_pCurrentThread->stop();
    m_pCurrentThread->wait();
    delete m_pCurrentThread;
    for (const QPointer<connectthread>& t : qAsConst(m_requests)) {
        if (t) {
            t->wait();
            delete t.data();
        }
    }
}

QLocalSocket* WifiObject::acceptSameUser(QLocalServer* server)
{
    QLocalSocket* accepted = nullptr;
    while (QLocalSocket* s = server->nextPendingConnection()) {
        struct ucred peer = {};
        socklen_t len = sizeof(peer);
        const int fd = int(s->socketDescriptor());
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
    QObject::connect(s, &QLocalSocket::readyRead, this, &WifiObject::onCurrentRead);
    QObject::connect(s, &QLocalSocket::disconnected, this, &WifiObject::onCurrentDisconnect);
}

void WifiObject::onConnectConnection()
{
    QLocalSocket* s = acceptSameUser(m_pConnectServer);
    if (!s)
        return;
    adopt(m_pConnectClient, s);
    m_requestBuffer.clear();
    QObject::connect(s, &QLocalSocket::readyRead, this, &WifiObject::onConnectRead);
    QObject::connect(s, &QLocalSocket::disconnected, this, &WifiObject::onConnectDisconnect);
}

void WifiObject::onCurrentRead()
{
    if (m_pCurrentClient)
        qDebug() << "status client sent" << m_pCurrentClient->readAll();
}

void WifiObject::onConnectRead()
{
    if (!m_pConnectClient)
        return;
    m_requestBuffer += m_pConnectClient->readAll();
    for (const QString& line : takeRequestLines(m_requestBuffer))
        handleRequest(line);
}

QStringList WifiObject::takeRequestLines(QByteArray& buffer)
{
    QStringList lines;
    int end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    if (buffer.size() > kMaxRequest) {
        qDebug("request too long, dropped");
        buffer.clear();
    }
    return lines;
}

bool WifiObject::parseRequest(const QString& line, Request* out)
{
    const QStringList f = line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (f.size() < 3)
        return false;
    out->op = f.at(0);
    out->ssid = f.at(1);
    out->argument = f.at(2);
    return true;
}

void WifiObject::handleRequest(const QString& line)
{
    Request request;
    if (!parseRequest(line, &request))
        return;
    const QString& op = request.op;
    const QString& ssid = request.ssid;
    // The argument may be a passphrase: it is never printed.
    qDebug("request: op %s, ssid [%s]", qUtf8Printable(op), qUtf8Printable(ssid));
    if (op == QLatin1String("A") || op == QLatin1String("O") || op == QLatin1String("H")
        || op == QLatin1String("D")) {
        auto* t = new connectthread(this, op, ssid, request.argument);
        QObject::connect(t, &connectthread::sendconnectstatus, this, &WifiObject::receiveconnectstatus);
        QObject::connect(t, &QThread::finished, this, [this, t]() {
            m_requests.removeAll(t);
            if (m_pConnectThread == t)
                m_pConnectThread = nullptr;
            t->deleteLater();
        });
        m_requests << t;
        m_pConnectThread = t;
        t->start();
    } else if (op == QLatin1String("P")) {
        if (ssid == QLatin1String("poweroff"))
            m_pSystemUtil->system_poweroff();
        else if (ssid == QLatin1String("reboot"))
            m_pSystemUtil->system_reboot();
    }
}

void WifiObject::onCurrentDisconnect()
{
    auto* s = qobject_cast<QLocalSocket*>(sender());
    if (s && s == m_pCurrentClient)
        m_pCurrentClient = nullptr;
    if (s)
        s->deleteLater();
}

void WifiObject::onConnectDisconnect()
{
    auto* s = qobject_cast<QLocalSocket*>(sender());
    if (s && s == m_pConnectClient) {
        m_pConnectClient = nullptr;
        m_requestBuffer.clear();
    }
    if (s)
        s->deleteLater();
}

void WifiObject::receivecurrentstatus(QString s)
{
    const QStringList parts = s.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.value(0) == QLatin1String("CURRENT") && parts.size() > 1 && m_pCurrentClient)
        m_pCurrentClient->write(parts.at(1).toUtf8());
}

void WifiObject::receiveconnectstatus(QString s)
{
    if (m_pConnectClient)
        m_pConnectClient->write(s.toUtf8() + '\n');
}
