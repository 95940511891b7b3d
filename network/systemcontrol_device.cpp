// Device build: the real programs and the real clock.
#include "core/systemcontrol.h"

#include "core/devicepath.h"
#include "core/processrun.h"
#include "network/clockset.h"

namespace {

class DeviceSystemControl : public ISystemControl
{
public:
    QString reboot() override { return runIt(QStringLiteral("reboot"), {}); }
    QString poweroff() override { return runIt(QStringLiteral("poweroff"), {}); }
    QString unloadModule(const QString& module) override { return runIt(QStringLiteral("rmmod"), {module}); }
    bool setClock(qint64 unixSeconds) override { return setSystemClock64(unixSeconds); }
    // False lets ProcessRun::run go on and start the program. runIt passes through that same
    // check, so true would keep reboot and poweroff from ever starting.
    bool intercept(const QString&, const QStringList&) override { return false; }
    QProcessEnvironment scriptEnvironment() override { return QProcessEnvironment::systemEnvironment(); }

private:
    static QString runIt(const QString& program, const QStringList& args)
    {
        // A failed start and a timeout both come back as an empty string, like a program that
        // prints nothing.
        return QString::fromUtf8(ProcessRun::run(program, args, 10000).output);
    }
};

} // namespace

ISystemControl* systemControl()
{
    // Built on the first call and shared; callers must not delete it.
    static DeviceSystemControl instance;
    return &instance;
}

QString systemActionsLogPath()
{
    return QString();
}
