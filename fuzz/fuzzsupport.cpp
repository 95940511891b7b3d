/*
 * Gives the fuzz targets one scratch device root per process, input files below it and an abort on
 * a broken invariant; setUp must run before path or writeFile, which rely on its root.
 */
#include "fuzz/fuzzsupport.h"

#include "core/devicepath.h"
#include "core/fdwrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Fuzz {
namespace {

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

QTemporaryDir* g_root = nullptr;

} // namespace

// The first call alone does the work, so its argument settles whether a QCoreApplication exists.
void setUp(bool application)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qInstallMessageHandler(dropMessages);
    g_root = new QTemporaryDir;
    if (!g_root->isValid())
        fail("no temporary folder");
    qputenv("PELORIN_ROOT", QFile::encodeName(g_root->path()));
    QDir().mkpath(DevicePath::appDir() + QStringLiteral("/CAMCFG"));
    QDir().mkpath(DevicePath::path(QStringLiteral("/tmp")));
    // Deleting the QTemporaryDir removes the folder; abort() skips atexit handlers, so after
    // fail() it stays on disk.
    std::atexit([] { delete g_root; });
    if (application) {
        // Static because QCoreApplication keeps using argc and argv after this call returns.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

QString path(const QString& devicePath)
{
    return DevicePath::path(devicePath);
}

void writeFile(const QString& devicePath, const QByteArray& bytes)
{
    const QByteArray p = QFile::encodeName(path(devicePath));
    // O_TRUNC clears the previous input: 3 bytes written after 10 leave 3.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot write the input file");
    if (!FdWrite::writeAll(fd, bytes.constData(), size_t(bytes.size())))
        fail("cannot write the input file");
    ::close(fd);
}

void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace Fuzz
