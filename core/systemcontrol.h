#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whatever changes the machine itself: reboot, power-off, unloading kernel
// modules and setting the clock. The device build does it; the desktop build
// only records it (a line in $PELORIN_ROOT/standin/actions.log and a debug
// line), so no test or desktop run can take the machine down.
class ISystemControl
{
public:
    virtual ~ISystemControl() = default;

    virtual QString reboot() = 0;
    virtual QString poweroff() = 0;
    virtual QString unloadModule(const QString& module) = 0;
    // Sets the system clock to a Unix time in seconds.
    virtual bool setClock(qint64 unixSeconds) = 0;
    // True when program is one that changes the machine; it was then recorded
    // (desktop) and must not be started by the caller.
    virtual bool intercept(const QString& program, const QStringList& arguments) = 0;
    // Environment of a script that comes with a package: the system's own on
    // the device; on the desktop its PATH finds the recording stand-ins of the
    // machine-changing programs (reboot, poweroff, halt, rmmod, date, hwclock
    // and the like) first.
    virtual QProcessEnvironment scriptEnvironment() = 0;
};

ISystemControl* systemControl();

// Path of the desktop build's record of machine-changing actions.
QString systemActionsLogPath();
