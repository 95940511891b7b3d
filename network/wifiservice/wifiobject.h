#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class wirelessutil;
class systemutil;
class currentthread;
class connectthread;

class baseobject : public QObject
{
    Q_OBJECT
public:
    explicit baseobject(QObject* parent = nullptr);

    wirelessutil* m_pWirelessUtil = nullptr;
    systemutil* m_pSystemUtil = nullptr;
    QString m_strLastSSID;
    QString m_strLastBSSID;
    QLocalServer* m_pCurrentServer = nullptr;
    QLocalServer* m_pConnectServer = nullptr;
    QLocalSocket* m_pCurrentClient = nullptr;
    QLocalSocket* m_pConnectClient = nullptr;
};

// Wi-Fi and power service for other programs of the same user: pushes the
// Wi-Fi state to a client of "CurrentServer" and carries out requests
// ("op|SSID|argument", UTF-8 without a terminator, one per read) sent to
// "ConnectServer"; replies carry no terminator either. A read of more than
// kMaxRequest bytes ends the connection; at most kMaxRequestThreads requests
// run at once and kMaxQueuedRequests wait, others are dropped; a status client
// that leaves more than kMaxStatusBacklog bytes unread is dropped.
class WifiObject : public baseobject
{
    Q_OBJECT
public:
    static constexpr int kMaxRequest = 4096;
    static constexpr int kMaxRequestThreads = 4;
    static constexpr int kMaxQueuedRequests = 32;
    static constexpr qint64 kMaxStatusBacklog = 64 * 1024;

    explicit WifiObject(QObject* parent = nullptr);
    ~WifiObject() override;

    // Request threads running now.
    int runningRequests() const { return m_requests.size(); }

    // Where the two sockets live ("/tmp/<name>" below the device root).
    static QString socketPath(const QString& name);

    // The fields of one request as read: op, SSID and argument (what
    // follows a third "|" is ignored). One line break at its end, as older
    // clients send it, is not part of the argument. False when it has fewer
    // than three fields or is longer than a request may be.
    struct Request
    {
        QByteArray op, ssid, argument;
    };
    static bool readRequest(const QByteArray& message, Request* out);

public slots:
    void onCurrentConnection();
    void onConnectConnection();
    void onCurrentRead();
    void onConnectRead();
    void onCurrentDisconnect();
    void onConnectDisconnect();
    void receivecurrentstatus(QString s);
    void receiveconnectstatus(QString s);

private:
    // The accepted connection when its peer runs as our user; else closed.
    QLocalSocket* acceptSameUser(QLocalServer* server);
    void handleRequest(const Request& request);
    void dropRequestClient();
    // Starts queued requests while fewer than the cap run.
    void startQueued();
    // Makes s the client of its kind; an earlier one is closed.
    void adopt(QLocalSocket*& slot, QLocalSocket* s);

    currentthread* m_pCurrentThread = nullptr;
    connectthread* m_pConnectThread = nullptr;
    QList<QPointer<connectthread>> m_requests;
    QList<connectthread*> m_queued;
};
