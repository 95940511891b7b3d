// The staging of an unpacked update: the tree's files and folders are synced
// off the GUI thread, and only then is the marker written.
#include "tests/support/syscallcut.h"
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"
#include "update/firmwareupgrader.h"

#include <QDirIterator>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <sys/stat.h>

using SyscallCut::Kind;

class TestUpgradeStaging : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void treeSyncedBeforeMarker();
    void guiServesTimersDuringTheSync();
    void failedSyncMarksNothing();

private:
    // Checks, finds 2.8.0 and upgrades until the end of the script step.
    bool upgrade(FirmwareUpgrader& up, QSignalSpy& done);
    QString marker() const { return root->path("/root/update/staged"); }

    std::unique_ptr<TestRoot> root;
    std::unique_ptr<UpdateServer> server;
};

void TestUpgradeStaging::init()
{
    root = std::make_unique<TestRoot>();
    server = std::make_unique<UpdateServer>();
    FirmwareUpgrader::setExitHook([] {});
    QVERIFY(server->build(QStringLiteral("2.8.0")) && server->start());
    server->trust();
}

void TestUpgradeStaging::cleanup()
{
    FirmwareUpgrader::setExitHook({});
    FirmwareUpgrader::setTreeSync({});
    server.reset();
    root.reset();
}

bool TestUpgradeStaging::upgrade(FirmwareUpgrader& up, QSignalSpy& done)
{
    QSignalSpy check(&up, &FirmwareUpgrader::updateCheckCompleted);
    up.checkForUpdate(QStringLiteral("v2.7.5"));
    if (!check.wait(15000) || !check.at(0).at(0).toBool())
        return false;
    up.startUpgrade();
    return done.count() == 1 || done.wait(30000);
}

void TestUpgradeStaging::treeSyncedBeforeMarker()
{
    FirmwareUpgrader up;
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    SyscallCut::arm(QFile::encodeName(root->path("/root/update")).constData(), SyscallCut::Fault::None, 0);
    QVERIFY(upgrade(up, done));
    QCOMPARE(done.at(0).at(0).toBool(), true);

    // Every file and folder of the tree, and the tree itself.
    const QString tree = root->path("/root/update/tree");
    QStringList entries{tree};
    QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString e = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(e).constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            entries << e;
    }
    QVERIFY(entries.contains(tree + "/ota/root/pelorin-version.txt"));
    int lastTreeSync = -1;
    int firstMarkerStep = -1;
    QStringList synced;
    for (int i = 0; i < SyscallCut::stepCount(); ++i) {
        const SyscallCut::Step& s = SyscallCut::step(i);
        const QString path = QFile::decodeName(s.path);
        if (s.kind == Kind::Sync && (path == tree || path.startsWith(tree + "/"))) {
            synced << path;
            lastTreeSync = i;
        }
        // The marker's writing (its removal comes first, before the tree is made).
        const bool markerWrite = s.kind != Kind::Unlink
            && (path.startsWith(marker()) || QFile::decodeName(s.target) == marker());
        if (firstMarkerStep < 0 && markerWrite)
            firstMarkerStep = i;
    }
    for (const QString& e : qAsConst(entries))
        QVERIFY2(synced.contains(e), qPrintable(e));
    QVERIFY(lastTreeSync >= 0);
    QVERIFY2(firstMarkerStep > lastTreeSync, qPrintable(QStringLiteral("%1 %2").arg(firstMarkerStep).arg(lastTreeSync)));
    QVERIFY(QFile::exists(marker()));
}

void TestUpgradeStaging::guiServesTimersDuringTheSync()
{
    // The sync waits until the GUI thread's timer has ticked five times.
    QSemaphore release;
    std::atomic<bool> syncing{false};
    std::atomic<bool> markedEarly{false};
    const QString markerPath = marker();
    FirmwareUpgrader::setTreeSync([&](const QString& path) {
        markedEarly = QFile::exists(markerPath);
        syncing = true;
        const bool released = release.tryAcquire(1, 20000);
        return released && FirmwareUpgrader::syncTree(path);
    });
    int ticksWhileSyncing = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        if (syncing && ++ticksWhileSyncing == 5)
            release.release();
    });
    tick.start(10);

    FirmwareUpgrader up;
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    QVERIFY(upgrade(up, done));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QVERIFY2(ticksWhileSyncing >= 5, qPrintable(QString::number(ticksWhileSyncing)));
    QVERIFY(!markedEarly);
    QVERIFY(QFile::exists(marker()));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateCompleted);
}

void TestUpgradeStaging::failedSyncMarksNothing()
{
    FirmwareUpgrader::setTreeSync([](const QString&) { return false; });
    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    QVERIFY(upgrade(up, done));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Cannot mark the update as staged"));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateFailed);
    QVERIFY(!QFile::exists(marker()));
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
}

QTEST_GUILESS_MAIN(TestUpgradeStaging)
#include "tst_upgradestaging.moc"
