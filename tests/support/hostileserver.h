#pragma once

// The hostile HTTP server (tests/support/hostile_http.py) as a process of its
// own, so that what it sends never counts against the program under test.
#include <QProcess>
#include <QString>

class HostileHttpServer
{
public:
    // With cert and key (PEM files) it speaks TLS. Requests for files below
    // fileRoot get those files; the mode answers the others.
    explicit HostileHttpServer(const QString& mode, const QString& cert = QString(), const QString& key = QString(),
                               QString sourceDir = QString(), const QString& fileRoot = QString())
    {
        if (sourceDir.isEmpty())
            sourceDir = qEnvironmentVariable("PELORIN_SOURCE_DIR");
#ifdef PELORIN_TEST_SOURCE_DIR
        if (sourceDir.isEmpty())
            sourceDir = QStringLiteral(PELORIN_TEST_SOURCE_DIR);
#endif
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!cert.isEmpty()) {
            env.insert(QStringLiteral("HOSTILE_CERT"), cert);
            env.insert(QStringLiteral("HOSTILE_KEY"), key);
            m_scheme = QStringLiteral("https");
        }
        if (!fileRoot.isEmpty())
            env.insert(QStringLiteral("HOSTILE_ROOT"), fileRoot);
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({sourceDir + QStringLiteral("/tests/support/hostile_http.py"), mode});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(5000)) {
            while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
            }
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~HostileHttpServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_port).arg(path);
    }

private:
    QProcess m_process;
    QString m_scheme = QStringLiteral("http");
    int m_port = 0;
};
