/*
 * Runs a program in one loop that drains its output, checks whether it has ended, checks the
 * deadline and then waits. An intercepted command starts no process and reports exit code 0 with
 * empty output.
 */
#include "core/processrun.h"

#include "core/devicepath.h"
#include "core/systemcontrol.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace ProcessRun {

namespace {
constexpr qint64 kPiece = 64 * 1024;
}

Result run(const QString& program, const QStringList& arguments, int timeoutMs, qint64 maxOutput)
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
    proc.setStandardErrorFile(QProcess::nullDevice());
    proc.start(QIODevice::ReadWrite);
    if (!proc.waitForStarted(5000)) {
        r.error = int(proc.error());
        return r;
    }
    r.started = true;
    // A program that reads standard input gets end of file here instead of waiting for input until
    // the deadline.
    proc.closeWriteChannel();

    // Counted from here, so the wait for the start, up to 5 seconds, comes on top of timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    static thread_local char piece[kPiece];
    for (;;) {
        qint64 n;
        while ((n = proc.read(piece, kPiece)) > 0) {
            // With maxOutput 100 and 60 bytes held, a piece of 64 adds 40 and the other 24 are
            // dropped. Reading goes on past the limit, so a full pipe can't block the program.
            if (r.output.size() < maxOutput)
                r.output.append(piece, int(qMin(n, maxOutput - r.output.size())));
        }
        // Tested after the read loop, so the output left at the program's end is already
        // collected.
        if (proc.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            r.timedOut = true;
            r.output.clear();
            proc.kill();
            proc.waitForFinished(2000);
            return r;
        }
        // No more output (its end was reached): only the end of the program
        // is left to wait for, and nothing can pile up meanwhile.
        if (!proc.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            proc.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    // A crashed program gives -1, as its exit code has no meaning.
    r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    return r;
}

} // namespace ProcessRun
