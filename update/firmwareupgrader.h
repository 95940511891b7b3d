#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

class QFile;
class QCryptographicHash;
class QTimer;
class QThread;

namespace HttpExchange {
class Exchange;
}

// One package record of the version list.
struct FirmwareVersion
{
    QString version;
    QString fileName;
    qint64 fileSize = 0;
    QString md5;
};
Q_DECLARE_METATYPE(FirmwareVersion)

// Checks the update server for a newer package, downloads and verifies it,
// unpacks it and runs its upgrade script; the start script installs the
// unpacked tree at the next start. Works asynchronously in the GUI thread.
class FirmwareUpgrader : public QObject
{
    Q_OBJECT
public:
    enum State {
        StateIdle = 0,
        StateChecking = 1,
        StateDownloading = 2,
        StateExtracting = 3,
        StateUpgrading = 4,
        StateCompleted = 5,
        StateFailed = 6
    };
    Q_ENUM(State)

    enum ErrorCode {
        NoError = 0,
        NetworkError = 1,
        ParseError = 2,
        FileError = 3,
        ChecksumError = 4,
        ProcessError = 5,
        UnknownError = 6
    };
    Q_ENUM(ErrorCode)

    explicit FirmwareUpgrader(QObject* parent = nullptr);
    ~FirmwareUpgrader() override;

    static QString errorCodeToString(ErrorCode code);

    void setBaseUrl(const QString& url);
    void setTempDirectory(const QString& path);
    void setOtaDirectory(const QString& path);
    void setVersionFileName(const QString& name);
    // Folder of the unpacked package and its marker; it must survive a power
    // cut (the application folder's "update" unless set).
    void setStagingDirectory(const QString& path);
    // Largest version list and package accepted, and the bounds of one member
    // and of all members of a package when unpacked. Values below 1 keep the
    // old value.
    void setSizeLimits(qint64 listBytes, qint64 packageBytes, qint64 memberBytes, qint64 unpackedBytes);
    // A request that receives no bytes for this long fails with a network
    // error (30000 ms unless set; values below 1 keep the old value).
    void setTransferTimeout(int ms);
    // Overall bounds of one version-list request and of one package download
    // (2 and 30 minutes unless set).
    void setTransferDeadlines(int listMs, int packageMs);
    int transferTimeout() const { return stallTimeoutMs; }

    State currentState() const { return state; }
    QString getBaseUrl() const { return baseUrl; }
    QString getTempDirectory() const { return tempDirectory; }
    QString getExtractDir() const { return extractDir; }
    QString getStagingDirectory() const { return stagingDirectory; }
    QString getDownloadedFilePath() const { return downloadedFilePath; }
    FirmwareVersion getTargetFirmware() const { return targetFirmware; }
    QStringList getUpgradePathList() const { return upgradePathList; }
    QMap<QString, FirmwareVersion> getVersions() const { return versions; }

    static QStringList splitVersionString(const QString& text);
    static bool isVersionNewer(const QString& a, const QString& b);
    static QList<int> parseVersionNumber(const QString& text);

    bool parseVersionFile(const QString& text);
    QString selectTargetVersion(const QString& currentVersion) const;

    QString calculateFileMD5(const QString& path) const;
    bool verifyFileMD5(const QString& path, const QString& expected) const;
    bool createDirectoryIfNotExists(const QString& path) const;
    QString applicationDirPath() const;
    bool checkAndUpdateStartScript();

    // A package name from a list is usable when it is relative, has no ".."
    // piece, no backslash and no URL scheme. Returns its last path segment,
    // or an empty text when it is refused.
    static QString safePackageName(const QString& fileName);

    // Inspects a tar archive before it is unpacked: every member must stay
    // inside the extract folder, links may not lead out of it, device and fifo
    // entries are refused, and "upgrade.sh" must be a regular file at the top.
    // False with a reason when the archive is refused.
    static bool inspectArchive(const QString& path, QString* reason = nullptr);

    // Path of the marker that tells the start script a staged tree is complete.
    QString stagedMarkerPath() const;
    // Folder of downloaded packages below the temporary folder: package
    // names never meet the upgrader's own paths.
    QString packageDirectory() const;

    // Called one second after a successful upgrade, in place of ending the
    // application (tests observe it). An empty hook ends the application.
    static void setExitHook(std::function<void()> hook);

    // fsync of every file and folder below path, of path itself and of the
    // folder that holds it (links, devices and fifos are not opened: their
    // folder holds them). False when one cannot be synced.
    static bool syncTree(const QString& path);
    // The sync that makes an unpacked tree durable before it is marked, run
    // off the GUI thread (tests wrap it). An empty function restores syncTree.
    static void setTreeSync(std::function<bool(const QString&)> sync);

    static const char* const USER_AGENT;

signals:
    void stateChanged(FirmwareUpgrader::State newState, FirmwareUpgrader::State oldState);
    void updateCheckCompleted(bool hasUpdate, QString newVersion, FirmwareVersion firmware);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal, int percentage);
    void downloadCompleted(bool success);
    void extractionCompleted(bool success);
    void upgradeCompleted(bool success);
    void errorOccurred(FirmwareUpgrader::ErrorCode errorCode, QString errorMessage);
    void statusMessage(QString message);

public slots:
    void checkForUpdate(const QString& currentVersion);
    void startUpgrade();
    void cancelOperation();

private slots:
    void onVersionFileDownloaded();
    void onFirmwareDownloaded();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onExtractionFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onUpgradeScriptFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onNetworkError();
    void onTransferTimeout();
    void onTreeStaged();
    void requestApplicationExit();

private:
    void downloadStep();
    void extractionStep();
    void scriptStep();
    // Syncs the tree, then writes the marker, on a thread of its own.
    void stageTree();
    void emitError(ErrorCode code, const QString& message);
    void setState(State newState);
    bool safeCopyFile(const QString& source, const QString& destination) const;
    // GET below baseUrl, its body bounded by limit; null when the base is not https.
    HttpExchange::Exchange* get(const QString& relative, bool noCache, qint64 limit);
    void releaseReply();
    // Starts the current request with its stall and overall timers.
    void watchTransfer(int deadlineMs);
    void onTransferActivity();
    // A failed request: reported once, dropped, idle.
    void failTransfer(const QString& errorText);
    void closePartFile(bool remove);
    // Takes package bytes as they arrive; false when they cannot be stored.
    bool storePackageBytes(const char* data, qint64 size);
    bool preparePrivateDirectory(const QString& path) const;
    // Ends a request whose reply grew past its limit.
    void refuseOversized();
    // Ends a request that failed without a usable reply (status 4xx/5xx,
    // connection, TLS or protocol failure); true when it did.
    bool failedTransfer();
    void readProcessOutput();
    void removeExtractDir();
    QString processOutputAppendix();
    // A failed extraction or script step: nothing half done stays for the start script.
    void failStep(ErrorCode code, const QString& message, void (FirmwareUpgrader::*completed)(bool), State next);
    // A step done: logged, shown, its completion signalled.
    void stepCompleted(const QString& message, void (FirmwareUpgrader::*completed)(bool));
    // The end of the tar or script run: true when it succeeded; false when it
    // was cancelled or failed (failure, with the exit code for %1, reported).
    bool stepSucceeded(int exitCode, QProcess::ExitStatus exitStatus, const QString& failure,
                       void (FirmwareUpgrader::*completed)(bool), State failedState);
    bool startProcess(const QString& program, const QStringList& args, const QString& workDir,
                      void (FirmwareUpgrader::*handler)(int, QProcess::ExitStatus),
                      const QProcessEnvironment& environment);

    // The request in progress (list or package): our own bounded reader, as
    // Qt's takes any number of header lines and inflates without a bound.
    HttpExchange::Exchange* currentReply = nullptr;
    QProcess* process;
    QString baseUrl;
    QString tempDirectory;
    QString otaDirectory;
    QString versionFileName;
    State state = StateIdle;
    QString currentVersion;
    QString targetVersion;
    QMap<QString, FirmwareVersion> versions;
    QStringList upgradePathList;
    FirmwareVersion targetFirmware;
    QString downloadedFilePath;
    QString extractDir;
    QString stagingDirectory;
    bool cancelled = false;

    // Download in progress: the part file and the MD5 taken on the way.
    QFile* partFile = nullptr;
    QCryptographicHash* partHash = nullptr;
    QString partError;

    // Time bounds of the current request.
    int stallTimeoutMs = 30000;
    int listDeadlineMs = 2 * 60 * 1000;
    int packageDeadlineMs = 30 * 60 * 1000;
    QTimer* stallTimer;
    QTimer* deadlineTimer;
    bool deadlinePassed = false;

    qint64 listLimit = 256 * 1024;
    qint64 packageLimit = 128LL * 1024 * 1024;
    qint64 memberLimit = 128LL * 1024 * 1024;
    qint64 unpackedLimit = 256LL * 1024 * 1024;
    // Output of the running tar or script, its last part when long.
    QByteArray processOutput;
    bool processOutputCut = false;
    // Syncing the tree and writing its marker; its result.
    std::thread stagingThread;
    std::atomic<bool> staged{false};
};
