#include "core/durablefile.h"
#include "core/fdwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile {

namespace {

// The mask as the kernel reports it; without that, set and put back at once,
// while only one thread runs (before main).
mode_t readUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        // The value is octal: a line with 0022 yields 18, the bits of mode 022.
        while (!found && std::fgets(line, sizeof(line), status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const mode_t g_umask = readUmask();

} // namespace

unsigned processUmask()
{
    return unsigned(g_umask);
}

// The wildcard narrows the listing and the pattern then decides: for "device.ini",
// "device.ini.a1B2c3" goes and "device.ini.old" stays. The temporary file of a write still under
// way matches too, so this must not run beside one.
int removeLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    // mkostemp's six letters and digits after the name and a dot.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(target.fileName())
                                     + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = dir.entryList({target.fileName() + QStringLiteral(".*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (pattern.match(name).hasMatch() && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

static mode_t toMode(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

// A rename is an entry in the folder, so syncing the file alone would not make it last.
bool syncFolderOf(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

// Mode of the new file: the one asked for, else the old file's, else the
// usual one for a new file.
static mode_t modeFor(const QByteArray& target, QFileDevice::Permissions perms)
{
    if (perms)
        return toMode(perms);
    // lstat looks at a link itself, so a symbolic link counts as no regular file and its target's
    // mode is not taken over.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    // fchmod ignores the mask, so it is applied by hand: 0666 with mask 022 gives 0644.
    return 0666 & ~g_umask;
}

static bool writeAll(int fd, const QByteArray& data)
{
    return FdWrite::writeAll(fd, data.constData(), size_t(data.size()));
}

bool write(const QString& path, const QByteArray& data, QFileDevice::Permissions perms)
{
    // The temporary file is renamed over the target itself: a symbolic link
    // in its place is replaced, never written through.
    const QByteArray target = QFile::encodeName(path);
    // Same folder means same file system, without which the rename could not swap the files in one
    // step.
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data) && ::fchmod(fd, modeFor(target, perms)) == 0;
    if (ok) {
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        ok = rc == 0;
    }
    // close stands first so that the descriptor is released even after an earlier failure; its own
    // error counts as well.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    // The new content is already in place here; false now means only that the folder could not be
    // synced.
    return syncFolderOf(path);
}

// The content of tempPath is not synced here, so the caller must have done that. Both paths must
// lie on one file system.
bool replace(const QString& tempPath, const QString& target)
{
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    return syncFolderOf(target);
}

} // namespace DurableFile
