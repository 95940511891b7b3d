#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>

class QMutex;

// The older update path (the hub's version* operations): the version list,
// the descriptors and the program file over HTTPS, and the program's steps
// in the application folder.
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

// The server folder of a region code: "india", "china", otherwise "us".
QString regionSegment(int region);

// "https://" + update host + "/v2_q52/" + region segment + "/" + name.
QString serverUrl(int region, const QString& name);

// A GET of an https address within seconds; a body larger than maxBytes
// fails the request as soon as it is seen. body is set only on success.
bool httpGet(const QString& url, int seconds, QByteArray& body, qint64 maxBytes);

// The whole version list of the region, also what follows a NUL.
bool fetchList(int region, QString* list);

// Clock of the background check (seconds); tests put their own in. An empty
// function restores time(nullptr). resetThrottle forgets the last attempt.
void setClock(std::function<qint64()> clock);
void resetThrottle();
// One background attempt at most every 5 seconds: true when this is one.
bool takeTurn();

// Time-out of each request of the older path, 60 s unless a test sets
// another; values below 1 restore 60 s.
void setRequestSeconds(int seconds);
int requestSeconds();

// The program file steps in the application folder: "pelorin.tmp" written
// whole, its MD5 (upper-case hex) matched exactly, then put in place as
// "pelorin.new".
bool saveProgram(const QByteArray& data);
bool programMatches(const QString& md5);
bool promoteProgram();
void removeNewProgram();
// Removes the settings file of the application folder.
void removeConfig();

// The descriptor to download (file, size, MD5) in fields lent by their owner,
// who writes them from more than one thread: read and written only under
// lock. pinned: the switch dialog chose one, which the background check then
// no longer replaces.
class DescriptorStore
{
public:
    DescriptorStore(int region, QMutex& lock, QString& file, int& size, QString& md5, std::atomic<bool>& pinned);

    // The chosen descriptor file: -1 when it cannot be had, else 1 and pinned.
    int checkChosen(const QString& file);
    // "version.txt": -1 when it cannot be had, 0 when it names the running
    // version, else 1 (stored unless pinned).
    int checkRunning(const QString& runningVersion);
    // Downloads, checks and puts in place the stored descriptor's program:
    // 1, or 0 at the first step that fails.
    int download();
    // The saved program against the stored MD5.
    bool programMatchesStored() const;

private:
    bool fetch(const QString& file, Descriptor* out) const;
    void store(const Descriptor& d);

    int m_region;
    QMutex& m_lock;
    QString& m_file;
    int& m_size;
    QString& m_md5;
    std::atomic<bool>& m_pinned;
};

} // namespace VersionFiles
