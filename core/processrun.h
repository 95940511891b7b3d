#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Blocking start of one program without a shell. The program name is looked
// up through DevicePath::program; machine-changing programs are handed to the
// system-control layer instead of being started. Standard output is read in
// bounded pieces while the program runs: the first maxOutput bytes are kept,
// the rest is read and dropped. Standard error is not read.
namespace ProcessRun {

constexpr qint64 kDefaultMaxOutput = 4 << 20;

struct Result
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    int error = -1;        // QProcess::ProcessError when not started
    QByteArray output;     // standard output, at most maxOutput bytes
};

Result run(const QString& program, const QStringList& arguments, int timeoutMs,
           qint64 maxOutput = kDefaultMaxOutput);

} // namespace ProcessRun
