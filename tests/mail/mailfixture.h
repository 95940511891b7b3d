#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Test CA and server certificates made with openssl: "good" (localhost and
// 127.0.0.1, signed by the test CA), "wronghost" (another name, same CA) and
// "untrusted" (right names, signed by a CA nobody trusts).
class TestPki
{
public:
    TestPki();
    bool ok() const { return m_ok; }
    QString caFile() const { return m_dir.path() + QStringLiteral("/ca.pem"); }
    QString cert(const QString& kind) const { return m_dir.path() + QLatin1Char('/') + kind + QStringLiteral(".pem"); }
    QString key(const QString& kind) const { return m_dir.path() + QLatin1Char('/') + kind + QStringLiteral(".key"); }

private:
    bool openssl(const QStringList& args);
    bool makeCert(const QString& kind, const QString& ca, const QString& san);
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// The aiosmtpd server of smtp_server.py on 127.0.0.1; stopped when destroyed.
class SmtpTestServer
{
public:
    // mode: "ssl", "starttls" or "notls"
    // extra: further options of smtp_server.py (a slow or refusing server).
    SmtpTestServer(const QString& mode, const QString& cert, const QString& key, const QString& user,
                   const QString& password, const QStringList& extra = QStringList());
    ~SmtpTestServer();
    int port() const { return m_port; }
    QStringList mails() const;          // .eml paths in arrival order
    QJsonObject envelope(int i) const;  // from, to, tls, authenticated
    QStringList authCommands() const;   // one line per AUTH command seen

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
};

// scripted_peer.py: replies in order; a null QJsonValue sends nothing.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(const QJsonArray& replies, const QString& cert = QString(), const QString& key = QString());
    ~ScriptedPeer();
    int port() const { return m_port; }
    // Waits for the peer to end (the client must have closed) and returns
    // what the client sent, one command (or data block) each.
    QStringList received();

private:
    QProcess m_proc;
    int m_port = 0;
};

// Python's email parser on one stored mail (parse_mail.py).
QJsonObject parseMail(const QString& path);

// A loopback port with nothing listening on it.
int closedPort();

QString mailTestScript(const QString& name);
