// Durable writes cut at every step. Each write runs in a forked child whose
// file-system calls go through SyscallCut: the child is killed at its k-th
// call, or its k-th write is torn, runs out of space or fails, for every k.
// Afterwards the file holds exactly the old or the new content; a history
// append keeps every acknowledged record and leaves at most one torn tail.
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "core/filereplacer.h"
#include "core/gdata.h"
#include "capture/h264frame.h"
#include "mainwindow/historysearch.h"
#include "tests/support/screeningresult.h"
#include "tests/support/syscallcut.h"
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"
#include "update/firmwareupgrader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using SyscallCut::Fault;
using SyscallCut::Kind;

Q_DECLARE_METATYPE(SyscallCut::Fault)

namespace {

enum class Write {
    Settings,
    Calibration,
    HistoryAppend,
    HistoryRewrite,
    CameraRetry,
    CameraRetryFirst,
    GuardScript,
    DownloadedProgram
};

const QByteArray kOldLine = "225|1|50|5|5|1920*1080|localhost:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|old@example.org";
const QByteArray kNewLine =
    "300|2|60|4|5|1920*1080|localhost:15000|8|5|30|1|1|Chinese|bt|AA:BB:CC:DD:EE:FF||1|-2|15|1|new@example.org";
const QByteArray kRecordA = "Ann,Female,2017-07-07|2022-07-07 09:09,-1.00,+0.50,10,-0.25,-0.00,5,58,Pass\n";
const QByteArray kRecordB = "Tom,Male,2018-01-02|2023-01-02 08:00,-1.00,+0.50,10,-0.25,-0.00,5,60,Refer\n";
const QByteArray kRecordC = "Max,Male,2016-03-04|2023-05-06 07:08,+0.25,-0.00,5,+0.50,-0.25,5,63,Pass\n";
// The record an append writes; '#' stands for a digit of the test time.
const QByteArray kLily = "Lily,Female,2019-05-04|####-##-## ##:##,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n";
const QByteArray kZoe = "Zoe,Male,2020-02-29|####-##-## ##:##,+1.25,-0.75,175,+0.00,-0.00,5,61,\n";

void screening(GData& d, bool lily)
{
    if (lily)
        fillScreeningResult(d, {QStringLiteral("Lily"), false, QDate(2019, 5, 4), QStringLiteral("-0.50"),
                                QStringLiteral("+0.25"), QStringLiteral("90"), QStringLiteral("-0.75"),
                                QStringLiteral("-0.00"), QStringLiteral("5"), QStringLiteral("62"),
                                QStringLiteral("Pass")});
    else
        fillScreeningResult(d, {QStringLiteral("Zoe"), true, QDate(2020, 2, 29), QStringLiteral("+1.25"),
                                QStringLiteral("-0.75"), QStringLiteral("175"), QStringLiteral("+0.00"),
                                QStringLiteral("-0.00"), QStringLiteral("5"), QStringLiteral("61"), QString()});
}

// One durable write: where, what was there (null: no file), what it writes,
// and the write itself (true when it reports success).
struct Case
{
    QString file;
    QByteArray old;
    QByteArray fresh;
    bool append = false;
    std::function<bool()> run;
};

Case caseFor(Write w)
{
    Case c;
    switch (w) {
    case Write::Settings:
        c.file = QStringLiteral("/root/CAMCFG/config.txt");
        c.old = kOldLine;
        c.fresh = kNewLine;
        c.run = [] {
            CamCfg cfg;
            cfg.m_strAppDir = DevicePath::appDir();
            cfg.m_strCurrentCFG = QString::fromUtf8(kNewLine);
            return cfg.saveCFG2File() == QLatin1String("1");
        };
        break;
    case Write::Calibration:
        c.file = QStringLiteral("/root/CAMCFG/sensor_calibration.txt");
        c.old = "5,3\n";
        c.fresh = "-12,3\n";
        c.run = [] {
            GData hub;
            sensor_calibrate_data_t d;
            d.distance = -12;
            d.pitch = 3;
            return hub.setSensorCalibrationData(d);
        };
        break;
    case Write::HistoryAppend:
        c.file = QStringLiteral("/root/CAMCFG/result.txt");
        c.old = kRecordA + kRecordB;
        c.fresh = kLily;
        c.append = true;
        c.run = [] {
            GData hub;
            screening(hub, true);
            return hub.saveTestResult();
        };
        break;
    case Write::HistoryRewrite:
        c.file = QStringLiteral("/root/CAMCFG/result.txt");
        c.old = kRecordA + kRecordB + kRecordC;
        c.fresh = kRecordA + kRecordC;
        c.run = [] {
            GData hub;
            QString kept = QString::fromUtf8(kRecordA + kRecordC);
            return hub.saveDeleteResult(kept);
        };
        break;
    case Write::CameraRetry:
    case Write::CameraRetryFirst:
        c.file = QStringLiteral("/tmp/camera.txt");
        c.old = w == Write::CameraRetry ? QByteArray("2") : QByteArray();
        c.fresh = "1";
        c.run = [] {
            GData hub;
            return hub.setCameraRetryCount(1) != 0;
        };
        break;
    case Write::GuardScript: {
        c.file = QStringLiteral("/root/app_guard.sh");
        c.old = "#!/bin/sh\n# an older guard\n";
        QFile source(QStringLiteral(":/files/app_guard.sh"));
        if (source.open(QIODevice::ReadOnly))
            c.fresh = source.readAll();
        c.run = [] {
            return FileReplacer::replaceIfDifferent(QStringLiteral(":/files/app_guard.sh"),
                                                    DevicePath::path(QStringLiteral("/root/app_guard.sh")), true);
        };
        break;
    }
    case Write::DownloadedProgram:
        // The older update path: saved, checked, then renamed into place.
        c.file = QStringLiteral("/root/pelorin.new");
        c.fresh = QByteArray(3000, 'p') + "\x7f" "ELF";
        c.run = [program = c.fresh] {
            GData hub;
            hub.m_strNewVerMD5 =
                QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Md5).toHex().toUpper());
            QByteArray data = program;
            return hub.versionSave(data) && hub.versionMD5Check() && hub.versionCopy() == 1;
        };
        break;
    }
    return c;
}

// A device root holding only the folders written here (the stand-in tools
// of a full test root are not needed, and copying them would cost most of
// the time).
class CutRoot
{
public:
    CutRoot()
        : m_old(qgetenv("PELORIN_ROOT"))
    {
        qputenv("PELORIN_ROOT", QFile::encodeName(m_dir.path()));
        QDir().mkpath(path(QStringLiteral("/root/CAMCFG")));
        QDir().mkpath(path(QStringLiteral("/tmp")));
    }
    ~CutRoot()
    {
        if (m_old.isNull())
            qunsetenv("PELORIN_ROOT");
        else
            qputenv("PELORIN_ROOT", m_old);
    }
    QString path(const QString& devicePath) const { return m_dir.path() + devicePath; }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

enum class End { Reported, Failed, Killed, Other };

// Runs the write in a child armed with the fault at k.
End runCut(const QString& folder, const std::function<bool()>& write, Fault fault, int k)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);  // a child that hangs ends as a failure, not as a stuck test
        qInstallMessageHandler(dropMessages);
        SyscallCut::arm(QFile::encodeName(folder).constData(), fault, k);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return End::Other;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return End::Killed;
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? End::Reported : (WEXITSTATUS(status) == 1 ? End::Failed : End::Other);
    return End::Other;
}

QByteArray readFile(const QString& path, bool* exists)
{
    QFile f(path);
    *exists = f.exists();
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Temporary files of the target left in its folder.
QStringList leftovers(const QString& path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// The file as it was before the write.
void restore(const QString& path, const QByteArray& old)
{
    for (const QString& f : leftovers(path))
        QFile::remove(QFileInfo(path).absolutePath() + QLatin1Char('/') + f);
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (old.isNull())
        return;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(old), qint64(old.size()));
}

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Open: return "open()";
    case Kind::Write: return "write()";
    case Kind::Sync: return "sync()";
    case Kind::SyncAll: return "syncfs()";
    case Kind::Truncate: return "truncate()";
    case Kind::Chmod: return "chmod()";
    case Kind::Close: return "close()";
    case Kind::Rename: return "rename()";
    case Kind::Unlink: return "unlink()";
    case Kind::MakeDir: return "mkdir()";
    case Kind::Link: return "link()";
    }
    return "?";
}

// The history screens read every acknowledged record as it was written.
bool recordsReadable(const QByteArray& file, const QList<QByteArray>& records)
{
    const HistorySearch::Persons persons = HistorySearch::keys(file, QString());
    QList<QByteArray> listed;
    for (int row = 0; row < persons.size(); ++row)
        listed << persons.key(row);
    for (const QByteArray& r : records) {
        const QByteArray line = r.trimmed();
        const QByteArray key = line.left(line.indexOf('|'));
        if (!listed.contains(key)
            || HistorySearch::detailValues(file, key) != QList<QByteArray>{line.mid(key.size() + 1)})
            return false;
    }
    return true;
}

bool matchesAt(const QByteArray& text, int from, const QByteArray& pattern, int length)
{
    if (from + length > text.size() || length > pattern.size())
        return false;
    for (int i = 0; i < length; ++i) {
        const char p = pattern.at(i);
        const char c = text.at(from + i);
        if (p == '#' ? (c < '0' || c > '9') : c != p)
            return false;
    }
    return true;
}

// Bytes of the record written at from: 0 when none, its whole length when
// complete, -1 when what is there is no prefix of it.
int recordLength(const QByteArray& text, int from, const QByteArray& pattern)
{
    const int length = text.size() - from;
    if (length > pattern.size() || !matchesAt(text, from, pattern, length))
        return -1;
    return length;
}

} // namespace

class TestCutWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void orderOfSteps_data();
    void orderOfSteps();
    void cutAtEveryStep_data();
    void cutAtEveryStep();
    void syncedBeforeItCounts_data();
    void syncedBeforeItCounts();
};

void TestCutWrites::initTestCase()
{
    qRegisterMetaType<Fault>();
}

void TestCutWrites::orderOfSteps_data()
{
    QTest::addColumn<int>("durableWrite");
    QTest::newRow("settings line") << int(Write::Settings);
    QTest::newRow("calibration file") << int(Write::Calibration);
    QTest::newRow("history append") << int(Write::HistoryAppend);
    QTest::newRow("history rewrite") << int(Write::HistoryRewrite);
    QTest::newRow("camera retry file") << int(Write::CameraRetry);
    QTest::newRow("guard script") << int(Write::GuardScript);
    QTest::newRow("downloaded program") << int(Write::DownloadedProgram);
}

// What survives a power loss depends on the order of the calls: the data is
// synced before the rename makes it the file, and the folder after it (an
// append: the record is synced before success is reported).
void TestCutWrites::orderOfSteps()
{
    QFETCH(int, durableWrite);
    CutRoot root;
    const Case c = caseFor(Write(durableWrite));
    const QString target = root.path(c.file);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    restore(target, c.old);
    QCOMPARE(runCut(QString::fromLocal8Bit(folder), c.run, Fault::None, 0), End::Reported);

    QStringList trace;
    int lastWrite = -1, dataSync = -1, firstRename = -1, lastRename = -1, folderSync = -1;
    QByteArray written;  // the file the data went to, followed through renames
    QByteArray writtenFirst;
    for (int i = 0; i < SyscallCut::stepCount(); ++i) {
        const SyscallCut::Step& s = SyscallCut::step(i);
        const QByteArray path(s.path);
        trace << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(kindName(s.kind)), QString::fromLocal8Bit(path),
                          QString::fromLocal8Bit(s.target));
        if (s.kind == Kind::Write) {
            lastWrite = i;
            written = writtenFirst = path;
        } else if (s.kind == Kind::Sync && s.regular && path == written && i > lastWrite) {
            dataSync = i;
        } else if (s.kind == Kind::Rename && path == written) {
            written = s.target;
            lastRename = i;
            if (firstRename < 0)
                firstRename = i;
        } else if (s.kind == Kind::Sync && !s.regular && path == folder && i > lastRename) {
            folderSync = i;
        }
    }
    const QString steps = trace.join(QLatin1Char('\n'));
    QVERIFY2(lastWrite >= 0, qPrintable(steps));
    QVERIFY2(dataSync > lastWrite, qPrintable(steps));
    QVERIFY2(written == targetName, qPrintable(steps));
    if (c.append)
        return;
    // Never written in place: a new file, synced, renamed over the target,
    // then the folder synced.
    QVERIFY2(writtenFirst != targetName, qPrintable(steps));
    QVERIFY2(firstRename > dataSync, qPrintable(steps));
    QVERIFY2(folderSync > lastRename, qPrintable(steps));
}

void TestCutWrites::cutAtEveryStep_data()
{
    QTest::addColumn<int>("durableWrite");
    QTest::addColumn<Fault>("fault");
    const struct
    {
        const char* name;
        Write write;
    } writes[] = {
        {"settings line", Write::Settings},
        {"calibration file", Write::Calibration},
        {"history append", Write::HistoryAppend},
        {"history rewrite", Write::HistoryRewrite},
        {"camera retry file", Write::CameraRetry},
        {"first camera retry file", Write::CameraRetryFirst},
        {"guard script", Write::GuardScript},
        {"downloaded program", Write::DownloadedProgram},
    };
    const struct
    {
        const char* name;
        Fault fault;
    } faults[] = {
        {"killed", Fault::Kill},
        {"torn write", Fault::Torn},
        {"no space", Fault::NoSpace},
        {"I/O error", Fault::IoError},
    };
    for (const auto& w : writes) {
        for (const auto& f : faults)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(w.name), QLatin1String(f.name))))
                << int(w.write) << f.fault;
    }
}

void TestCutWrites::cutAtEveryStep()
{
    QFETCH(int, durableWrite);
    QFETCH(Fault, fault);
    CutRoot root;
    const Case c = caseFor(Write(durableWrite));
    const QString target = root.path(c.file);
    const QString folder = QFileInfo(target).absolutePath();

    // A run without fault: how many steps there are to cut.
    restore(target, c.old);
    QCOMPARE(runCut(folder, c.run, Fault::None, 0), End::Reported);
    int steps = 0, writes = 0, failable = 0;
    for (int i = 0; i < SyscallCut::stepCount(); ++i) {
        const SyscallCut::Step& s = SyscallCut::step(i);
        ++steps;
        writes += s.kind == Kind::Write;
        failable += s.kind == Kind::Write || (s.kind == Kind::Sync && s.regular);
    }
    const int cuts = fault == Fault::Kill ? steps : (fault == Fault::IoError ? failable : writes);
    QVERIFY(cuts > 0);

    for (int k = 1; k <= cuts; ++k) {
        const QString where = QStringLiteral("cut at %1 of %2").arg(k).arg(cuts);
        restore(target, c.old);
        const End end = runCut(folder, c.run, fault, k);
        bool exists = false;
        const QByteArray now = readFile(target, &exists);

        if (fault == Fault::NoSpace || fault == Fault::IoError) {
            // The caller hears of it; nothing changed, nothing left behind.
            QVERIFY2(end == End::Failed, qPrintable(where));
            QVERIFY2(exists == !c.old.isNull() && now == c.old, qPrintable(where + ": " + now));
            QVERIFY2(leftovers(target).isEmpty(), qPrintable(where + ": " + leftovers(target).join(' ')));
            continue;
        }
        QVERIFY2(end == End::Killed, qPrintable(where));
        if (!c.append) {
            const bool isOld = c.old.isNull() ? !exists : (exists && now == c.old);
            const bool isNew = exists && now == c.fresh;
            QVERIFY2(isOld || isNew, qPrintable(where + ": " + now));
            continue;
        }

        // Every acknowledged record is still there, followed by nothing, by
        // part of the record (the torn tail) or by all of it.
        QVERIFY2(now.startsWith(c.old), qPrintable(where + ": " + now));
        const int tail = recordLength(now, c.old.size(), c.fresh);
        QVERIFY2(tail >= 0, qPrintable(where + ": " + now));
        QVERIFY2(recordsReadable(now, {kRecordA, kRecordB}), qPrintable(where + ": " + now));

        // The next screening is appended as a line of its own, whatever the
        // cut left behind.
        QCOMPARE(runCut(folder, [] { GData hub; screening(hub, false); return hub.saveTestResult(); }, Fault::None, 0),
                 End::Reported);
        const QByteArray after = readFile(target, &exists);
        QVERIFY2(after.startsWith(now), qPrintable(where + ": " + after));
        int next = now.size();
        if (tail > 0 && tail < c.fresh.size()) {
            QVERIFY2(after.mid(next, 1) == "\n", qPrintable(where + ": " + after));
            ++next;
        }
        QVERIFY2(recordLength(after, next, kZoe) == kZoe.size(), qPrintable(where + ": " + after));
        QVERIFY2(recordsReadable(after, {kRecordA, kRecordB, after.mid(next)}), qPrintable(where + ": " + after));
    }
}

namespace {

const int kFrames = 3;

// A pass's writer: the file opened, kFrames frames written, closed.
bool writeVideo()
{
    GData hub;
    if (!hub.AVIFileOpen())
        return false;
    for (int i = 0; i < kFrames; ++i) {
        auto* frame = static_cast<H264Frame*>(std::malloc(sizeof(H264Frame)));
        frame->keyFlag = i == 0;
        frame->size = 4000;
        frame->data = static_cast<unsigned char*>(std::calloc(1, size_t(frame->size)));
        hub.m_pH264Frame = frame;
        hub.AVIFileWrite();
    }
    return hub.AVIFileClose() == 0;
}

// A whole upgrade from the stand-in update server, to the staged marker.
bool upgrade()
{
    FirmwareUpgrader::setExitHook([] {});
    FirmwareUpgrader up;
    QSignalSpy checked(&up, &FirmwareUpgrader::updateCheckCompleted);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    up.checkForUpdate(QStringLiteral("v2.7.5"));
    if (!checked.wait(15000) || !checked.at(0).at(0).toBool())
        return false;
    up.startUpgrade();
    return (done.count() == 1 || done.wait(20000)) && done.at(0).at(0).toBool();
}

QString traceOf()
{
    QStringList trace;
    for (int i = 0; i < SyscallCut::stepCount(); ++i) {
        const SyscallCut::Step& s = SyscallCut::step(i);
        trace << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(kindName(s.kind)), QString::fromLocal8Bit(s.path),
                          QString::fromLocal8Bit(s.target));
    }
    return trace.join(QLatin1Char('\n'));
}

bool isBelow(const QByteArray& path, const QByteArray& folder)
{
    return path == folder || path.startsWith(folder + '/');
}

} // namespace

void TestCutWrites::syncedBeforeItCounts_data()
{
    QTest::addColumn<QString>("data");
    QTest::newRow("video: every frame synced as it is written") << "video";
    QTest::newRow("downloaded package: synced before it is renamed into place") << "package";
    QTest::newRow("update tree and its folder: synced before the staged marker") << "staged";
}

// Writes whose data must be on the storage before something counts on it.
void TestCutWrites::syncedBeforeItCounts()
{
    QFETCH(QString, data);
    if (data == QLatin1String("video")) {
        CutRoot root;
        const QByteArray video = QFile::encodeName(root.path(QStringLiteral("/tmp/pupil_video.avi")));
        QCOMPARE(runCut(root.path(QStringLiteral("/tmp")), writeVideo, Fault::None, 0), End::Reported);
        // Syncs of the file that follow a write, until it is closed.
        int synced = 0;
        bool unsynced = false;
        for (int i = 0; i < SyscallCut::stepCount(); ++i) {
            const SyscallCut::Step& s = SyscallCut::step(i);
            if (QByteArray(s.path) != video)
                continue;
            if (s.kind == Kind::Close)
                break;
            if (s.kind == Kind::Write)
                unsynced = true;
            if (s.kind == Kind::Sync && unsynced) {
                ++synced;
                unsynced = false;
            }
        }
        QVERIFY2(synced >= kFrames, qPrintable(traceOf()));
        return;
    }

    TestRoot root;
    UpdateServer server;
    QVERIFY(server.build(QStringLiteral("2.8.0")));
    QVERIFY(server.start());
    server.trust();
    QCOMPARE(runCut(root.root(), upgrade, Fault::None, 0), End::Reported);
    const QString trace = traceOf();
    const int steps = SyscallCut::stepCount();

    if (data == QLatin1String("package")) {
        // The last file written in the download folder is synced after its
        // last write and before it is renamed.
        const QByteArray packages = QFile::encodeName(root.path(QStringLiteral("/dev/tmp/packages")));
        QByteArray part;
        int lastWrite = -1, sync = -1, rename = -1;
        for (int i = 0; i < steps; ++i) {
            const SyscallCut::Step& s = SyscallCut::step(i);
            const QByteArray path(s.path);
            if (s.kind == Kind::Write && isBelow(path, packages)) {
                part = path;
                lastWrite = i;
                sync = rename = -1;
            } else if (s.kind == Kind::Sync && s.regular && path == part && sync < 0) {
                sync = i;
            } else if (s.kind == Kind::Rename && path == part && rename < 0) {
                rename = i;
            }
        }
        QVERIFY2(lastWrite >= 0 && rename > lastWrite, qPrintable(trace));
        QVERIFY2(sync > lastWrite && sync < rename, qPrintable(trace));
        return;
    }

    // Before the marker is written: the file system synced, or every file
    // and folder of the tree and the marker's folder.
    const QString markerPath = root.path(QStringLiteral("/root/update/staged"));
    const QByteArray marker = QFile::encodeName(markerPath);
    const QByteArray updateFolder = QFile::encodeName(QFileInfo(markerPath).absolutePath());
    const QString tree = root.path(QStringLiteral("/root/update/tree"));
    QSet<QByteArray> needed{updateFolder, QFile::encodeName(tree)};
    for (QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString entry = it.next();
        if (!it.fileInfo().isSymLink())
            needed.insert(QFile::encodeName(entry));
    }
    QVERIFY2(needed.size() > 3, qPrintable(trace));
    int markerAt = -1;
    bool wholeSync = false;
    for (int i = 0; i < steps && markerAt < 0; ++i) {
        const SyscallCut::Step& s = SyscallCut::step(i);
        const QByteArray path(s.path);
        // A stale marker is removed first; what counts is its writing.
        if ((s.kind != Kind::Unlink && path.startsWith(marker)) || QByteArray(s.target).startsWith(marker))
            markerAt = i;
        else if (s.kind == Kind::SyncAll)
            wholeSync = true;
        else if (s.kind == Kind::Sync)
            needed.remove(path);
    }
    QVERIFY2(markerAt >= 0, qPrintable(trace));
    if (!wholeSync)
        QVERIFY2(needed.isEmpty(), qPrintable(QStringList(needed.begin(), needed.end()).join(' ') + "\n" + trace));
}

QTEST_GUILESS_MAIN(TestCutWrites)
#include "tst_cutwrites.moc"
