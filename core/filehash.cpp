/*
 * Feeds a file block by block into an MD5 hash, so the file's size does not set the memory used.
 */
#include "core/filehash.h"

#include <QCryptographicHash>
#include <QFile>

namespace FileHash {

QString md5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    char block[8192];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        // Gives up here, or the hash of a partly read file would pass for the whole.
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.addData(block, int(n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace FileHash
