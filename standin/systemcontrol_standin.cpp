// Desktop build: machine-changing actions are recorded, never carried out.
#include "core/systemcontrol.h"

#include "core/devicepath.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

class RecordingSystemControl : public ISystemControl
{
public:
    QString reboot() override { record(QStringLiteral("reboot")); return QString(); }
    QString poweroff() override { record(QStringLiteral("poweroff")); return QString(); }
    QString unloadModule(const QString& module) override
    {
        record(QStringLiteral("rmmod ") + module);
        return QString();
    }
    bool setClock(qint64 unixSeconds) override
    {
        record(QStringLiteral("setclock ") + QString::number(unixSeconds));
        return true;
    }
    // True tells the caller the program was dealt with here and must not be started. Only the file
    // name is compared, so "/sbin/modprobe" with the argument "-r" is recorded as "modprobe -r";
    // other programs return false and leave no record.
    bool intercept(const QString& program, const QStringList& arguments) override
    {
        static const QStringList machineChanging = {
            QStringLiteral("reboot"), QStringLiteral("poweroff"), QStringLiteral("halt"),
            QStringLiteral("shutdown"), QStringLiteral("init"), QStringLiteral("telinit"),
            QStringLiteral("rmmod"), QStringLiteral("insmod"), QStringLiteral("modprobe"),
            QStringLiteral("hwclock"), QStringLiteral("systemctl"),
        };
        const QString name = QFileInfo(program).fileName();
        if (!machineChanging.contains(name))
            return false;
        record((QStringList{name} + arguments).join(QLatin1Char(' ')));
        return true;
    }
    QProcessEnvironment scriptEnvironment() override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString path = env.value(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
        // The tools directory goes in front, so a script that calls a tool by its bare name finds
        // the one there first. Only this copy of the environment changes, not the process's own.
        env.insert(QStringLiteral("PATH"), DevicePath::toolsDir() + QLatin1Char(':') + path);
        return env;
    }

private:
    void record(const QString& line)
    {
        // Held across the whole append, so lines from several threads do not mix. The file is
        // opened anew for each line, and the folder is made first because it may not exist yet.
        QMutexLocker lock(&m_mutex);
        qDebug("[standin] recorded, not run: %s", qUtf8Printable(line));
        const QString path = systemActionsLogPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }
    QMutex m_mutex;
};

} // namespace

ISystemControl* systemControl()
{
    // Built on the first call and shared by later ones; callers get a plain pointer and must not
    // delete it.
    static RecordingSystemControl instance;
    return &instance;
}

QString systemActionsLogPath()
{
    return DevicePath::path(QStringLiteral("/standin/actions.log"));
}
