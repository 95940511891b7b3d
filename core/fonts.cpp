/*
 * Takes the font aliases from the resource and hands them to fontconfig, in two steps that can
 * also run apart.
 */
#include "core/fonts.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

QByteArray pelorinFontAliases()
{
    QFile file(QStringLiteral(":/files/fonts.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool pelorinLoadFontAliases(const QByteArray& conf)
{
    // Empty text, as a missing resource gives, ends here before fontconfig is touched.
    if (conf.isEmpty())
        return false;
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return false;
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(conf.constData()), FcTrue)
        == FcTrue;
}

bool pelorinInstallFontAliases()
{
    return pelorinLoadFontAliases(pelorinFontAliases());
}
