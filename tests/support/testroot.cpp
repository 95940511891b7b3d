/*
 * Points PELORIN_ROOT at a temporary folder while a TestRoot lives and puts the former value back
 * afterwards, so nested objects must end in reverse order. Device paths are joined onto that
 * folder for writing and reading. runPython stands apart: it feeds one script its input and waits
 * for it to end.
 */
#include "tests/support/testroot.h"

#include "core/deviceroot.h"
#include "core/systemcontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

TestRoot::TestRoot()
    : m_oldRoot(qgetenv("PELORIN_ROOT"))
    , m_hadRoot(qEnvironmentVariableIsSet("PELORIN_ROOT"))
{
    qputenv("PELORIN_ROOT", QFile::encodeName(m_dir.path()));
    DeviceRoot::prepare();
}

TestRoot::~TestRoot()
{
    // qgetenv returns an empty array for unset and empty alike, so the flag decides.
    if (m_hadRoot)
        qputenv("PELORIN_ROOT", m_oldRoot);
    else
        qunsetenv("PELORIN_ROOT");
}

QString TestRoot::path(const QString& devicePath) const
{
    // Plain concatenation, so devicePath must start with a slash.
    return m_dir.path() + devicePath;
}

QString TestRoot::write(const QString& devicePath, const QByteArray& content)
{
    const QString p = path(devicePath);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return p;
}

QByteArray TestRoot::read(const QString& devicePath) const
{
    QFile f(path(devicePath));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QStringList TestRoot::recordedActions() const
{
    QFile f(systemActionsLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Drops the empty piece that split leaves after a final newline.
    lines.removeAll(QString());
    return lines;
}

QByteArray runPython(const QString& script, const QStringList& args, const QByteArray& input, int* exitCode,
                     int timeoutMs)
{
    QProcess p;
    p.setProgram(QStringLiteral("/usr/bin/python3"));
    p.setArguments(QStringList{QStringLiteral("-c"), script} + args);
    p.start();
    if (exitCode)
        *exitCode = -1;
    if (!p.waitForStarted(5000))
        return QByteArray();
    p.write(input);
    // Lets a script that reads to the end of its input finish.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return QByteArray();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}
