#include "core/deviceroot.h"

#include "core/devicepath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QStringList>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return h.result();
}

void layTemplate(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QFileInfo info(src);
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        const bool program = info.isExecutable();
        if (QFileInfo::exists(dst)) {
            if (!program || digest(src) == digest(dst))
                continue;
            QFile::remove(dst);
        }
        QFile::copy(src, dst);
        QFile::setPermissions(dst, info.permissions());
    }
}

} // namespace

namespace DeviceRoot {

QString programPath(const QString& name)
{
    static const QStringList devicePrograms = {QStringLiteral("wpa_cli"), QStringLiteral("udhcpc"),
                                               QStringLiteral("bluetoothctl"), QStringLiteral("rfcomm")};
    const QFileInfo tool(DevicePath::toolsDir() + QLatin1Char('/') + name);
    if (tool.isFile() && tool.isExecutable())
        return tool.absoluteFilePath();
    if (!devicePrograms.contains(name))
        return name;
    qCritical("stand-in %s missing in %s: not started (the host's own is never run)", qUtf8Printable(name),
              qUtf8Printable(DevicePath::toolsDir()));
    return tool.absoluteFilePath();
}

void prepare()
{
    if (DevicePath::root().isEmpty())
        qputenv("PELORIN_ROOT", QByteArray(PELORIN_DESKTOP_ROOT));
    const QString root = DevicePath::root();
    for (const char* dir : {"/root/CAMCFG", "/tmp", "/dev", "/standin/bin", "/sys", "/proc/self"})
        QDir().mkpath(root + QLatin1String(dir));
    layTemplate(QStringLiteral(PELORIN_STANDIN_ROOT_TEMPLATE), root);
}

} // namespace DeviceRoot
