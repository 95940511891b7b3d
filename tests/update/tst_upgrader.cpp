/*
 * Drives a FirmwareUpgrader through check, download, MD5 test, unpacking and the package's script,
 * against a local HTTPS server and a throwaway root folder. init() makes both anew and cleanup()
 * drops them, so no test sees what another left. A test serves files, often points the version
 * list elsewhere with publish(), lets checkFinds() establish that 2.8.0 is offered, and then calls
 * startUpgrade(). Results are read from signal spies, from the upgrader's state and from what lies
 * below the root. The failure tests look for one error report and no leftovers, because a package
 * or tree left behind could be picked up by a later run or by the start script.
 */
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"
#include "update/firmwareupgrader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>

#include <memory>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// An upgrader with its error and end-of-upgrade signals recorded.
struct UpgradeRun
{
    // Must stay the first member: the spies below take its address in their initialisers, and
    // members are built in order of declaration. Destruction goes the other way round, so the
    // spies are gone before the upgrader is.
    FirmwareUpgrader up;
    QSignalSpy errors{&up, &FirmwareUpgrader::errorOccurred};
    QSignalSpy done{&up, &FirmwareUpgrader::upgradeCompleted};
};

} // namespace

// The upgrader against the stand-in HTTPS update server.
class TestUpgrader : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around every row of a data-driven test, not just once a
    // function. The _data functions run before init(), while root and server are still null, so
    // rows may hold only plain values and no paths below the root.
    void init();
    void cleanup();
    void installsEndToEnd();
    void md5MismatchRemovesPackage_data();
    void md5MismatchRemovesPackage();
    void packageLeftInFolder_data();
    void packageLeftInFolder();
    void failingScriptSticks();
    void refusedFileNames_data();
    void refusedFileNames();
    void refusedArchives_data();
    void refusedArchives();
    void refusedConnections_data();
    void refusedConnections();
    void noLengthNoProgress();
    void wholeListRead();
    void stalledTransfer_data();
    void stalledTransfer();
    void sizeBounds_data();
    void sizeBounds();
    void packageNamedLikeOwnPaths_data();
    void packageNamedLikeOwnPaths();
    void scriptFindsRecordingStandIns();
    void longScriptOutputBounded();
    void packageWithoutScript();
    void writeErrorReported();
    void destroyedWhileScriptRuns();

private:
    // Rewrites the version list so 2.8.0 points at name with md5.
    void publish(const QString& name, const QString& md5);
    // The helpers from here on return false instead of using QVERIFY, which returns from the
    // enclosing function without a value. Callers wrap them in QVERIFY so that a failed step ends
    // the test.
    bool checkFinds(FirmwareUpgrader& up, const QString& version);
    // Builds the server's files for 2.8.0, starts it and trusts it.
    bool serve(const QStringList& buildArgs = {}, const QStringList& serveArgs = {});
    // Serves a package of an upgrade.sh with this text and one ota file.
    bool servePackage(const QByteArray& script);
    // Checks, finds 2.8.0 and upgrades until the script step has ended.
    bool upgrade(UpgradeRun& run);
    // Writes a 2.8.0 package of 3 MiB over the served one: bytes beyond the
    // first MiB that a check reading less would miss.
    bool writeLargePackage();

    // Declared before the server, so that even without cleanup() the server would be destroyed
    // first and the folder after it.
    std::unique_ptr<TestRoot> root;
    std::unique_ptr<UpdateServer> server;
};

void TestUpgrader::init()
{
    root = std::make_unique<TestRoot>();
    server = std::make_unique<UpdateServer>();
    // The upgrader calls this hook about a second after a successful upgrade. With an empty one,
    // tests that do not look at the exit are not affected by it; those that do set their own.
    FirmwareUpgrader::setExitHook([] {});
}

void TestUpgrader::cleanup()
{
    // A test's own hook captures its local variables by reference, and those are gone once the
    // test function has returned. The hook is therefore dropped first, also after a test that
    // failed halfway.
    FirmwareUpgrader::setExitHook({});
    server.reset();
    root.reset();
}

// Replaces the whole list, so 2.8.0 is its one record, and has to run before the check that is to
// read it. The size field is 100 for every package whatever its real size. The two-argument arg()
// fills both places in one pass, so a percent sign and digit within name would not be replaced by
// md5.
void TestUpgrader::publish(const QString& name, const QString& md5)
{
    server->writeFile("versionMulti.txt",
                      QStringLiteral("[upgradePath]\n2.8.0\n[v2.8]\n2.8.0;%1;100;%2\n").arg(name, md5).toUtf8());
}

bool TestUpgrader::serve(const QStringList& buildArgs, const QStringList& serveArgs)
{
    // The short-circuit keeps the server from being started on files that failed to build, and the
    // host is trusted only once the server runs.
    if (!server->build(QStringLiteral("2.8.0"), buildArgs) || !server->start(serveArgs))
        return false;
    server->trust();
    return true;
}

// The script travels as a JSON string, so its bytes have to be valid UTF-8. The list is rewritten
// last, with the MD5 of the finished archive; makeTar() tells of a failure by an empty path, and
// then the list stays as serve() left it.
bool TestUpgrader::servePackage(const QByteArray& script)
{
    if (!serve())
        return false;
    const QJsonArray members{QJsonObject{{"name", "upgrade.sh"}, {"data", QString::fromUtf8(script)}},
                             tarMember("ota/root/x.txt")};
    const QString tar = makeTar(server->file("custom.tar"), QJsonDocument(members).toJson(QJsonDocument::Compact));
    if (tar.isEmpty())
        return false;
    publish("custom.tar", md5Of(tar));
    return true;
}

// True means that upgradeCompleted was emitted, not that the upgrade succeeded: the caller still
// reads the flag in done.at(0).at(0). An upgrade refused earlier, say for its MD5 or a bad
// archive, does not emit it, so this returns false after the full 20 seconds.
bool TestUpgrader::upgrade(UpgradeRun& run)
{
    if (!checkFinds(run.up, QStringLiteral("2.8.0")))
        return false;
    run.up.startUpgrade();
    // QSignalSpy::wait() sees only signals that arrive after it is called. One emitted within
    // startUpgrade() itself is already counted, and without the first test the wait would run its
    // 20 seconds and report a failure.
    return run.done.count() == 1 || run.done.wait(20000);
}

// Every check is made as version v2.7.5, so 2.8.0 counts as newer. The spy lives for this call
// alone, which makes at(0) the answer to this check even when the same upgrader has checked
// before. A check that ends in an error emits no completion and gives false after 15 seconds.
bool TestUpgrader::checkFinds(FirmwareUpgrader& up, const QString& version)
{
    QSignalSpy check(&up, &FirmwareUpgrader::updateCheckCompleted);
    up.checkForUpdate(QStringLiteral("v2.7.5"));
    if (!check.wait(15000))
        return false;
    return check.at(0).at(0).toBool() && check.at(0).at(1).toString() == version;
}

void TestUpgrader::installsEndToEnd()
{
    QVERIFY(serve());

    QElapsedTimer clock;
    clock.start();
    // Minus one stands for "not yet", as 0 ms would be a valid reading. Both times come from the
    // same clock, so their difference is the delay between success and exit.
    qint64 exitAt = -1;
    qint64 doneAt = -1;
    FirmwareUpgrader::setExitHook([&] { exitAt = clock.elapsed(); });

    auto up = std::make_unique<FirmwareUpgrader>();
    QCOMPARE(up->getBaseUrl(), server->base());
    QSignalSpy errors(up.get(), &FirmwareUpgrader::errorOccurred);
    QSignalSpy progress(up.get(), &FirmwareUpgrader::downloadProgress);
    QSignalSpy done(up.get(), &FirmwareUpgrader::upgradeCompleted);
    // Notes the moment of the signal itself. Reading the clock after done.wait() returns would add
    // the time the event loop needs to come back and make the delay look shorter.
    connect(up.get(), &FirmwareUpgrader::upgradeCompleted, this, [&] { doneAt = clock.elapsed(); });

    QVERIFY(checkFinds(*up, "2.8.0"));
    up->startUpgrade();
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    // The error list has to be empty even though the upgrade succeeded; on failure the text of the
    // first error is printed, and value() yields an empty default when there is none.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(1).toString()));
    QCOMPARE(up->currentState(), FirmwareUpgrader::StateCompleted);
    QCOMPARE(progress.last().at(2).toInt(), 100);

    // Stored under its last segment, in a folder only we can write.
    const QString pkg = root->path("/dev/tmp/packages/pelorin-2.8.0.tar");
    // The list names firmware/pelorin-2.8.0.tar and the file lies directly in packages, without
    // the firmware folder. Equal sums show that the bytes arrived whole.
    QCOMPARE(md5Of(pkg), md5Of(server->file("firmware/pelorin-2.8.0.tar")));
    struct stat st;
    QCOMPARE(stat(QFile::encodeName(root->path("/dev/tmp")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    // Written by the package's script, so the script did run and knew its version. The staged
    // marker next to it tells the start script that the tree is complete.
    QCOMPARE(root->read("/root/update/upgrade-ran"), QByteArray("2.8.0\n"));
    QVERIFY(QFile::exists(root->path("/root/update/staged")));

    // A second after the success, however late a loaded machine gets there.
    QTRY_VERIFY_WITH_TIMEOUT(exitAt >= 0, 30000);
    // The lower limit is 900 and not 1000 ms because a timer may fire a little early by the
    // elapsed clock.
    QVERIFY2(exitAt - doneAt >= 900 && exitAt - doneAt < 30000, qPrintable(QString::number(exitAt - doneAt)));

    // The program ends: the package goes, the staged tree stays for the start script.
    up.reset();
    // Destroying the upgrader removes the package but must not touch the tree: the start script
    // run below installs from it.
    QVERIFY(!QFile::exists(pkg));
    QVERIFY(QFile::exists(root->path("/root/update/tree/ota/root/pelorin-version.txt")));

    QByteArray out;
    // Plays the next start of the machine inside the test root. The files then lie at their final
    // places and the staged marker is gone, so the same tree is not taken for a new upgrade at the
    // start after that.
    QCOMPARE(runStartScript("/bin/dash", root->root(), &out), 0);
    QCOMPARE(root->read("/root/pelorin-version.txt"), QByteArray("2.8.0\n"));
    QCOMPARE(root->read("/usr/share/pelorin/notes.txt"), QByteArray("firmware 2.8.0\n"));
    QVERIFY(!QFile::exists(root->path("/root/update/staged")));
    // The start script launches the program in the background and may return before the program
    // has written this file, hence the repeated comparison instead of a single one.
    QTRY_COMPARE_WITH_TIMEOUT(root->read("/root/started"), QByteArray("-qws\n"), 10000);
}

namespace {
// MD5 of the file at path with its byte at offset changed.
QString md5WithByteChanged(const QString& path, qint64 offset)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = f.readAll();
    if (offset >= bytes.size())
        return QString();
    // Flipping the lowest bit gives a different byte whatever was there. Writing a fixed value
    // could hit the same byte and leave the sum unchanged.
    bytes[int(offset)] = char(bytes.at(int(offset)) ^ 1);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
} // namespace

// Changes the archive only: the MD5 in the list is then out of date, and the caller has to
// publish() the new one. The repeat count 3 << 20 is 3145728 bytes of x, so the offset (2 << 20) +
// 5 = 2097157 used by the tests lies past the first MiB and still inside the file.
bool TestUpgrader::writeLargePackage()
{
    const QJsonArray members{tarMember("upgrade.sh"),
                             QJsonObject{{"name", "ota/root/pelorin-version.txt"}, {"data", "2.8.0\n"}},
                             QJsonObject{{"name", "ota/root/large.bin"}, {"data", "x"}, {"repeat", 3 << 20}}};
    return !makeTar(server->file("firmware/pelorin-2.8.0.tar"), QJsonDocument(members).toJson(QJsonDocument::Compact))
                .isEmpty();
}

void TestUpgrader::md5MismatchRemovesPackage_data()
{
    QTest::addColumn<bool>("large");  // listed: the MD5 of the package with a byte changed after its first MiB
    QTest::newRow("listed MD5 of other bytes") << false;
    QTest::newRow("package differs after its first MiB") << true;
}

void TestUpgrader::md5MismatchRemovesPackage()
{
    QFETCH(bool, large);
    QVERIFY(serve());
    const QString served = server->file("firmware/pelorin-2.8.0.tar");
    if (large)
        QVERIFY(writeLargePackage());
    // In the large case the listed sum belongs to a package that differs from the served one in a
    // single bit at byte 2097157; otherwise it is 32 zeros, well formed but of other bytes.
    const QString listed = large ? md5WithByteChanged(served, (2 << 20) + 5) : QString(32, QLatin1Char('0'));
    QVERIFY(!listed.isEmpty());
    publish("firmware/pelorin-2.8.0.tar", listed);

    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy downloaded(&up, &FirmwareUpgrader::downloadCompleted);
    QVERIFY(checkFinds(up, "2.8.0"));
    up.startUpgrade();
    QVERIFY(downloaded.wait(15000));
    // The download is reported as failed although each byte arrived, since the sum is part of that
    // step. The upgrader goes back to idle, unlike after a failing script, so the user can try
    // again.
    QCOMPARE(downloaded.at(0).at(0).toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::ChecksumError);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Firmware file MD5 verification failed"));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    QCOMPARE(QDir(root->path("/dev/tmp/packages")).entryList(QDir::Files), QStringList());
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
}

void TestUpgrader::packageLeftInFolder_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("fetched");
    // The second column says whether the package has to come from the server. A file that matches
    // the listed sum saves the transfer; anything else under that name has to be replaced.
    QTest::newRow("verified package: not fetched again") << "same" << false;
    QTest::newRow("other package under the name: fetched again") << "other" << true;
    QTest::newRow("truncated package: fetched again") << "truncated" << true;
    QTest::newRow("verified package of 3 MiB: not fetched again") << "large" << false;
    QTest::newRow("package differing after its first MiB: fetched again") << "late" << true;
}

// A package found in the download folder is used only when its MD5 matches.
void TestUpgrader::packageLeftInFolder()
{
    QFETCH(QString, left);
    QFETCH(bool, fetched);
    QVERIFY(serve());
    // Gives the "other" row a well-formed package of another version. publish() runs after both
    // builds and after the large package is written, so the list names 2.8.0 with the sum of the
    // final file.
    QVERIFY(server->build(QStringLiteral("2.7.9")));
    const QString served = server->file("firmware/pelorin-2.8.0.tar");
    if (left == "large" || left == "late")
        QVERIFY(writeLargePackage());
    // The sum is listed in upper case here, so the upgrader's comparison has to ignore case;
    // otherwise even the untouched package would be fetched again or refused.
    publish("firmware/pelorin-2.8.0.tar", md5Of(served).toUpper());
    QFile source(left == "other" ? server->file("firmware/pelorin-2.7.9.tar") : served);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray content = source.readAll();
    if (left == "truncated")
        content.truncate(content.size() / 2);
    // One bit at byte 2097157 differs from the served file, while length and first two MiB are the
    // same. Comparing sizes or only the beginning would accept this file.
    if (left == "late")
        content[(2 << 20) + 5] = char(content.at((2 << 20) + 5) ^ 1);
    root->write("/dev/tmp/packages/pelorin-2.8.0.tar", content);

    FirmwareUpgrader up;
    QVERIFY(checkFinds(up, "2.8.0"));
    // Made after the check and before the upgrade, so it records the package download alone.
    QSignalSpy progress(&up, &FirmwareUpgrader::downloadProgress);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    up.startUpgrade();
    QVERIFY(done.count() == 1 || done.wait(15000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(!progress.isEmpty(), fetched);
    // Progress signals alone would not prove that nothing was fetched, because a download without
    // a known length emits none (see noLengthNoProgress). The server's request log settles it.
    bool requested = false;
    for (const QString& request : server->requests())
        requested = requested || request.contains("pelorin-2.8.0.tar");
    QCOMPARE(requested, fetched);
    // Whether kept or fetched, the file now in the folder is the served one, and the tree unpacked
    // from it is version 2.8.0 and not the older or damaged content put there.
    QCOMPARE(md5Of(root->path("/dev/tmp/packages/pelorin-2.8.0.tar")), md5Of(served));
    QCOMPARE(root->read("/root/update/tree/ota/root/pelorin-version.txt"), QByteArray("2.8.0\n"));
}

void TestUpgrader::failingScriptSticks()
{
    QVERIFY(serve({"--script-exit", "3"}));
    // Declared before the upgrader because the hook refers to it: the upgrader is then destroyed
    // first.
    bool exited = false;
    FirmwareUpgrader::setExitHook([&] { exited = true; });

    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    QVERIFY(checkFinds(up, "2.8.0"));
    up.startUpgrade();
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::ProcessError);
    QCOMPARE(errors.at(0).at(1).toString(),
             QStringLiteral("Upgrade script execution failed (exit code: 3)\nOutput: upgrade script for 2.8.0\n"));
    // Failed is a state the upgrader stays in, since the script may have done part of its work. A
    // download or archive error leads back to idle instead.
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateFailed);
    // Nothing is left for the start script.
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
    QVERIFY(!QFile::exists(root->path("/root/update/staged")));

    // The refusal comes within the call, so the second error is counted without a wait. The text
    // speaks of an operation in progress although none runs: the failed state counts as busy.
    up.checkForUpdate(QStringLiteral("v2.7.5"));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(1).toString(), QStringLiteral("Operation already in progress"));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateFailed);
    // Longer than the second after which a success calls the hook, so a hook armed by mistake
    // would have fired by now.
    QTest::qWait(1300);
    QVERIFY(!exited);
}

void TestUpgrader::refusedFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("dot-dot") << "../../pelorin-2.8.0.tar";
    QTest::newRow("backslash") << "firmware\\pelorin-2.8.0.tar";
    QTest::newRow("URL scheme") << "https://127.0.0.1:1/pelorin-2.8.0.tar";
}

void TestUpgrader::refusedFileNames()
{
    QFETCH(QString, name);
    QVERIFY(serve());
    // The MD5 is that of a real package, so the name is the one thing wrong with this record.
    publish(name, md5Of(server->file("firmware/pelorin-2.8.0.tar")));

    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    // The check still offers 2.8.0: the file name is judged when the upgrade starts, not when the
    // list is read.
    QVERIFY(checkFinds(up, "2.8.0"));
    // Counted after the check, whose own request for the list is in the log already. The short
    // wait further down gives a request sent by mistake time to show up.
    const int before = server->requests().size();
    up.startUpgrade();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::FileError);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Invalid firmware file name"));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    QTest::qWait(200);
    QCOMPARE(server->requests().size(), before);
}

void TestUpgrader::refusedArchives_data()
{
    QTest::addColumn<QJsonArray>("members");
    // A new name for each run, so the search for stray files in the shared temporary folder cannot
    // hit those of an earlier or parallel run.
    const QString t = QStringLiteral("evil-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonObject script = tarMember("upgrade.sh");
    // Steps above the root directory stay at the root, so this climbs all the way up from a
    // shallower folder too and comes down again in the temporary folder, where the test can look
    // for the file.
    const QString deep = QStringLiteral("../../../../../../../../../../../..") + QDir::tempPath();
    QTest::newRow("dot-dot member") << QJsonArray{script, tarMember(deep + "/" + t + "-dots")};
    QTest::newRow("absolute member") << QJsonArray{script, tarMember(QDir::tempPath() + "/" + t + "-abs")};
    // No name in this archive leaves the tree by itself: the first member makes ota/out a link to
    // the temporary folder, and the second would be written through it. Checking names alone does
    // not catch this.
    QTest::newRow("file through a link out")
        << QJsonArray{script, tarMember("ota/out", "sym", QDir::tempPath()), tarMember("ota/out/" + t + "-link")};
    QTest::newRow("fifo") << QJsonArray{script, tarMember("ota/" + t + "-fifo", "fifo")};
    QTest::newRow("name ending like the installer's copies")
        << QJsonArray{script, tarMember("ota/" + t + ".pelorin-new")};
    QTest::newRow("script is a link") << QJsonArray{tarMember("upgrade.sh", "sym", "/bin/true"),
                                                    tarMember("ota/" + t + "-x")};
}

void TestUpgrader::refusedArchives()
{
    QFETCH(QJsonArray, members);
    QVERIFY(serve());
    const QString tar = makeTar(server->file("evil.tar"), QJsonDocument(members).toJson(QJsonDocument::Compact));
    QVERIFY(!tar.isEmpty());
    publish("evil.tar", md5Of(tar));

    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy extracted(&up, &FirmwareUpgrader::extractionCompleted);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    QVERIFY(checkFinds(up, "2.8.0"));
    up.startUpgrade();
    // Failure is reported by extractionCompleted with false; upgradeCompleted must stay silent, as
    // the script step was never reached.
    QVERIFY(extracted.count() == 1 || extracted.wait(15000));
    QCOMPARE(extracted.at(0).at(0).toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::FileError);
    QVERIFY2(errors.at(0).at(1).toString().startsWith("Invalid firmware package: "),
             qPrintable(errors.at(0).at(1).toString()));
    QVERIFY(done.isEmpty());
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
    QVERIFY(!QFile::exists(root->path("/dev/tmp/packages/evil.tar")));

    // Nothing of the archive was written anywhere below the temporary folder.
    const QString token = members.last().toObject().value("name").toString().section('/', -1);
    // (Folders of other tests come and go meanwhile: find's complaints and
    // status are not ours to judge, only what it lists.)
    QProcess find;
    find.setProcessChannelMode(QProcess::SeparateChannels);
    // The token member has to be the last one in each row. Its last path segment is cut to 41
    // characters, 5 of "evil-" and 36 of the UUID, which drops endings such as -dots or
    // .pelorin-new and finds every variant. The served evil.tar itself does not match.
    find.start("find", {QDir::tempPath(), "-xdev", "-name", token.left(41) + "*"});
    QVERIFY(find.waitForFinished(60000));
    QCOMPARE(find.readAllStandardOutput(), QByteArray());
}

void TestUpgrader::refusedConnections_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FirmwareUpgrader::ErrorCode>("code");
    QTest::addColumn<QString>("message");
    const auto net = FirmwareUpgrader::NetworkError;
    // The messages are beginnings, not whole texts, because what follows "Network error: " comes
    // from the network library and can differ between systems.
    QTest::newRow("untrusted certificate") << "untrusted" << net << "Network error: ";
    QTest::newRow("http base address") << "http" << net << "Network error: Only https update addresses are allowed";
    QTest::newRow("redirect not followed") << "redirect" << net
                                           << "Failed to download version file: Unexpected HTTP status 302";
    QTest::newRow("list missing, reported once") << "missing" << net << "Network error: ";
    QTest::newRow("records in a section without v") << "release" << FirmwareUpgrader::ParseError
                                                    << "Failed to parse version file";
}

void TestUpgrader::refusedConnections()
{
    QFETCH(QString, kind);
    QFETCH(FirmwareUpgrader::ErrorCode, code);
    QFETCH(QString, message);
    QVERIFY(server->build("2.8.0"));
    // Removed or rewritten before the server starts, so the first request already meets the
    // changed list.
    if (kind == "missing")
        QFile::remove(server->file("versionMulti.txt"));
    if (kind == "release")
        server->writeFile("versionMulti.txt", "[upgradePath]\n2.8.0\n[release]\n2.8.0;p.tar;1;aa\n");
    if (kind == "redirect") {
        // The target is a local port that the test does not serve. The expected text names status
        // 302, so the upgrader has to stop at the redirect instead of reporting a failed
        // connection to that port.
        QVERIFY(server->start({"--redirect", "https://127.0.0.1:9/v2_q52/us/versionMulti.txt"}));
    } else {
        QVERIFY(server->start());
    }
    if (kind == "untrusted")
        server->setHost();
    else
        server->trust();

    FirmwareUpgrader up;
    if (kind == "http")
        up.setBaseUrl(QStringLiteral("http://%1/v2_q52/us").arg(server->host()));
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy check(&up, &FirmwareUpgrader::updateCheckCompleted);
    up.checkForUpdate(QStringLiteral("v2.7.5"));
    // The http address can be refused within checkForUpdate(), before the wait begins; the count
    // covers that case.
    QVERIFY(errors.count() == 1 || errors.wait(15000));
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), code);
    QVERIFY2(errors.at(0).at(1).toString().startsWith(message), qPrintable(errors.at(0).at(1).toString()));
    // One failed request can surface in more than one way, so the event loop runs on for a moment
    // and the count must still be one.
    QTest::qWait(300);
    QCOMPARE(errors.size(), 1);
    QVERIFY(check.isEmpty());
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    if (kind == "http")
        QCOMPARE(server->requests(), QStringList());
}

void TestUpgrader::noLengthNoProgress()
{
    QVERIFY(serve({}, {"--no-length"}));
    FirmwareUpgrader up;
    QSignalSpy progress(&up, &FirmwareUpgrader::downloadProgress);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    QVERIFY(checkFinds(up, "2.8.0"));
    up.startUpgrade();
    QVERIFY(done.wait(20000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    // Without a length there is no total to work out a percentage from. The upgrade succeeds all
    // the same; only the progress signal is missing.
    QVERIFY(progress.isEmpty());
}

// A NUL, invalid UTF-8 and a missing final line break hide nothing of the list.
void TestUpgrader::wholeListRead()
{
    QVERIFY(serve());
    const QString md5 = md5Of(server->file("firmware/pelorin-2.8.0.tar"));
    // The length 48 is given because the constructor would otherwise stop at the NUL, after 11
    // bytes. It has to follow any change of the literal: 21 bytes for the first line with its
    // break, 14 for the section, 6 for the version, 7 for [v2.8]. The record after it ends without
    // a line break.
    server->writeFile("versionMulti.txt", QByteArray("# stand-in \0 list \xff\xfe\n[upgradePath]\n2.8.0\n[v2.8]\n", 48)
                                              + "2.8.0;firmware/pelorin-2.8.0.tar;100;" + md5.toUtf8());
    FirmwareUpgrader up;
    QVERIFY(checkFinds(up, "2.8.0"));
    QCOMPARE(up.getTargetFirmware().md5, md5);
}

void TestUpgrader::stalledTransfer_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");
    // The stall bound limits the silence between bytes, the deadline the whole transfer; a
    // deadline of 0 leaves the upgrader's own in place.
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QString>("message");
    const QString stalled = QStringLiteral("Network error: Transfer stalled: no data for 0.4 s");
    const QString slow = QStringLiteral("Network error: Transfer not finished within 1.5 s");
    QTest::newRow("list: no answer") << "head" << "versionMulti.txt" << 400 << 0 << stalled;
    QTest::newRow("list: half a body, then silence") << "body" << "versionMulti.txt" << 400 << 0 << stalled;
    // A byte every 100 ms never lets the 2000 ms stall bound expire, so only the deadline of 1500
    // ms can end this transfer.
    QTest::newRow("list: a byte every 0.1 s") << "trickle" << "versionMulti.txt" << 2000 << 1500 << slow;
    QTest::newRow("package: no answer") << "head" << ".tar" << 400 << 0 << stalled;
    QTest::newRow("package: half a body, then silence") << "body" << ".tar" << 400 << 0 << stalled;
    QTest::newRow("package: a byte every 0.1 s") << "trickle" << ".tar" << 2000 << 1500 << slow;
}

// A server that stops sending ends the request with a network error; the
// upgrader is idle again and the next check works.
void TestUpgrader::stalledTransfer()
{
    QFETCH(QString, mode);
    QFETCH(QString, path);
    QFETCH(int, stallMs);
    QFETCH(int, deadlineMs);
    QFETCH(QString, message);
    // The server stalls only as long as this file exists, so the test can switch the fault on and
    // off while the server runs.
    const QString flag = root->path("/stall-flag");
    root->write("/stall-flag", "");
    QVERIFY(serve({}, {"--stall", mode, "--stall-path", path, "--stall-while", flag}));

    FirmwareUpgrader up;
    QCOMPARE(up.transferTimeout(), 30000);
    up.setTransferTimeout(stallMs);
    if (deadlineMs > 0)
        up.setTransferDeadlines(deadlineMs, deadlineMs);
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy check(&up, &FirmwareUpgrader::updateCheckCompleted);
    const bool package = path == QLatin1String(".tar");
    if (package) {
        // A package can only be requested after a successful check, so the fault is off during the
        // check and on again before the upgrade starts.
        QFile::remove(flag);
        QVERIFY(checkFinds(up, "2.8.0"));
        root->write("/stall-flag", "");
    }

    QElapsedTimer t;
    t.start();
    if (package)
        up.startUpgrade();
    else
        up.checkForUpdate(QStringLiteral("v2.7.5"));
    // Waits longer than the latest end accepted below, 1500 + 30000 = 31500 ms, so that a transfer
    // ending too late is reported with its time and not just as a missing signal.
    QVERIFY(errors.wait(40000));
    const qint64 took = t.elapsed();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::NetworkError);
    QCOMPARE(errors.at(0).at(1).toString(), message);
    const int bound = deadlineMs > 0 ? deadlineMs : stallMs;
    // Not before the bound; after it only as late as a loaded machine runs.
    QVERIFY2(took >= bound * 9 / 10 && took < bound + 30000, qPrintable(QString::number(took)));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    // In the package rows half a file may have been received; it must not stay in the folder.
    QCOMPARE(QDir(root->path("/dev/tmp/packages")).entryList(QDir::Files), QStringList());

    QTest::qWait(300);
    QCOMPARE(errors.size(), 1);
    QFile::remove(flag);
    check.clear();
    // The same upgrader is used again on purpose: timers or a request left over from the failed
    // transfer would disturb this check or add a second error.
    QVERIFY(checkFinds(up, "2.8.0"));
    QCOMPARE(errors.size(), 1);
}

void TestUpgrader::sizeBounds_data()
{
    QTest::addColumn<QString>("serveOption");
    QTest::addColumn<QList<qint64>>("limits");  // list, package, member, unpacked
    QTest::addColumn<bool>("duringCheck");
    QTest::addColumn<QString>("message");
    const QString noLength = QStringLiteral("--no-length");
    // Only the bound under test is set. A 0 is not a cap of zero bytes: the package rows pass 0
    // for the list and still read it.
    const QList<qint64> list{1000, 0, 0, 0};
    const QList<qint64> package{0, 4096, 0, 0};
    QTest::newRow("list over its cap") << "" << list << true
                                       << "Failed to download version file: larger than 1000 bytes";
    // With a length the size is known from the header. Without one it shows only by counting the
    // bytes as they arrive, so both ways need a row.
    QTest::newRow("list over its cap, sent without a length")
        << noLength << list << true << "Failed to download version file: larger than 1000 bytes";
    QTest::newRow("package over its cap") << "" << package << false << "Firmware download failed: larger than 4096 bytes";
    QTest::newRow("package over its cap, sent without a length")
        << noLength << package << false << "Firmware download failed: larger than 4096 bytes";
    // Sixteen bytes are less than the script holds, so the first member already breaks the bound;
    // the message names it. In the next row each member is free and their sum is what counts.
    QTest::newRow("member over its bound") << "" << QList<qint64>{0, 0, 16, 0} << false
                                           << "Invalid firmware package: member too large: upgrade.sh";
    QTest::newRow("members together over the bound") << "" << QList<qint64>{0, 0, 0, 16} << false
                                                     << "Invalid firmware package: unpacked size too large";
}

// The list, the package and what it unpacks to are bounded; past a bound the
// step fails, nothing stays behind and the upgrader is idle.
void TestUpgrader::sizeBounds()
{
    QFETCH(QString, serveOption);
    QFETCH(QList<qint64>, limits);
    QFETCH(bool, duringCheck);
    QFETCH(QString, message);
    QVERIFY(serve({}, serveOption.isEmpty() ? QStringList() : QStringList{serveOption}));
    if (duringCheck) {
        // A comment line of 5003 bytes with its marks and line break takes the list well over 1000
        // bytes while its records stay valid, so size is the only reason to refuse it.
        QByteArray list = "# " + QByteArray(5000, 'x') + "\n";
        QFile f(server->file("versionMulti.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        server->writeFile("versionMulti.txt", list + f.readAll());
    }
    FirmwareUpgrader up;
    up.setSizeLimits(limits[0], limits[1], limits[2], limits[3]);
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    if (duringCheck) {
        up.checkForUpdate(QStringLiteral("v2.7.5"));
    } else {
        QVERIFY(checkFinds(up, "2.8.0"));
        up.startUpgrade();
    }
    QVERIFY(errors.count() == 1 || errors.wait(15000));
    QCOMPARE(errors.at(0).at(1).toString(), message);
    QTest::qWait(200);
    QCOMPARE(errors.size(), 1);
    QVERIFY(done.isEmpty());
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    QCOMPARE(QDir(root->path("/dev/tmp/packages")).entryList(QDir::Files), QStringList());
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
    QVERIFY(!QFile::exists(root->path("/root/update/staged")));
}

void TestUpgrader::packageNamedLikeOwnPaths_data()
{
    // Names that the upgrader uses itself, such as staged and tree in its update folder or
    // packages for the downloads. A package stored or unpacked in the wrong place would overwrite
    // one of them.
    QTest::addColumn<QString>("name");
    for (const char* name : {"staged", "extract", "ota", "packages", "tree", "update"})
        QTest::newRow(name) << name;
}

// Package names never meet the upgrader's own files and folders.
void TestUpgrader::packageNamedLikeOwnPaths()
{
    QFETCH(QString, name);
    QVERIFY(serve());
    // QFile::copy() does not overwrite and returns false if the target exists, so a name already
    // taken in the server's folder would end the test here.
    QVERIFY(QFile::copy(server->file("firmware/pelorin-2.8.0.tar"), server->file(name)));
    publish(name, md5Of(server->file(name)));

    UpgradeRun run;
    QVERIFY(upgrade(run));
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.value(0).value(1).toString()));
    QCOMPARE(run.done.at(0).at(0).toBool(), true);
    QCOMPARE(md5Of(root->path("/dev/tmp/packages/") + name), md5Of(server->file(name)));
    QVERIFY(QFile::exists(root->path("/root/update/staged")));

    QByteArray out;
    // A staged marker alone could be the package itself under that name. Installing from the tree
    // shows that marker and tree are the real ones.
    QCOMPARE(runStartScript("/bin/dash", root->root(), &out), 0);
    QCOMPARE(root->read("/root/pelorin-version.txt"), QByteArray("2.8.0\n"));
    // The program it starts in the background is done before the root goes.
    QTRY_COMPARE_WITH_TIMEOUT(root->read("/root/started"), QByteArray("-qws\n"), 10000);
}

// On the desktop the package's script finds the recording stand-ins first:
// nothing it runs takes the machine down or sets its clock.
void TestUpgrader::scriptFindsRecordingStandIns()
{
    // The script refuses to go on unless every one of them is a stand-in.
    QVERIFY(servePackage("#!/bin/sh\n"
                         "for p in reboot poweroff halt rmmod date hwclock; do\n"
                         "    case \"$(command -v $p)\" in\n"
                         "        \"$PELORIN_ROOT\"/standin/bin/*) ;;\n"
                         "        *) echo \"not a stand-in: $p\"; exit 9 ;;\n"
                         "    esac\n"
                         "done\n"
                         "reboot\npoweroff\nhalt -f\nrmmod 8821cs\ndate -s '2020-01-01 00:00:00'\nhwclock -w\n"
                         "[ \"$(date +%Y)\" -ge 2024 ] || exit 8\n"));
    // If the script finds a real command it prints its name and exits with 9 before running any of
    // them, and the message of the failed upgrade shows that line. Exit 8 means that the date
    // command changed the clock or no longer answers.
    UpgradeRun run;
    QVERIFY(upgrade(run));
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.value(0).value(1).toString()));
    QCOMPARE(run.done.at(0).at(0).toBool(), true);
    // The record joins the arguments with spaces, so the quotes around the date and time are gone.
    // The later query date +%Y is not in the list: only calls that would act on the machine are
    // recorded.
    QCOMPARE(root->recordedActions(), (QStringList{"reboot", "poweroff", "halt -f", "rmmod 8821cs",
                                                   "date -s 2020-01-01 00:00:00", "hwclock -w"}));
}

// A script that prints without end: the error message keeps its last part.
void TestUpgrader::longScriptOutputBounded()
{
    QVERIFY(servePackage("#!/bin/sh\n"
                         "i=0\nwhile [ $i -lt 4000 ]; do echo \"line $i of some length to fill the output\"; "
                         "i=$((i + 1)); done\n"
                         "echo last line\nexit 3\n"));
    UpgradeRun run;
    // upgrade() gives true here as well, because the script step ended; that it failed is read
    // from the flag in the next line.
    QVERIFY(upgrade(run));
    QCOMPARE(run.done.at(0).at(0).toBool(), false);
    const QString message = run.errors.at(0).at(1).toString();
    QVERIFY2(message.startsWith("Upgrade script execution failed (exit code: 3)\nOutput: ..."), qPrintable(message.left(80)));
    QVERIFY(message.endsWith("\nlast line\n"));
    // The script prints about 175 kB: 4000 lines of 41 to 44 bytes. The message must stay below
    // 17408 characters, dots and opening text included.
    QVERIFY2(message.size() < 17 * 1024, qPrintable(QString::number(message.size())));
}

void TestUpgrader::packageWithoutScript()
{
    QVERIFY(serve());
    const QString tar = makeTar(server->file("noscript.tar"),
                                QJsonDocument(QJsonArray{tarMember("ota/root/x.txt")}).toJson(QJsonDocument::Compact));
    QVERIFY(!tar.isEmpty());
    publish("noscript.tar", md5Of(tar));
    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy done(&up, &FirmwareUpgrader::upgradeCompleted);
    QVERIFY(checkFinds(up, "2.8.0"));
    up.startUpgrade();
    // upgradeCompleted is emitted with false although no script ever ran: unpacking succeeded and
    // the step after it failed. The state is idle and not failed, since nothing of the package was
    // executed.
    QVERIFY(done.wait(15000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::FileError);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Upgrade script not found: upgrade.sh"));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
}

void TestUpgrader::writeErrorReported()
{
    QVERIFY(serve());
    FirmwareUpgrader up;
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy downloaded(&up, &FirmwareUpgrader::downloadCompleted);
    // The check comes before the limit is lowered, so the limit is in force for the package
    // download and little else.
    QVERIFY(checkFinds(up, "2.8.0"));

    // Files of this process may not grow past 4 KiB: the 10 KiB package
    // cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays as it was, so the old value can be
    // restored without privileges. SIGXFSZ is ignored because its default action ends the process;
    // ignored, the write fails with an error the upgrader can report.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    up.startUpgrade();
    const bool finished = downloaded.wait(15000);
    // Restored before the result is looked at: a failing QVERIFY returns at once and would leave
    // the limit in force for the tests that follow and for processes they start.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(finished);

    QCOMPARE(downloaded.at(0).at(0).toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<FirmwareUpgrader::ErrorCode>(), FirmwareUpgrader::FileError);
    QVERIFY2(errors.at(0).at(1).toString().startsWith("Cannot write firmware file: "),
             qPrintable(errors.at(0).at(1).toString()));
    QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
    QCOMPARE(QDir(root->path("/dev/tmp/packages")).entryList(QDir::Files), QStringList());
}

void TestUpgrader::destroyedWhileScriptRuns()
{
    QVERIFY(serve({"--script-sleep", "300"}));
    auto up = std::make_unique<FirmwareUpgrader>();
    QVERIFY(checkFinds(*up, "2.8.0"));
    up->startUpgrade();
    // Destroying the upgrader earlier, during download or unpacking, would not test a running
    // script, so the test waits for the upgrading state first.
    QTRY_COMPARE_WITH_TIMEOUT(up->currentState(), FirmwareUpgrader::StateUpgrading, 15000);
    QElapsedTimer t;
    t.start();
    // The clock times this call alone. The script would sleep for 300 seconds, so returning within
    // 60 means that the destructor ended it.
    up.reset();
    // The script is ended, not waited out.
    QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
    // A half-done upgrade is never installed at the next start.
    QVERIFY(!QFile::exists(root->path("/root/update/tree")));
    // Without this marker the start script has nothing to install; the package is removed too, so
    // the next run begins with a new download.
    QVERIFY(!QFile::exists(root->path("/root/update/staged")));
    QVERIFY(!QFile::exists(root->path("/dev/tmp/packages/pelorin-2.8.0.tar")));
}

QTEST_MAIN(TestUpgrader)
#include "tst_upgrader.moc"
