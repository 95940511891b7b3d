/*
 * Brings a target file in line with a source, comparing MD5 hashes and rewriting only on a
 * difference. replaceIfDifferent checks the source, creates the target's folder, hashes both files
 * through md5Of, then loads the whole source into memory for DurableFile::write. False covers an
 * identical target as well as a failure, so only the log tells them apart.
 */
#include "core/filereplacer.h"

#include "core/durablefile.h"
#include "core/filehash.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString md5Of(const QString& path)
{
    const QString md5 = FileHash::md5Hex(path);
    if (md5.isEmpty())
        qWarning() << "Cannot open file:" << path;
    return md5;
}

} // namespace

bool FileReplacer::replaceIfDifferent(const QString& source, const QString& target, bool executable)
{
    qDebug() << "Checking file:" << target;
    if (!QFile::exists(source)) {
        qWarning() << "Resource file not found:" << source;
        return false;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qWarning() << "Failed to create directory:" << folder;
        return false;
    }
    if (!QFileInfo::exists(target)) {
        qDebug() << "Target file not found, copying...";
    } else {
        const QString a = md5Of(source);
        const QString b = md5Of(target);
        // Two unreadable files both give an empty hash, so equal hashes alone do not count as
        // identical.
        if (!a.isEmpty() && a == b) {
            qDebug() << "Files identical, skipping replacement";
            return false;
        }
        qDebug() << "Files differ, replacing...";
        // No removal first: the new file is renamed over the old one.
    }

    QFile in(source);
    QByteArray data;
    if (in.open(QIODevice::ReadOnly))
        data = in.readAll();
    const QFileDevice::Permissions perms = executable
        ? (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        : (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A failed open sets error() too, so the empty data it leaves does not replace the target.
    if (in.error() != QFileDevice::NoError || !DurableFile::write(target, data, perms)) {
        qWarning() << "Failed to copy file:" << source << "->" << target;
        return false;
    }
    if (executable)
        qDebug() << "Setting executable permissions for:" << target;
    // A failure here still returns true, as the content has already been written.
    if (QFile::setPermissions(target, perms))
        qDebug() << "File copied successfully:" << target;
    else
        qWarning() << "File copied but failed to set permissions:" << target;
    return true;
}
