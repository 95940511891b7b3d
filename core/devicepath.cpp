/*
 * Maps device paths and program names to where they are in this run. The environment is read again
 * at each call, so nothing here is cached.
 */
#include "core/devicepath.h"

#include "core/deviceroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace DevicePath {

QString root()
{
    QString r = qEnvironmentVariable("PELORIN_ROOT");
    // "/tmp/dev//" becomes "/tmp/dev", which keeps joined paths free of double slashes; a lone "/"
    // is kept.
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

QString path(const QString& devicePath)
{
    const QString r = root();
    if (r.isEmpty())
        return devicePath;
    if (devicePath.startsWith(QLatin1Char('/')))
        return r + devicePath;
    return r + QLatin1Char('/') + devicePath;
}

QString appDir()
{
    if (!root().isEmpty())
        return path(QStringLiteral("/root"));
    // Qt can tell the executable's folder only once an application object exists.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QStringLiteral("/root");
}

QString toolsDir()
{
    return path(QStringLiteral("/standin/bin"));
}

QString program(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    return DeviceRoot::programPath(name);
}

} // namespace DevicePath
