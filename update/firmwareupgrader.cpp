/*
 * Finds, downloads, unpacks and runs firmware packages as a state machine driven by signals.
 * checkForUpdate() fetches the version list and picks a target; startUpgrade() needs that target
 * and goes through download, MD5 check, extraction, upgrade.sh and staging, where the end of one
 * step starts the next. The steps share one network reply, one part file with its running hash and
 * one QProcess, and new work is refused unless the state is idle. The result is a synced tree with
 * a marker file beside it, which the start script looks for after the application has exited.
 * cancelOperation() can come at any point, so the handlers test the cancelled flag before they go
 * on.
 */
#include "update/firmwareupgrader.h"

#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/durablefile.h"
#include "core/filehash.h"
#include "core/httpexchange.h"
#include "core/processrun.h"
#include "core/systemcontrol.h"
#include "update/tarmembers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const FirmwareUpgrader::USER_AGENT = "Pelorin-Upgrader/1.0";

namespace {

const char kInsecureBase[] = "Only https update addresses are allowed";
// Ending of the start script's copies beside the files it installs.
const char kInstallSuffix[] = ".pelorin-new";
// Output of tar or the script kept for the error message.
const int kMaxProcessOutput = 16 * 1024;

// The hook lives in a function-local static: it exists from its first use and is shared by all
// upgraders of the process.
std::function<void()>& exitHook()
{
    static std::function<void()> hook;
    return hook;
}

// Shared by the whole process like the exit hook. While it is empty, stageTree() uses syncTree().
std::function<bool(const QString&)>& treeSync()
{
    static std::function<bool(const QString&)> sync;
    return sync;
}

// fsync of one file or folder, opened without following a link.
bool syncEntry(const QString& path, bool folder)
{
    // O_NONBLOCK keeps the open from hanging if the entry has meanwhile become a FIFO without a
    // writer; the fstat() below then turns it down.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    struct stat st;
    // Replaced since it was listed: only files and folders are synced.
    const bool ok = ::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Syncs files and folders, since a file's name is stored in its folder and needs that folder's own
// fsync. Links and special files are passed over by the type test. The first failure ends the walk
// with false, so true means that the whole tree was synced.
bool FirmwareUpgrader::syncTree(const QString& path)
{
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(entry).constData(), &st) != 0)
            return false;
        if ((S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && !syncEntry(entry, S_ISDIR(st.st_mode)))
            return false;
    }
    // The tree's own entry in its folder, before anything there counts on it.
    return syncEntry(path, true) && syncEntry(QFileInfo(path).absolutePath(), true);
}

// An empty function restores syncTree(). The hook is called on the staging thread, not on the GUI
// thread, so it must not touch widgets.
void FirmwareUpgrader::setTreeSync(std::function<bool(const QString&)> sync)
{
    treeSync() = std::move(sync);
}

namespace {

bool isHttpSuccess(int status)
{
    return status >= 200 && status < 300;
}

// A reply that is neither a success nor an error (a redirect, never followed).
QString unexpectedStatus(int status)
{
    return QStringLiteral("Unexpected HTTP status %1").arg(status);
}

} // namespace

// The update host is read from the settings once, here. A later change of the setting reaches a
// new upgrader only, or this one through setBaseUrl().
FirmwareUpgrader::FirmwareUpgrader(QObject* parent)
    : QObject(parent)
    , process(new QProcess(this))
    , baseUrl(QStringLiteral("https://") + DeviceSettings::updateHost() + QStringLiteral("/v2_q52/us/"))
    , tempDirectory(DevicePath::path(QStringLiteral("/dev/tmp")))
    , otaDirectory(DevicePath::path(QStringLiteral("/dev/tmp/ota")))
    , versionFileName(QStringLiteral("versionMulti.txt"))
    , stagingDirectory(DevicePath::appDir() + QStringLiteral("/update"))
    , stallTimer(new QTimer(this))
    , deadlineTimer(new QTimer(this))
{
    stallTimer->setSingleShot(true);
    deadlineTimer->setSingleShot(true);
    connect(stallTimer, &QTimer::timeout, this, &FirmwareUpgrader::onTransferTimeout);
    // Both timers end in onTransferTimeout(); the flag tells it which of the two messages to give.
    connect(deadlineTimer, &QTimer::timeout, this, [this] {
        deadlinePassed = true;
        onTransferTimeout();
    });
    // Queued connections and signal spies can carry these argument types only once they are
    // registered.
    qRegisterMetaType<FirmwareVersion>("FirmwareVersion");
    qRegisterMetaType<FirmwareUpgrader::State>("FirmwareUpgrader::State");
    qRegisterMetaType<FirmwareUpgrader::ErrorCode>("FirmwareUpgrader::ErrorCode");
    // With merged channels the error output of tar and the script also arrives through
    // readyReadStandardOutput, in the order it was written.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &FirmwareUpgrader::onExtractionFinished);
    connect(process, &QProcess::readyReadStandardOutput, this, &FirmwareUpgrader::readProcessOutput);
}

// cancelOperation() comes first: it ends a tar that may still read the package and joins the
// staging thread, which as a joinable std::thread would otherwise terminate the program when
// destroyed. The downloaded package is deleted, while a tree in the completed state stays.
FirmwareUpgrader::~FirmwareUpgrader()
{
    cancelOperation();
    if (!downloadedFilePath.isEmpty())
        QFile::remove(downloadedFilePath);
}

QString FirmwareUpgrader::errorCodeToString(ErrorCode code)
{
    switch (code) {
    case NoError: return QStringLiteral("NoError");
    case NetworkError: return QStringLiteral("NetworkError");
    case ParseError: return QStringLiteral("ParseError");
    case FileError: return QStringLiteral("FileError");
    case ChecksumError: return QStringLiteral("ChecksumError");
    case ProcessError: return QStringLiteral("ProcessError");
    default: return QStringLiteral("UnknownError");
    }
}

// File names are appended directly to the base, so it has to end in a slash. Like the other
// setters for paths and names, this one is ignored while an operation runs.
void FirmwareUpgrader::setBaseUrl(const QString& url)
{
    if (state != StateIdle)
        return;
    baseUrl = url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

void FirmwareUpgrader::setTempDirectory(const QString& path)
{
    if (state == StateIdle)
        tempDirectory = path;
}

void FirmwareUpgrader::setOtaDirectory(const QString& path)
{
    if (state == StateIdle)
        otaDirectory = path;
}

void FirmwareUpgrader::setVersionFileName(const QString& name)
{
    if (state == StateIdle)
        versionFileName = name;
}

void FirmwareUpgrader::setStagingDirectory(const QString& path)
{
    if (state == StateIdle)
        stagingDirectory = path;
}

// A value of zero or less keeps the present limit, so one bound can be changed alone: (0, 4096, 0,
// 0) sets just the package limit.
void FirmwareUpgrader::setSizeLimits(qint64 listBytes, qint64 packageBytes, qint64 memberBytes, qint64 unpackedBytes)
{
    if (listBytes > 0)
        listLimit = listBytes;
    if (packageBytes > 0)
        packageLimit = packageBytes;
    if (memberBytes > 0)
        memberLimit = memberBytes;
    if (unpackedBytes > 0)
        unpackedLimit = unpackedBytes;
}

void FirmwareUpgrader::setTransferTimeout(int ms)
{
    if (ms > 0)
        stallTimeoutMs = ms;
}

void FirmwareUpgrader::setTransferDeadlines(int listMs, int packageMs)
{
    if (listMs > 0)
        listDeadlineMs = listMs;
    if (packageMs > 0)
        packageDeadlineMs = packageMs;
}

void FirmwareUpgrader::setExitHook(std::function<void()> hook)
{
    exitHook() = std::move(hook);
}

QString FirmwareUpgrader::stagedMarkerPath() const
{
    // The marker lies beside the tree and not in it, so it can be withdrawn on its own before the
    // tree is touched.
    return stagingDirectory + QStringLiteral("/staged");
}

QString FirmwareUpgrader::packageDirectory() const
{
    return tempDirectory + QStringLiteral("/packages");
}

// ---- Versions

QStringList FirmwareUpgrader::splitVersionString(const QString& text)
{
    // One leading "v" is dropped, then the text is cut at dots and each piece again at commas or,
    // if it has none, at hyphens. "v1.2-3" gives 1, 2, 3, while "1,2-b" gives 1 and "2-b". Empty
    // pieces vanish, so "1..2" equals "1.2".
    QString rest = text;
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    QStringList pieces;
    for (const QString& piece : rest.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (piece.contains(QLatin1Char(',')))
            pieces += piece.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (piece.contains(QLatin1Char('-')))
            pieces += piece.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        else
            pieces += piece;
    }
    pieces.removeAll(QString());
    return pieces;
}

// Compares piece by piece from the left, and the first difference decides.
bool FirmwareUpgrader::isVersionNewer(const QString& a, const QString& b)
{
    if (a == b)
        return false;
    const QStringList pa = splitVersionString(a);
    const QStringList pb = splitVersionString(b);
    const int n = qMax(pa.size(), pb.size());
    for (int i = 0; i < n; ++i) {
        const bool hasX = i < pa.size();
        const bool hasY = i < pb.size();
        if (hasX && !hasY)
            return false;
        if (!hasX && hasY)
            return true;
        bool okX = false, okY = false;
        const qlonglong x = pa[i].toLongLong(&okX);
        const qlonglong y = pb[i].toLongLong(&okY);
        // Two numbers are compared by value: for "1.10" against "1.9" the second pieces are 10 and
        // 9, so the first is newer, where a text comparison would say the opposite. If either
        // piece is not a number, both are compared as text without regard to case.
        if (okX && okY) {
            if (x != y)
                return x > y;
            continue;
        }
        const int c = QString::compare(pa[i], pb[i], Qt::CaseInsensitive);
        if (c != 0)
            return c > 0;
    }
    // Reached when all pieces match, as for "V1.2" and "1.2": different spellings of one version
    // are not newer than each other.
    return false;
}

// Collects each run of digits and ignores what lies between: "v1.2-beta3" gives 1, 2, 3. A run too
// large for an int is read as 0.
QList<int> FirmwareUpgrader::parseVersionNumber(const QString& text)
{
    QString rest = text;
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    QList<int> numbers;
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    auto it = digits.globalMatch(rest);
    while (it.hasNext())
        numbers << it.next().captured(0).toInt();
    return numbers;
}

// Reads an INI-like text. Lines under [upgradePath] form the ordered path; lines under a section
// whose name starts with a lower-case "v" are records such as "v1.1;fw/v1.1.tar;2048;<md5>". Lines
// before the first header and those in other sections are skipped.
bool FirmwareUpgrader::parseVersionFile(const QString& text)
{
    // Cleared up front, so a list that fails to parse leaves no entries of an earlier one behind.
    versions.clear();
    upgradePathList.clear();
    QString section;
    bool inSection = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        if (section == QLatin1String("upgradePath")) {
            upgradePathList << line;
        } else if (section.startsWith(QLatin1Char('v'))) {
            const QStringList parts = line.split(QLatin1Char(';'));
            // A record with fewer than four fields is skipped without failing the file; fields
            // after the fourth are ignored.
            if (parts.size() < 4)
                continue;
            FirmwareVersion record;
            record.version = parts[0].trimmed();
            record.fileName = parts[1].trimmed();
            bool ok = false;
            record.fileSize = parts[2].trimmed().toLongLong(&ok);
            // An unreadable size does not cost the record. In this class the download is held to
            // packageLimit and the MD5 sum, and fileSize is only handed on with the record.
            if (!ok)
                record.fileSize = 0;
            record.md5 = parts[3].trimmed();
            if (!record.version.isEmpty() && !record.fileName.isEmpty() && !record.md5.isEmpty())
                versions.insert(record.version, record);
        }
    }
    // Only the records count. A file without an upgrade path still parses, and
    // selectTargetVersion() then finds nothing to offer.
    return !versions.isEmpty();
}

// Takes the first suitable entry in path order, not the highest. With current v1.0 and a path of
// v1.1, v1.2 that both have records, v1.1 is chosen, and v1.2 follows in a later check from v1.1.
// The record must be stored under exactly the same text as the path entry.
QString FirmwareUpgrader::selectTargetVersion(const QString& current) const
{
    for (const QString& candidate : upgradePathList) {
        qDebug() << "Considering version:" << candidate;
        if (isVersionNewer(candidate, current) && versions.contains(candidate)) {
            qDebug() << "Selected target version:" << candidate;
            return candidate;
        }
        qDebug() << "Version" << candidate << "is not newer than current version" << current;
    }
    return QString();
}

// ---- Files

QString FirmwareUpgrader::calculateFileMD5(const QString& path) const
{
    return FileHash::md5Hex(path);
}

// The expected sum is matched in any case.
bool FirmwareUpgrader::verifyFileMD5(const QString& path, const QString& expected) const
{
    return calculateFileMD5(path).toLower() == expected.toLower();
}

bool FirmwareUpgrader::createDirectoryIfNotExists(const QString& path) const
{
    return QDir(path).exists() || QDir().mkpath(path);
}

QString FirmwareUpgrader::applicationDirPath() const
{
    return DevicePath::appDir();
}

bool FirmwareUpgrader::safeCopyFile(const QString& source, const QString& destination) const
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return DurableFile::write(destination, in.readAll(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Needs extractDir, which extractionStep() sets. True means that the script was replaced; a
// missing source, equal content and a failed copy all give false.
bool FirmwareUpgrader::checkAndUpdateStartScript()
{
    const QString source = extractDir + QStringLiteral("/start_pelorin.sh");
    const QString target = DevicePath::path(QStringLiteral("/usr/local/bin/start_pelorin.sh"));
    if (!QFileInfo(source).isFile() || calculateFileMD5(source) == calculateFileMD5(target))
        return false;
    if (!safeCopyFile(source, target))
        return false;
    ProcessRun::run(QStringLiteral("chmod"), {QStringLiteral("+x"), target}, 5000);
    return true;
}

// Turns the server's file name into a local one, or into an empty string when it is refused. The
// listed name may hold folders, and "fw/v2.tar" is stored as "v2.tar".
QString FirmwareUpgrader::safePackageName(const QString& fileName)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString decoded = QUrl::fromPercentEncoding(fileName.toUtf8());
    // The name is tested as written and with its percent codes resolved, because "%2e%2e/x" shows
    // its ".." only after decoding.
    for (const QString& name : {fileName, decoded}) {
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.contains(scheme) || name.contains(QChar(0)))
            return QString();
        // Only a whole path part counts: "a/../b" is refused, "a..b" is not.
        if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return QString();
    }
    // A name that ends in a slash has an empty last part and is refused too.
    const QString last = fileName.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String("."))
        return QString();
    return last;
}

bool FirmwareUpgrader::inspectArchive(const QString& path, QString* reason)
{
    return TarMembers::inspect(path, reason);
}

// Download and staging folders must be ours alone: a real folder (no link),
// owned by this user, writable by nobody else.
bool FirmwareUpgrader::preparePrivateDirectory(const QString& path) const
{
    if (!createDirectoryIfNotExists(path))
        return false;
    struct stat st;
    // lstat() describes a link itself, where stat() would describe the folder behind it and let
    // the link pass.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // A folder of ours with wider permissions is tightened to 0700 and then used, not refused.
    return chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

// The marker goes first, and for good, so that a power cut never leaves a
// marked but partial tree.
void FirmwareUpgrader::removeExtractDir()
{
    // The folder is synced only when a marker was really removed; without one there is nothing to
    // make lasting.
    if (QFile::remove(stagedMarkerPath()))
        DurableFile::syncFolderOf(stagedMarkerPath());
    // extractDir is empty until the first extraction. QDir takes an empty path as the current
    // folder, so without this test that folder's content would be deleted.
    if (!extractDir.isEmpty())
        QDir(extractDir).removeRecursively();
}

// ---- Helpers

void FirmwareUpgrader::emitError(ErrorCode code, const QString& message)
{
    qWarning() << "FirmwareUpgrader error:" << errorCodeToString(code) << "-" << message;
    emit errorOccurred(code, message);
}

void FirmwareUpgrader::setState(State newState)
{
    if (newState == state)
        return;
    // The new state is stored before the signal, so a slot that looks at the upgrader already sees
    // it. Setting the same state again emits nothing.
    const State old = state;
    state = newState;
    emit stateChanged(newState, old);
}

HttpExchange::Exchange* FirmwareUpgrader::get(const QString& relative, bool noCache, qint64 limit)
{
    // Returns null for an address that is not https or has no host, and the caller has to report
    // that. The exchange is only prepared here: the caller connects its finished handler, and
    // watchTransfer() starts it.
    HttpExchange::Request request;
    request.url = QUrl(baseUrl + relative);
    if (request.url.scheme() != QLatin1String("https") || request.url.host().isEmpty())
        return nullptr;
    request.headers.append(qMakePair(QByteArray("User-Agent"), QByteArray(USER_AGENT)));
    if (noCache)
        request.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    HttpExchange::Limits limits;
    limits.maxBodyBytes = limit;
    limits.maxDecodedBytes = limit;
    auto* reply = new HttpExchange::Exchange("GET", request, limits, this);
    connect(reply, &HttpExchange::Exchange::progress, this, &FirmwareUpgrader::onDownloadProgress);
    // Any bytes arriving (headers, body, the TLS handshake) restart the stall timer.
    connect(reply, &HttpExchange::Exchange::bytesArrived, this, &FirmwareUpgrader::onTransferActivity);
    return reply;
}

// The request's own bound is ours: the stall and overall timers.
void FirmwareUpgrader::watchTransfer(int deadlineMs)
{
    deadlinePassed = false;
    stallTimer->start(stallTimeoutMs);
    deadlineTimer->start(deadlineMs);
    // Comes last: currentReply, its finished handler and, for a package, its body sink have to be
    // in place before the exchange runs.
    currentReply->start(0);
}

void FirmwareUpgrader::onTransferActivity()
{
    // Only the present exchange counts, not a late signal of one already released. The deadline
    // timer is left alone, so a server that sends a few bytes now and then is still cut off at the
    // deadline.
    if (currentReply && sender() == currentReply && stallTimer->isActive())
        stallTimer->start(stallTimeoutMs);
}

void FirmwareUpgrader::onTransferTimeout()
{
    if (!currentReply)
        return;
    // Dividing by 1000.0 keeps fractions, so 1500 ms is shown as 1.5 s.
    failTransfer(deadlinePassed
                     ? QStringLiteral("Transfer not finished within %1 s").arg(deadlineTimer->interval() / 1000.0)
                     : QStringLiteral("Transfer stalled: no data for %1 s").arg(stallTimeoutMs / 1000.0));
}

// The state turns idle only at the end, after the reply and the part file are gone. A slot that
// calls startUpgrade() straight from errorOccurred is therefore refused as busy.
void FirmwareUpgrader::failTransfer(const QString& errorText)
{
    emitError(NetworkError, QStringLiteral("Network error: %1").arg(errorText));
    releaseReply();
    closePartFile(true);
    setState(StateIdle);
}

// May be called with no reply, and then just stops the timers. The pointer is cleared and the
// signals are cut before abort(), so nothing the abort sets off comes back into a handler here.
// deleteLater() is needed because this often runs inside a signal of the reply itself.
void FirmwareUpgrader::releaseReply()
{
    stallTimer->stop();
    deadlineTimer->stop();
    HttpExchange::Exchange* reply = currentReply;
    currentReply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// Ends the part file and its hash together. With remove set the .part file is deleted; without it
// the file stays on disk, ready to be renamed.
void FirmwareUpgrader::closePartFile(bool remove)
{
    if (partFile) {
        partFile->close();
        if (remove)
            partFile->remove();
        delete partFile;
        partFile = nullptr;
    }
    delete partHash;
    partHash = nullptr;
}

void FirmwareUpgrader::readProcessOutput()
{
    processOutput += process->readAllStandardOutput();
    // Keeps the end of the output, where a failing tool usually says why. Of 20000 bytes the last
    // 16384 stay, and processOutputCut makes the message begin with "...".
    if (processOutput.size() > kMaxProcessOutput) {
        processOutput = processOutput.right(kMaxProcessOutput);
        processOutputCut = true;
    }
}

QString FirmwareUpgrader::processOutputAppendix()
{
    // Fetches what is still waiting in the process, so the last lines before the exit are not lost
    // from the message.
    readProcessOutput();
    if (processOutput.isEmpty())
        return QString();
    return QStringLiteral("\nOutput: ") + (processOutputCut ? QStringLiteral("...") : QString())
        + QString::fromUtf8(processOutput.constData(), processOutput.size());
}

void FirmwareUpgrader::failStep(ErrorCode code, const QString& message, void (FirmwareUpgrader::*completed)(bool),
                                State next)
{
    // Marker and tree are gone before anyone hears of the failure. completed is the signal of the
    // failed step, emitted with false, and next is set after both signals.
    removeExtractDir();
    emitError(code, message);
    emit(this->*completed)(false);
    setState(next);
}

// Each run reports its end only to the handler of its own step.
bool FirmwareUpgrader::startProcess(const QString& program, const QStringList& args, const QString& workDir,
                                    void (FirmwareUpgrader::*handler)(int, QProcess::ExitStatus),
                                    const QProcessEnvironment& environment)
{
    // The one QProcess serves both tar and the script. Without this disconnect the handler of the
    // step before would also run when the new program ends.
    disconnect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, nullptr);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, handler);
    processOutput.clear();
    processOutputCut = false;
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workDir);
    process->start(program, args);
    // Blocks for up to 5 seconds. False is the only report of a program that cannot be started,
    // because QProcess emits no finished() for it.
    return process->waitForStarted(5000);
}

// ---- Check

void FirmwareUpgrader::checkForUpdate(const QString& version)
{
    if (state != StateIdle) {
        emitError(ProcessError, QStringLiteral("Operation already in progress"));
        return;
    }
    currentVersion = version;
    // An earlier cancel leaves the flag set; if it stayed so, the handler would drop the reply to
    // this check.
    cancelled = false;
    setState(StateChecking);
    emit statusMessage(QStringLiteral("Checking for firmware updates..."));
    qDebug() << "Checking firmware update, current version:" << version;

    releaseReply();
    // The list is asked for with no-cache, since a stale copy on the way would hide a new version;
    // the package request goes without it.
    currentReply = get(versionFileName, true, listLimit);
    if (!currentReply) {
        emitError(NetworkError, QStringLiteral("Network error: %1").arg(QLatin1String(kInsecureBase)));
        setState(StateIdle);
        return;
    }
    connect(currentReply, &HttpExchange::Exchange::finished, this, &FirmwareUpgrader::onVersionFileDownloaded);
    watchTransfer(listDeadlineMs);
}

void FirmwareUpgrader::onVersionFileDownloaded()
{
    // An end that belongs to another exchange or comes after a cancel is dropped without an error
    // or a result.
    HttpExchange::Exchange* reply = currentReply;
    if (!reply || sender() != reply || cancelled) {
        setState(StateIdle);
        return;
    }
    if (failedTransfer())
        return;
    const int status = reply->outcome().status;
    if (!isHttpSuccess(status)) {
        emitError(NetworkError, QStringLiteral("Failed to download version file: %1").arg(unexpectedStatus(status)));
        releaseReply();
        setState(StateIdle);
        return;
    }
    // All of it, also what follows a NUL.
    const QByteArray body = reply->outcome().body;
    const QString text = QString::fromUtf8(body.constData(), body.size());
    releaseReply();

    if (!parseVersionFile(text)) {
        setState(StateIdle);
        emitError(ParseError, QStringLiteral("Failed to parse version file"));
        return;
    }
    const QString target = selectTargetVersion(currentVersion);
    if (!target.isEmpty()) {
        targetVersion = target;
        targetFirmware = versions.value(target);
        qDebug() << "Found new version:" << target;
        // Idle comes before the result here, so a slot of updateCheckCompleted can call
        // startUpgrade() at once without being refused as busy.
        setState(StateIdle);
        emit statusMessage(tr("New version available: %1").arg(target));
        emit updateCheckCompleted(true, target, targetFirmware);
    } else {
        qDebug() << "No upgrade version available";
        setState(StateIdle);
        emit statusMessage(tr("Current version is up to date"));
        emit updateCheckCompleted(false, QString(), FirmwareVersion());
    }
}

void FirmwareUpgrader::onNetworkError()
{
    if (currentReply)
        failTransfer(currentReply->outcome().reason);
}

// True means that the failure has been reported, the reply released and the state set to idle, so
// the caller must simply return. A redirect such as 302 is not caught here and is left to the
// caller's isHttpSuccess() test.
bool FirmwareUpgrader::failedTransfer()
{
    const HttpExchange::Outcome& out = currentReply->outcome();
    // Size is tested first, so that an oversized reply is reported with its limit and not as a
    // general network error.
    if (out.tooLarge) {
        refuseOversized();
        return true;
    }
    if (!out.answered) {
        onNetworkError();
        return true;
    }
    if (out.status >= 400) {
        failTransfer(QStringLiteral("Error transferring %1 - server replied: %2")
                         .arg(baseUrl + (state == StateChecking ? versionFileName : targetFirmware.fileName),
                              out.statusText));
        return true;
    }
    return false;
}

void FirmwareUpgrader::refuseOversized()
{
    // The state tells which transfer this was: while checking it is the list, otherwise the
    // package, which also has a part file to delete and a completion signal to send.
    const bool list = state == StateChecking;
    const qint64 limit = list ? listLimit : packageLimit;
    const QString text = QStringLiteral("larger than %1 bytes").arg(limit);
    if (list) {
        emitError(NetworkError, QStringLiteral("Failed to download version file: %1").arg(text));
    } else {
        emitError(NetworkError, QStringLiteral("Firmware download failed: %1").arg(text));
        closePartFile(true);
        emit downloadCompleted(false);
    }
    releaseReply();
    setState(StateIdle);
}

void FirmwareUpgrader::onDownloadProgress(qint64 received, qint64 total)
{
    // Without a known total no percentage exists, and the test also keeps the division below from
    // dividing by zero. 512 of 2048 bytes gives 51200 / 2048 = 25.
    if (!currentReply || sender() != currentReply || total < 1)
        return;
    emit downloadProgress(received, total, int(received * 100 / total));
}

// ---- Download

void FirmwareUpgrader::startUpgrade()
{
    if (state != StateIdle) {
        emitError(ProcessError, QStringLiteral("Cannot start upgrade: operation in progress"));
        return;
    }
    // The target comes from the latest check that found a newer version; before such a check these
    // fields are empty.
    if (targetFirmware.version.isEmpty() || targetFirmware.fileName.isEmpty() || targetFirmware.md5.isEmpty()) {
        emitError(ProcessError, QStringLiteral("No target firmware selected"));
        return;
    }
    cancelled = false;
    downloadStep();
}

void FirmwareUpgrader::downloadStep()
{
    if (targetFirmware.version.isEmpty() || targetFirmware.fileName.isEmpty() || targetFirmware.md5.isEmpty()) {
        emitError(ProcessError, QStringLiteral("No target firmware selected"));
        return;
    }
    // Only the local path uses the shortened name. The request further down still asks for the
    // full listed name below the base address.
    const QString localName = safePackageName(targetFirmware.fileName);
    if (localName.isEmpty()) {
        emitError(FileError, QStringLiteral("Invalid firmware file name"));
        return;
    }
    setState(StateDownloading);
    emit statusMessage(QStringLiteral("Starting firmware download..."));
    // The outer folder is prepared first because the inner one lies in it; whoever could write to
    // the outer one could swap the inner one.
    if (!preparePrivateDirectory(tempDirectory) || !preparePrivateDirectory(packageDirectory())) {
        emitError(FileError, QStringLiteral("Failed to create temp directory"));
        setState(StateIdle);
        return;
    }
    downloadedFilePath = packageDirectory() + QLatin1Char('/') + localName;

    const QFileInfo existing(downloadedFilePath);
    // A package left by an earlier run is used again if its sum matches, and
    // downloadCompleted(true) is emitted as after a real download. A link under that name is never
    // accepted, whatever it points to.
    if (existing.isFile() && !existing.isSymLink() && verifyFileMD5(downloadedFilePath, targetFirmware.md5)) {
        qDebug() << "Firmware file already exists and verified, skipping download";
        emit statusMessage(QStringLiteral("Firmware file verified, starting extraction..."));
        emit downloadCompleted(true);
        extractionStep();
        return;
    }

    releaseReply();
    closePartFile(true);
    partFile = new QFile(downloadedFilePath + QStringLiteral(".part"));
    // Takes away a leftover or a link under the .part name, so the open below creates a new file
    // instead of writing into an existing one.
    partFile->remove();
    if (!partFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emitError(FileError, QStringLiteral("Cannot create firmware file: %1").arg(partFile->errorString()));
        closePartFile(false);
        emit downloadCompleted(false);
        setState(StateIdle);
        return;
    }
    partFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    partHash = new QCryptographicHash(QCryptographicHash::Md5);
    partError.clear();

    currentReply = get(targetFirmware.fileName, false, packageLimit);
    if (!currentReply) {
        emitError(NetworkError, QStringLiteral("Network error: %1").arg(QLatin1String(kInsecureBase)));
        closePartFile(true);
        setState(StateIdle);
        return;
    }
    // The package goes to its part file as it arrives, never whole in memory.
    currentReply->setBodySink([this](const char* data, qint64 size) { return storePackageBytes(data, size); });
    connect(currentReply, &HttpExchange::Exchange::finished, this, &FirmwareUpgrader::onFirmwareDownloaded);
    watchTransfer(packageDeadlineMs);
    qDebug() << "Starting firmware download:" << QUrl(baseUrl + targetFirmware.fileName).toString();
    emit statusMessage(QStringLiteral("Downloading firmware: %1").arg(targetFirmware.fileName));
}

bool FirmwareUpgrader::storePackageBytes(const char* data, qint64 size)
{
    // Called for the body bytes as they arrive; false reports that they could not be stored.
    if (!partFile || !currentReply)
        return false;
    // The body of a failed or redirected reply is not the package.
    if (!isHttpSuccess(currentReply->status()))
        return true;
    // A short write, as on a full disk, counts as a failure. The reason is kept in partError,
    // because the report is made later in onFirmwareDownloaded().
    if (partFile->write(data, size) != size) {
        partError = partFile->errorString();
        return false;
    }
    // Hashing while the data arrives spares reading the whole package again afterwards.
    partHash->addData(data, int(size));
    return true;
}

void FirmwareUpgrader::onFirmwareDownloaded()
{
    HttpExchange::Exchange* reply = currentReply;
    if (!reply || sender() != reply || cancelled) {
        closePartFile(true);
        setState(StateIdle);
        return;
    }
    // Looked at before the outcome of the transfer, so a local write failure is reported as a
    // FileError with its real cause and not as a network problem.
    if (!partError.isEmpty()) {
        emitError(FileError, QStringLiteral("Cannot write firmware file: %1").arg(partError));
        releaseReply();
        closePartFile(true);
        emit downloadCompleted(false);
        setState(StateIdle);
        return;
    }
    if (failedTransfer())
        return;
    const int status = reply->outcome().status;
    if (!isHttpSuccess(status)) {
        emitError(NetworkError, QStringLiteral("Firmware download failed: %1").arg(unexpectedStatus(status)));
        closePartFile(true);
        emit downloadCompleted(false);
        releaseReply();
        setState(StateIdle);
        return;
    }
    releaseReply();

    // flush() hands Qt's buffer to the kernel and fsync() brings it to the storage. Both come
    // before the rename, so the final name does not come to stand for data that a power cut could
    // still lose.
    const bool flushed = partFile->flush() && fsync(partFile->handle()) == 0;
    // Digest and path are copied out now, because closePartFile() deletes the objects they come
    // from.
    const QString digest = QString::fromLatin1(partHash->result().toHex());
    const QString partPath = partFile->fileName();
    if (!flushed) {
        emitError(FileError, QStringLiteral("Cannot write firmware file: %1").arg(partFile->errorString()));
        closePartFile(true);
        emit downloadCompleted(false);
        setState(StateIdle);
        return;
    }
    closePartFile(false);
    if (digest != targetFirmware.md5.toLower()) {
        emitError(ChecksumError, QStringLiteral("Firmware file MD5 verification failed"));
        emit downloadCompleted(false);
        // Neither file may stay. One under the final name was not accepted in downloadStep()
        // either, otherwise no download would have begun.
        QFile::remove(partPath);
        QFile::remove(downloadedFilePath);
        setState(StateIdle);
        return;
    }
    // The package gets its final name only after the sum has matched, so an interrupted download
    // leaves at most a .part file.
    if (!DurableFile::replace(partPath, downloadedFilePath)) {
        QFile::remove(partPath);
        emitError(FileError, QStringLiteral("Cannot create firmware file: %1").arg(QStringLiteral("rename failed")));
        emit downloadCompleted(false);
        setState(StateIdle);
        return;
    }
    stepCompleted(QStringLiteral("Firmware download completed and verified"), &FirmwareUpgrader::downloadCompleted);
    extractionStep();
}

// ---- Extraction and script

void FirmwareUpgrader::extractionStep()
{
    // Slots of downloadCompleted run before this step and may have cancelled; the cancel has then
    // set the state to idle already.
    if (downloadedFilePath.isEmpty() || cancelled) {
        emitError(FileError, QStringLiteral("No firmware file to extract"));
        return;
    }
    setState(StateExtracting);
    emit statusMessage(QStringLiteral("Extracting firmware package..."));
    // This class only sees to it that the folder exists; the package is unpacked below
    // stagingDirectory.
    if (!createDirectoryIfNotExists(otaDirectory)) {
        emitError(FileError, QStringLiteral("Failed to create OTA directory"));
        setState(StateIdle);
        return;
    }
    // A fresh, empty extract folder: nothing of an earlier package stays, and
    // the start script ignores it until the marker is written again.
    extractDir = stagingDirectory + QStringLiteral("/tree");
    removeExtractDir();
    if (!preparePrivateDirectory(stagingDirectory) || !createDirectoryIfNotExists(extractDir)) {
        emitError(FileError, QStringLiteral("Failed to create extraction directory"));
        setState(StateIdle);
        return;
    }
    QString reason;
    TarMembers::Limits limits;
    limits.memberBytes = memberLimit;
    limits.totalBytes = unpackedLimit;
    QList<TarMembers::Member> members;
    // The archive is examined in full before tar runs, so a refused package has put nothing into
    // the tree.
    bool inspected = TarMembers::inspect(downloadedFilePath, &reason, limits, &members);
    for (const TarMembers::Member& m : qAsConst(members)) {
        // A member such as "bin/app.pelorin-new" would collide with the copy the start script
        // makes while it installs "bin/app".
        if (m.name.endsWith(kInstallSuffix)) {
            reason = QStringLiteral("member name ends like the installer's copies: %1").arg(QString::fromUtf8(m.name));
            inspected = false;
            break;
        }
    }
    if (!inspected) {
        // The refused package did match its MD5 sum. If it stayed, the next startUpgrade() would
        // take it as already downloaded and fail on it again.
        QFile::remove(downloadedFilePath);
        failStep(FileError, QStringLiteral("Invalid firmware package: %1").arg(reason),
                 &FirmwareUpgrader::extractionCompleted, StateIdle);
        return;
    }

    // tar runs in the background and its end arrives in onExtractionFinished(); false here means
    // only that it could not be started.
    if (!startProcess(DevicePath::program(QStringLiteral("tar")),
                      {QStringLiteral("-xf"), downloadedFilePath, QStringLiteral("-C"), extractDir}, QString(),
                      &FirmwareUpgrader::onExtractionFinished, QProcessEnvironment::systemEnvironment())) {
        failStep(ProcessError, QStringLiteral("Failed to start extraction process"),
                 &FirmwareUpgrader::extractionCompleted, StateIdle);
        return;
    }
    qDebug() << "Starting firmware extraction...";
    emit statusMessage(QStringLiteral("Extracting firmware files..."));
}

void FirmwareUpgrader::stepCompleted(const QString& message, void (FirmwareUpgrader::*completed)(bool))
{
    qDebug().noquote() << message;
    emit statusMessage(message);
    emit(this->*completed)(true);
}

bool FirmwareUpgrader::stepSucceeded(int exitCode, QProcess::ExitStatus exitStatus, const QString& failure,
                                     void (FirmwareUpgrader::*completed)(bool), State failedState)
{
    // cancelOperation() kills the program, and the end of that program lands here. It is not
    // reported as a failure of the step.
    if (cancelled) {
        setState(StateIdle);
        return false;
    }
    if (exitCode == 0 && exitStatus == QProcess::NormalExit)
        return true;
    // The exit code fills the %1 of the text, giving for example "(exit code: 2)", followed by the
    // last output of the program.
    const QString message = failure.arg(exitCode) + processOutputAppendix();
    // Extraction fails back to idle and can be tried again directly. A failed script leads to
    // StateFailed, in which new work is refused until cancelOperation() resets the state.
    failStep(ProcessError, message, completed, failedState);
    return false;
}

void FirmwareUpgrader::onExtractionFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!stepSucceeded(exitCode, exitStatus, QStringLiteral("Firmware extraction failed (exit code: %1)"),
                       &FirmwareUpgrader::extractionCompleted, StateIdle))
        return;
    stepCompleted(QStringLiteral("Firmware extraction completed"), &FirmwareUpgrader::extractionCompleted);
    scriptStep();
}

void FirmwareUpgrader::scriptStep()
{
    // A slot of extractionCompleted may have cancelled just before this step.
    if (cancelled) {
        setState(StateIdle);
        return;
    }
    setState(StateUpgrading);
    emit statusMessage(QStringLiteral("Executing upgrade script..."));
    const QString script = extractDir + QStringLiteral("/upgrade.sh");
    const QFileInfo info(script);
    // isFile() follows links, so a link is ruled out separately: the script has to be a regular
    // file of the unpacked tree itself.
    if (!info.exists() || info.isSymLink() || !info.isFile()) {
        failStep(FileError, QStringLiteral("Upgrade script not found: upgrade.sh"), &FirmwareUpgrader::upgradeCompleted,
                 StateIdle);
        return;
    }
    ProcessRun::run(QStringLiteral("chmod"), {QStringLiteral("+x"), script}, 5000);

    // On the desktop the machine-changing programs it names are the recording stand-ins.
    if (!startProcess(QStringLiteral("/bin/sh"), {script}, extractDir, &FirmwareUpgrader::onUpgradeScriptFinished,
                      systemControl()->scriptEnvironment())) {
        failStep(ProcessError, QStringLiteral("Failed to start upgrade script"), &FirmwareUpgrader::upgradeCompleted,
                 StateIdle);
        return;
    }
    qDebug() << "Executing upgrade script...";
    emit statusMessage(QStringLiteral("Running upgrade script..."));
}

void FirmwareUpgrader::onUpgradeScriptFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The state stays StateUpgrading while the tree is staged, so no other operation can begin in
    // the meantime.
    if (stepSucceeded(exitCode, exitStatus, QStringLiteral("Upgrade script execution failed (exit code: %1)"),
                      &FirmwareUpgrader::upgradeCompleted, StateFailed))
        stageTree();
}

// Only a tree whose script succeeded is marked for the start script, and
// only once all of it is on the storage. The syncs wait for the disk, so the
// GUI thread does not: it goes on painting and ticking meanwhile.
void FirmwareUpgrader::stageTree()
{
    std::function<bool(const QString&)> sync = treeSync() ? treeSync() : &FirmwareUpgrader::syncTree;
    // Hook, tree and marker path are copied for the thread, which then reads none of these members
    // while the GUI thread is free to change them.
    const QString tree = extractDir;
    const QString marker = stagedMarkerPath();
    staged = false;
    // A plain thread, joined before its result is read: its end is ordered
    // for every reader, sanitizers included.
    stagingThread = std::thread([this, sync, tree, marker] {
        // The order of the two operands matters: the marker is written only when the sync has
        // returned true.
        staged = sync(tree)
            && DurableFile::write(marker, QByteArray("staged\n"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Hands the end over to the thread of this object. The object outlives the staging thread
        // because its destructor joins it through cancelOperation().
        QMetaObject::invokeMethod(this, &FirmwareUpgrader::onTreeStaged, Qt::QueuedConnection);
    });
}

void FirmwareUpgrader::onTreeStaged()
{
    // Gone already when a cancel joined it first.
    if (!stagingThread.joinable())
        return;
    // The thread has queued this call as its last act, so the join takes hardly any time. staged
    // may be read only after it.
    stagingThread.join();
    if (cancelled) {
        setState(StateIdle);
        return;
    }
    if (!staged) {
        failStep(FileError, QStringLiteral("Cannot mark the update as staged"), &FirmwareUpgrader::upgradeCompleted,
                 StateFailed);
        return;
    }
    qDebug() << "Upgrade script execution completed";
    emit statusMessage(QStringLiteral("Upgrade completed successfully"));
    emit upgradeCompleted(true);
    setState(StateCompleted);
    // The exit goes through the event loop a second later, so queued signals and painting are
    // handled first. With this object as context the call is dropped if the upgrader is destroyed
    // before then.
    QTimer::singleShot(1000, this, &FirmwareUpgrader::requestApplicationExit);
}

void FirmwareUpgrader::requestApplicationExit()
{
    // A hook takes the place of quitting, so the application goes on running unless the hook ends
    // it.
    if (exitHook()) {
        exitHook()();
        return;
    }
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

void FirmwareUpgrader::cancelOperation()
{
    // Both values are taken before anything is stopped, because waiting for the killed process can
    // run its finish handler, which sets the state to idle. This local hides the member of the
    // same name: it means a completed upgrade, not the result of the thread.
    const bool staged = state == StateCompleted;
    const bool busy = state != StateIdle;
    // Set before the kill, so that the finish handler takes the end of the process as a cancel and
    // not as a failed step.
    cancelled = true;
    releaseReply();
    closePartFile(true);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        // The tree is removed further down, so the program that writes into it has to be gone
        // first; this blocks for up to 5 seconds.
        process->waitForFinished(5000);
    }
    // A staging under way ends first: its files are not removed under it.
    if (stagingThread.joinable())
        stagingThread.join();
    // A tree whose script succeeded stays for the start script; anything else
    // left half done is removed.
    if (busy && !staged)
        removeExtractDir();
    // A marker that the joined thread managed to write has been removed with the tree by now, so
    // idle after a cancelled staging means that nothing is left for the start script.
    setState(StateIdle);
    emit statusMessage(QStringLiteral("Operation cancelled"));
}
