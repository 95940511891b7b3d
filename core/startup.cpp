/*
 * Prepares the device and the process before the main window is made. Remains of interrupted
 * writes go first, then the global objects are created, the shell scripts are brought up to date,
 * and font and language are set. The order matters: the later steps use g_pCmdUtil and g_pData.
 */
#include "core/startup.h"

#include "core/application.h"
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "core/durablefile.h"
#include "core/filereplacer.h"
#include "core/gdata.h"
#include "network/cmdutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QTextCodec>

// Returns how many files were removed, from the fixed targets and the staged update together.
int removeInterruptedWrites()
{
    int removed = 0;
    const QString app = DevicePath::appDir();
    const QStringList durableTargets = {
        app + QStringLiteral("/CAMCFG/config.txt"),
        app + QStringLiteral("/CAMCFG/result.txt"),
        app + QStringLiteral("/CAMCFG/sensor_calibration.txt"),
        app + QStringLiteral("/CAMCFG/device.ini"),
        app + QStringLiteral("/pelorin.tmp"),
        DevicePath::path(QStringLiteral("/root/app_guard.sh")),
        DevicePath::path(QStringLiteral("/root/start_pelorin.sh")),
        DevicePath::path(QStringLiteral("/usr/local/bin/start_pelorin.sh")),
        DevicePath::path(QStringLiteral("/tmp/camera.txt")),
        DevicePath::path(QStringLiteral("/dev/tmp/staged")),
    };
    for (const QString& target : durableTargets)
        removed += DurableFile::removeLeftovers(target);

    // The start script copies each staged file to "<target>.tmp<its pid>"
    // and renames it over the target.
    const QString staged = DevicePath::path(QStringLiteral("/dev/tmp/extract/ota"));
    const QString targetRoot = DevicePath::root();
    QDirIterator it(staged, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The rest of the path keeps its leading slash: /dev/tmp/extract/ota/usr/bin/x leaves
        // /usr/bin/x, so x.tmp123 beside that target under the root is removed. The staged file
        // itself only supplies the name.
        const QString relative = it.next().mid(staged.size());
        removed += DurableFile::removeSiblings(targetRoot + relative, QStringLiteral("\\.tmp[0-9]+"));
    }
    return removed;
}

void pelorinStartup(Application& app)
{
    // Runs before the script replacement below, which writes two of the targets swept here.
    const int leftovers = removeInterruptedWrites();
    if (leftovers > 0)
        qDebug("removed %d files of interrupted writes", leftovers);
    g_pCmdUtil = new CmdUtil(nullptr);
    g_pData = new GData(nullptr);
    g_pData->Init(&app);

    // A downloaded executable left behind by an interrupted update.
    g_pData->versionDelete();

    const bool guardWritten = FileReplacer::replaceIfDifferent(
        QStringLiteral(":/files/app_guard.sh"), DevicePath::path(QStringLiteral("/root/app_guard.sh")), true);
    FileReplacer::replaceIfDifferent(QStringLiteral(":/files/start_pelorin.sh"),
                                     DevicePath::path(QStringLiteral("/root/start_pelorin.sh")), true);
    // Only a replaced guard script asks for a reboot. The start script is handled before this, so
    // the same reboot finds both up to date.
    if (guardWritten)
        g_pCmdUtil->reboot();

    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(28);
    QApplication::setFont(font);

    // The language comes from the settings held by g_pData. An empty locale leaves the current
    // language in place.
    const QString locale = Application::localeForLanguage(g_pData->m_pCamCfg->m_strLanguage);
    if (!locale.isEmpty())
        app.switchLanguage(locale);
}
