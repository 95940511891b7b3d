#pragma once

#include <QString>

// Reads the member list of an uncompressed tar archive (ustar, GNU long names,
// pax headers) without unpacking it, and decides whether it is safe to unpack
// into an empty folder.
namespace TarMembers {

// False with a reason when a member is absolute, holds "..", is reached
// through a link, is a link leading out of the folder, is a device or fifo, or
// when "upgrade.sh" at the top is anything but a regular file.
bool inspect(const QString& archivePath, QString* reason = nullptr);

} // namespace TarMembers
