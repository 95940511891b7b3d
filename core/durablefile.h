#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Rewrites that survive a power loss: the data goes to a temporary file beside
// the target, is synced, renamed over the target, and the folder is synced.
namespace DurableFile {

// Writes data to path; perms, when non-zero, are applied to the new file,
// else it keeps the old file's mode. A symbolic link at path is replaced.
// False when any step fails (the old file is then left as it was).
bool write(const QString& path, const QByteArray& data,
           QFileDevice::Permissions perms = QFileDevice::Permissions());

// Renames a finished temporary file over the target and syncs the folder.
bool replace(const QString& tempPath, const QString& target);

// fsync of the folder holding path.
bool syncFolderOf(const QString& path);

// Removes what interrupted writes of path left beside it: its temporary
// files "<path>.XXXXXX". Returns how many were removed.
int removeLeftovers(const QString& path);

// The process's file mode creation mask, read once at start-up.
unsigned processUmask();

} // namespace DurableFile
