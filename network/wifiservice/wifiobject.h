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
// ("op|SSID|argument", one per line) sent to "ConnectServer".
class WifiObject : public baseobject
{
    Q_OBJECT
public:
    explicit WifiObject(QObject* parent = nullptr);
    ~WifiObject() override;

    // Where the two sockets live ("/tmp/<name>" below the device root).
    static QString socketPath(const QString& name);

    // One request: "op|SSID|argument"; further fields are ignored.
    struct Request
    {
        QString op;
        QString ssid;
        QString argument;
    };
    // The complete lines at the front of buffer, taken out of it (a CR
    // before the LF dropped); a rest longer than a request may be is dropped.
    static QStringList takeRequestLines(QByteArray& buffer);
    // False for a line of fewer than three fields.
    static bool parseRequest(const QString& line, Request* out);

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
    void handleRequest(const QString& request);
    // Makes s the client of its kind; an earlier one is closed.
    void adopt(QLocalSocket*& slot, QLocalSocket* s);

    currentthread* m_pCurrentThread = nullptr;
    connectthread* m_pConnectThread = nullptr;
    QList<QPointer<connectthread>> m_requests;
    QByteArray m_requestBuffer;
};
