#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class baseobject;

// Lets the status loop scan (nothing clears it).
extern std::atomic<bool> enable_scan_wifi;
// Held around the scan command.
extern QMutex wifi_scan_mutex;

// Pushes the Wi-Fi state about every ten seconds.
class currentthread : public QThread
{
    Q_OBJECT
public:
    explicit currentthread(baseobject* owner);
    void stop();

signals:
    void sendcurrentstatus(QString status);

protected:
    void run() override;

private:
    // Sleeps ms, in short steps so that stop() is seen; false once stopped.
    bool nap(int ms);

    baseobject* m_pOwner;
    std::atomic<bool> m_bRun{true};
};

// Carries out one join, switch or delete request, then ends.
class connectthread : public QThread
{
    Q_OBJECT
public:
    // ssid: the name's bytes as the request gave them.
    connectthread(baseobject* owner, const QString& op, const QByteArray& ssid, const QString& argument);
    void stop();

signals:
    void sendconnectstatus(QString status);

protected:
    void run() override;

private:
    void join(bool secured);
    int findId();

    baseobject* m_pOwner;
    std::atomic<bool> m_bRun{true};
    QString m_strOp;
    QByteArray m_baSSID;
    QString m_strArgument;
};

// Sleeps a second at a time until stopped; nothing creates it.
class listenthread : public QThread
{
    Q_OBJECT
public:
    explicit listenthread(baseobject* owner);
    void stop();

protected:
    void run() override;

private:
    baseobject* m_pOwner;
    std::atomic<bool> m_bRun{true};
};
