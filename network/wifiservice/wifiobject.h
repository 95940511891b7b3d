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
// ("op|SSID|argument", one per line) sent to "ConnectServer". A line longer
// than kMaxRequest ends the connection; at most kMaxRequestThreads requests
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

    // The complete request lines at the front of buffer, taken out of it
    // into lines (a CR before the LF dropped). False when a line, or the rest
    // that has no line break yet, is longer than a request may be.
    static bool takeRequestLines(QByteArray& buffer, QList<QByteArray>* lines);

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
    void handleRequest(const QByteArray& request);
    void dropRequestClient();
    // Starts queued requests while fewer than the cap run.
    void startQueued();
    // Makes s the client of its kind; an earlier one is closed.
    void adopt(QLocalSocket*& slot, QLocalSocket* s);

    currentthread* m_pCurrentThread = nullptr;
    connectthread* m_pConnectThread = nullptr;
    QList<QPointer<connectthread>> m_requests;
    QList<connectthread*> m_queued;
    QByteArray m_requestBuffer;
};
