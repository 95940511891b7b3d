#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Set-up shared by the fuzz targets.
namespace Fuzz {

// Once per process: a temporary device root (PELORIN_ROOT) with its
// application folder, messages dropped, and a QCoreApplication when asked for.
void setUp(bool application = false);

// Root + device path.
QString path(const QString& devicePath);

// Replaces a file below the root with bytes (no sync: the root is scratch).
void writeFile(const QString& devicePath, const QByteArray& bytes);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// An invariant of the reader does not hold: report it as a crash.
[[noreturn]] void fail(const char* what);

} // namespace Fuzz
