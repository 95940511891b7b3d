#include "mainwindow/autostart.h"

namespace AutoStart {

Step next(int count, bool previewing, bool held)
{
    Step step;
    if (!previewing || !held)
        return step;
    step.count = count + 1;
    // A start uses the held ticks up, whether or not the recording begins.
    if (step.count > kHeldTicks) {
        step.start = true;
        step.count = 0;
    }
    return step;
}

QString countdownText(long long elapsedSeconds)
{
    if (elapsedSeconds <= 0)
        return QStringLiteral("3");
    if (elapsedSeconds == 1)
        return QStringLiteral("2");
    if (elapsedSeconds == 2)
        return QStringLiteral("1");
    return QString();
}

} // namespace AutoStart
