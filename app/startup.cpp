/*
 * Sweeps away the temporary files of unfinished writes, then builds the two global objects the
 * rest of the start depends on. The order matters: g_pCmdUtil must exist before a changed guard
 * script can ask for a reboot, and g_pData must be initialised before the language is read from
 * its configuration. Font and language come last and act on the Application that the caller has
 * already constructed.
 */
#include "app/startup.h"

#include "core/application.h"
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "core/durablefile.h"
#include "core/filereplacer.h"
#include "core/gdata.h"
#include "network/cmdutil.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QTextCodec>

int removeInterruptedWrites()
{
    const QString app = DevicePath::appDir();
    const QStringList durableTargets = {
        app + QStringLiteral("/CAMCFG/config.txt"),
        app + QStringLiteral("/CAMCFG/result.txt"),
        app + QStringLiteral("/CAMCFG/sensor_calibration.txt"),
        app + QStringLiteral("/CAMCFG/device.ini"),
        app + QStringLiteral("/pelorin.tmp"),
        app + QStringLiteral("/update/staged"),
        DevicePath::path(QStringLiteral("/root/app_guard.sh")),
        DevicePath::path(QStringLiteral("/root/start_pelorin.sh")),
        DevicePath::path(QStringLiteral("/usr/local/bin/start_pelorin.sh")),
        DevicePath::path(QStringLiteral("/tmp/camera.txt")),
    };
    int removed = 0;
    for (const QString& target : durableTargets)
        removed += DurableFile::removeLeftovers(target);
    return removed;
}

void pelorinStartup(Application& app)
{
    // Comes before the steps below that write files, so a temporary file found here belongs to an
    // earlier run and not to a write in progress.
    const int leftovers = removeInterruptedWrites();
    if (leftovers > 0)
        qDebug("removed %d files of interrupted writes", leftovers);
    g_pCmdUtil = new CmdUtil(nullptr);
    g_pData = new GData(nullptr);
    g_pData->Init(&app);

    // A downloaded executable left behind by an interrupted update.
    g_pData->versionDelete();

    // Only a replaced guard script leads to a reboot; the result for the start script is ignored.
    // The request waits until both scripts have been handled.
    const bool guardWritten = FileReplacer::replaceIfDifferent(
        QStringLiteral(":/files/app_guard.sh"), DevicePath::path(QStringLiteral("/root/app_guard.sh")), true);
    FileReplacer::replaceIfDifferent(QStringLiteral(":/files/start_pelorin.sh"),
                                     DevicePath::path(QStringLiteral("/root/start_pelorin.sh")), true);
    if (guardWritten)
        g_pCmdUtil->reboot();

    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(28);
    QApplication::setFont(font);

    // An empty locale means there is nothing to switch to, and the application keeps the language
    // it has.
    const QString locale = Application::localeForLanguage(g_pData->m_pCamCfg->m_strLanguage);
    if (!locale.isEmpty())
        app.switchLanguage(locale);
}
