#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Reads the member list of an uncompressed tar archive (ustar, GNU long names,
// pax headers) without unpacking it, and decides whether it is safe to unpack
// into an empty folder. An archive that GNU tar and busybox tar could read
// differently is refused, so what is inspected is what gets unpacked.
namespace TarMembers {

struct Member
{
    QByteArray name;  // as stored (pax path, GNU long name or prefix/name)
    QByteArray link;  // link target of a hard or symbolic link
    char type = '0';  // '0' file, '1' hard link, '2' symbolic link, '5' folder, '3' '4' '6' devices and fifos
    qint64 size = 0;
};

struct Limits
{
    qint64 memberBytes = 128LL * 1024 * 1024;   // one member's data
    qint64 totalBytes = 256LL * 1024 * 1024;    // all members' data together
};

// Reads the members. False with a reason when the archive is malformed, uses
// a feature refused here (sparse members, global path or size records, other
// member types than files, links, folders, devices and fifos), reads
// differently under GNU tar and busybox tar, or exceeds the limits.
bool read(QIODevice* archive, QList<Member>* members, QString* reason = nullptr, const Limits& limits = Limits());

// read(), then: false with a reason when a member is absolute, holds "..",
// has an empty name or a line break, appears twice, lies below a link or a
// file, is a link leading out of the folder, is a device or fifo, or when
// "upgrade.sh" at the top is anything but a regular file.
bool inspect(QIODevice* archive, QString* reason = nullptr, const Limits& limits = Limits(),
             QList<Member>* members = nullptr);
bool inspect(const QString& archivePath, QString* reason = nullptr, const Limits& limits = Limits(),
             QList<Member>* members = nullptr);
bool inspectData(const QByteArray& archive, QString* reason = nullptr, const Limits& limits = Limits());

// The name split into its pieces without "." and empty pieces; false when it
// is absolute or holds "..".
bool splitName(const QByteArray& name, QList<QByteArray>* parts);

} // namespace TarMembers
