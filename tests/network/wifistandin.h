#pragma once

// Test-side view of the stand-in wpa_cli and udhcpc: their state files and
// the arguments of every call they logged.
#include "tests/support/testroot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <sys/file.h>

class WifiStandin
{
public:
    explicit WifiStandin(TestRoot& root)
        : m_root(root)
    {
    }

    // Written under the stand-in's own lock, so a running call never loses it.
    void setState(const QJsonObject& state)
    {
        QDir().mkpath(m_root.path(QStringLiteral("/standin")));
        QFile lock(m_root.path(QStringLiteral("/standin/wpa_cli.lock")));
        const bool locked = lock.open(QIODevice::ReadWrite) && ::flock(lock.handle(), LOCK_EX) == 0;
        m_root.write(QStringLiteral("/standin/wpa_cli.json"), QJsonDocument(state).toJson());
        if (locked)
            ::flock(lock.handle(), LOCK_UN);
    }
    QJsonObject state() const
    {
        return QJsonDocument::fromJson(m_root.read(QStringLiteral("/standin/wpa_cli.json"))).object();
    }
    void setDhcp(const QJsonObject& state)
    {
        m_root.write(QStringLiteral("/standin/udhcpc.json"), QJsonDocument(state).toJson());
    }

    // Every wpa_cli call's arguments.
    QList<QStringList> calls() const { return readLog(QStringLiteral("/standin/wpa_cli.log")); }
    QList<QStringList> dhcpCalls() const { return readLog(QStringLiteral("/standin/udhcpc.log")); }

    // The wpa_cli subcommands with their arguments joined by blanks, "-i wlan0" left out.
    QStringList commands() const
    {
        QStringList out;
        for (QStringList c : calls()) {
            if (c.size() >= 2 && c.at(0) == QLatin1String("-i") && c.at(1) == QLatin1String("wlan0"))
                c = c.mid(2);
            out << c.join(QLatin1Char(' '));
        }
        return out;
    }
    void clearLogs()
    {
        QFile::remove(m_root.path(QStringLiteral("/standin/wpa_cli.log")));
        QFile::remove(m_root.path(QStringLiteral("/standin/udhcpc.log")));
    }

    // The client's saved configuration file.
    QString savedConfig() const { return QString::fromUtf8(m_root.read(QStringLiteral("/etc/wpa_supplicant.conf"))); }

    // A scanned network as the stand-in keeps it.
    static QJsonObject ap(const QString& bssid, int level, const QString& flags, const QString& ssid,
                          const QString& psk = QString())
    {
        QJsonObject o{{"bssid", bssid}, {"freq", 2437}, {"level", level}, {"flags", flags},
                      {"ssid_hex", QString::fromLatin1(ssid.toUtf8().toHex())}};
        if (!psk.isNull())
            o.insert(QStringLiteral("psk"), psk);
        return o;
    }
    // A configured network.
    static QJsonObject net(int id, const QString& ssid, const QString& psk = QString())
    {
        QJsonObject o{{"id", id}, {"ssid_hex", QString::fromLatin1(ssid.toUtf8().toHex())}, {"priority", 1}};
        if (!psk.isNull())
            o.insert(QStringLiteral("psk"), psk);
        else
            o.insert(QStringLiteral("key_mgmt"), QStringLiteral("NONE"));
        return o;
    }

private:
    QList<QStringList> readLog(const QString& devicePath) const
    {
        QList<QStringList> out;
        for (const QByteArray& line : m_root.read(devicePath).split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args;
            for (const QJsonValue& v : QJsonDocument::fromJson(line).array())
                args << v.toString();
            out << args;
        }
        return out;
    }

    TestRoot& m_root;
};
