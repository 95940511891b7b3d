#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// Helpers of the hub's older update path (GData::version* operations).
namespace VersionFiles {

struct Descriptor
{
    QString version;
    QString fileName;
    int size = 0;
    QString md5;
};

// "version;file;size;MD5": exactly four fields; the MD5 is trimmed. False for
// any other field count or a file name that is not a plain relative name.
bool parseDescriptor(const QString& text, Descriptor* out);

// Lines of the version list "versionList.txt" that offer a version, as
// (descriptor file, shown name): exactly two fields split by a tab.
QList<QPair<QString, QString>> offeredVersions(const QString& list);

// Largest program the system switch downloads.
constexpr int kMaxProgramBytes = 128 * 1024 * 1024;

// "https://" + update host + "/v2_q52/" + region segment + "/" + name.
QString serverUrl(int region, const QString& name);

// Clock of the background check (seconds); tests put their own in. An empty
// function restores time(nullptr). resetThrottle forgets the last attempt.
void setClock(std::function<qint64()> clock);
void resetThrottle();

// Time-out of each request of the older path, 60 s unless a test sets
// another; values below 1 restore 60 s.
void setRequestSeconds(int seconds);
int requestSeconds();

} // namespace VersionFiles
