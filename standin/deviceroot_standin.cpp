#include "core/deviceroot.h"

#include "core/devicepath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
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
        if (QFileInfo::exists(dst)) {
            if (!program || sameProgram(srcStat, dst))
                continue;
            QFile::remove(dst);
        }
        QFile::copy(src, dst);
        QFile::setPermissions(dst, info.permissions());
        if (program) {
            const timespec times[2] = {srcStat.st_atim, srcStat.st_mtim};
            ::utimensat(AT_FDCWD, QFile::encodeName(dst).constData(), times, 0);
        }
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
