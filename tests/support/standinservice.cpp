/*
 * Starts a helper program on a port it picks itself, learns that port from its first output line,
 * and kills it on destruction. Its record files are parsed one JSON object per line.
 */
#include "tests/support/standinservice.h"

#include "core/devicepath.h"

#include <QFile>
#include <QJsonDocument>

StandinService::StandinService(const QString& tool, const QStringList& args)
{
    m_process.setProgram(DevicePath::toolsDir() + QLatin1Char('/') + tool);
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    // Loops because a line may arrive in parts; each wait lasts at most ten seconds.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QByteArray line = m_process.readLine().trimmed();
    // "PORT 4711" gives 4711; another line leaves m_port at 0.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
}

StandinService::~StandinService()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<QJsonObject> StandinService::records(const QString& path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
    }
    return out;
}
