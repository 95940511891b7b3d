#pragma once

#include <QString>

namespace FileHash {

// MD5 of the file's content as lower-case hex, read in fixed-size blocks.
// Empty when the file cannot be opened or a read fails.
QString md5Hex(const QString& path);

} // namespace FileHash
