#include "network/processrun.h"

#include "core/devicepath.h"
#include "network/systemcontrol.h"

#include <QProcess>

namespace ProcessRun {

Result run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Result r;
    if (systemControl()->intercept(program, arguments)) {
        r.started = true;
        r.exitCode = 0;
        return r;
    }
    QProcess proc;
    proc.setProgram(DevicePath::program(program));
    proc.setArguments(arguments);
    proc.start(QIODevice::ReadWrite);
    if (!proc.waitForStarted(5000)) {
        r.error = int(proc.error());
        return r;
    }
    r.started = true;
    proc.closeWriteChannel();
    if (!proc.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        proc.kill();
        proc.waitForFinished(2000);
        return r;
    }
    r.exitCode = proc.exitCode();
    r.output = proc.readAllStandardOutput();
    return r;
}

} // namespace ProcessRun
