#include "network/dhcprun.h"

#include "core/processrun.h"
#include "network/cmdutil.h"
#include "network/wpacommands.h"

#include <QDebug>

namespace DhcpRun {

bool lease(const QStringList& arguments)
{
    const QString program = WpaCommands::dhcpProgram();
    const ProcessRun::Result r = ProcessRun::run(program, arguments, CmdUtil::timeoutFor(program));
    const bool ok = r.started && !r.timedOut && r.exitCode == 0;
    if (!ok)
        qDebug("udhcpc got no lease (started %d, timed out %d, exit %d)", r.started, r.timedOut, r.exitCode);
    return ok;
}

} // namespace DhcpRun
