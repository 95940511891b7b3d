#include "core/startup.h"

#include "core/application.h"
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "core/filereplacer.h"
#include "core/gdata.h"
#include "network/cmdutil.h"

#include <QFile>
#include <QFont>
#include <QTextCodec>

void pelorinStartup(Application& app)
{
    g_pCmdUtil = new CmdUtil(nullptr);
    g_pData = new GData(nullptr);
    g_pData->Init(&app);

    // A downloaded executable left behind by an interrupted update.
    g_pData->versionDelete();

    const bool guardWritten = FileReplacer::replaceIfDifferent(
        QStringLiteral(":/files/app_guard.sh"), DevicePath::path(QStringLiteral("/root/app_guard.sh")), true);
    FileReplacer::replaceIfDifferent(QStringLiteral(":/files/start_pelorin.sh"),
                                     DevicePath::path(QStringLiteral("/root/start_pelorin.sh")), true);
    if (guardWritten)
        g_pCmdUtil->reboot();

    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(28);
    QApplication::setFont(font);

    const QString locale = Application::localeForLanguage(g_pData->m_pCamCfg->m_strLanguage);
    if (!locale.isEmpty())
        app.switchLanguage(locale);
}
