/*
 * Reads, shortens and appends to the text files by which the simulated devices are driven and
 * observed. A device takes the list from lines, uses an entry and passes the same list with its
 * index to removeLine.
 */
#include "standin/motion_script.h"

#include "core/devicepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SensorScript {

QString path(const QString& name)
{
    return DevicePath::path(QStringLiteral("/standin/") + name);
}

QStringList lines(const QString& filePath, bool* exists)
{
    QFile file(filePath);
    *exists = file.open(QIODevice::ReadOnly);
    QStringList out;
    if (!*exists)
        return out;
    const QStringList raw = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : raw) {
        const QString s = line.simplified();
        if (!s.isEmpty() && !s.startsWith(QLatin1Char('#')))
            out << s;
    }
    return out;
}

void removeLine(const QString& filePath, const QStringList& lines, int index)
{
    // The file is rebuilt from the list given, not read again, so comments and blank lines that
    // lines() dropped disappear with the first removal.
    QStringList kept = lines;
    kept.removeAt(index);
    // QSaveFile replaces the script only at commit, so a failed write leaves the old one whole.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(kept.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.commit();
}

void record(const QString& name, const QString& line)
{
    const QString p = path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile file(p);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

} // namespace SensorScript
