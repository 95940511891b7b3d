/*
 * Adds the font aliases from the program's Qt resources to fontconfig's current configuration.
 */
#include "core/fonts.h"

#include <QByteArray>
#include <QFile>

#include <fontconfig/fontconfig.h>

bool pelorinInstallFontAliases()
{
    QFile file(QStringLiteral(":/files/fonts.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray conf = file.readAll();
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return false;
    // The parser takes no length; it relies on the zero byte QByteArray keeps after its data.
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(conf.constData()), FcTrue)
        == FcTrue;
}
