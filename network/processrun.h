#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Blocking start of one program without a shell. The program name is looked
// up through DevicePath::program; machine-changing programs are handed to the
// system-control layer instead of being started.
namespace ProcessRun {

struct Result
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    int error = -1;        // QProcess::ProcessError when not started
    QByteArray output;     // standard output, read fully
};

Result run(const QString& program, const QStringList& arguments, int timeoutMs);

} // namespace ProcessRun
