#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A stand-in tool of standin/tools run as a peer on a free port (it prints
// "PORT <n>" first); ended when the object goes.
class StandinService
{
public:
    StandinService(const QString& tool, const QStringList& args);
    ~StandinService();
    int port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The JSON lines of a record file the tool writes.
    static QList<QJsonObject> records(const QString& path);

private:
    QProcess m_process;
    int m_port = 0;
};
