#pragma once

#include <QString>
#include <QStringList>

// Script files that drive the simulated sensors, below the device root's
// "/standin" folder. Blank lines and lines starting with "#" are ignored.
// Readings are taken from the front of the file; a taken line is removed
// while later readings follow, so the last one holds.
namespace SensorScript {

// Path of a script: "$PELORIN_ROOT/standin/<name>".
QString path(const QString& name);

// The script's lines, each simplified; exists is false when there is no file.
QStringList lines(const QString& path, bool* exists);

// Rewrites the script without the line at index.
void removeLine(const QString& path, const QStringList& lines, int index);

// Appends one line to "$PELORIN_ROOT/standin/<name>" (a record of calls).
void record(const QString& name, const QString& line);

} // namespace SensorScript
