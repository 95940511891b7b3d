#include "core/deviceroot.h"

#include "core/devicepath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A laid program carries the time of its template: equal size and time mean
// the same program, without reading either (the mail sender alone is large).
bool sameProgram(const struct stat& src, const QString& dst)
{
    struct stat st;
    return ::stat(QFile::encodeName(dst).constData(), &st) == 0 && st.st_size == src.st_size
           && st.st_mtim.tv_sec == src.st_mtim.tv_sec && st.st_mtim.tv_nsec == src.st_mtim.tv_nsec;
}

// A plain copy under a temporary name, renamed into place: a torn copy never
// stands under the real name, and nothing is synced (the template is laid
// again whenever it changes; every test lays it into a root of its own). A
// program takes the times of its template (times).
bool layFile(const QString& src, const QString& dst, QFileDevice::Permissions permissions,
             const struct stat* times)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString part = dst + QLatin1String(".laying");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = true;
    char buffer[65536];
    qint64 n = 0;
    while (ok && (n = in.read(buffer, sizeof buffer)) > 0)
        ok = out.write(buffer, n) == n;
    ok = ok && n == 0 && out.setPermissions(permissions);
    out.close();
    const QByteArray partName = QFile::encodeName(part);
    if (ok && times) {
        const timespec t[2] = {times->st_atim, times->st_mtim};
        ok = ::utimensat(AT_FDCWD, partName.constData(), t, 0) == 0;
    }
    ok = ok && out.error() == QFileDevice::NoError
        && ::rename(partName.constData(), QFile::encodeName(dst).constData()) == 0;
    if (!ok)
        QFile::remove(part);
    return ok;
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
        struct stat srcStat;
        if (::stat(QFile::encodeName(src).constData(), &srcStat) != 0)
            continue;
        if (QFileInfo::exists(dst) && (!program || sameProgram(srcStat, dst)))
            continue;
        layFile(src, dst, info.permissions(), program ? &srcStat : nullptr);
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
