/*
 * Checks what happens when the program starts, from single helpers up to the built program run as
 * a child process. Most tests are table driven: a _data slot fills rows and the slot of the same
 * name runs once for each. Tests that touch files build their own TestRoot and compare contents
 * and modes below it, so rows do not see each other's files. The one Application made in main is
 * shared by all tests, so its translator carries over from row to row. The same binary has a
 * second role: started with --emit-messages it only prints log lines, which the message test reads
 * back.
 */
#include "app/startup.h"
#include "core/application.h"
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "core/durablefile.h"
#include "core/filereplacer.h"
#include "core/gdata.h"
#include "core/messagehandler.h"
#include "tests/support/testroot.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Gives -1 when the file cannot be examined, which equals no expected mode and so fails the
// comparison. The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// An unset variable and an empty one both fall back to the folder compiled in.
QString binaryDir()
{
    const QString dir = qEnvironmentVariable("PELORIN_BINARY_DIR");
    return dir.isEmpty() ? QStringLiteral(PELORIN_TEST_BINARY_DIR) : dir;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void replaceIfDifferent_data();
    void replaceIfDifferent();
    void messageHandler();
    void languageMap_data();
    void languageMap();
    void localTime_data();
    void localTime();
    void hubInit_data();
    void hubInit();
    void durableWriteKeepsOldOnFailure();
    void durableWriteMaskReadOnce();
    void interruptedWritesRemoved();
    void programFirstAndSecondStart();
};

void TestStartup::replaceIfDifferent_data()
{
    QTest::addColumn<QString>("target");          // "missing", "same", "different"
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("mode");
    QTest::newRow("missing target copied 0700") << "missing" << true << true << 0700;
    QTest::newRow("missing target copied 0600") << "missing" << false << true << 0600;
    // The mode stays 0644 although executable is true: equal contents mean that neither the data
    // nor the permissions are touched.
    QTest::newRow("identical target kept") << "same" << true << false << 0644;
    QTest::newRow("different target replaced") << "different" << true << true << 0700;
}

void TestStartup::replaceIfDifferent()
{
    QFETCH(QString, target);
    QFETCH(bool, executable);
    QFETCH(bool, written);
    QFETCH(int, mode);
    TestRoot root;
    const QByteArray script = "#!/bin/sh\necho hi\n";
    const QString source = root.write("/src/script.sh", script);
    const QString dest = root.path("/root/deep/er/script.sh");
    // In the "missing" rows the test puts nothing at the target, so the call has to deal with an
    // absent file. The other rows start at 0644, a mode that differs from 0700, so a replacement
    // shows in the mode as well as in the contents.
    if (target != QLatin1String("missing")) {
        root.write("/root/deep/er/script.sh", target == QLatin1String("different") ? "old" : script);
        ::chmod(QFile::encodeName(dest).constData(), 0644);
    }
    QCOMPARE(FileReplacer::replaceIfDifferent(source, dest, executable), written);
    QCOMPARE(root.read("/root/deep/er/script.sh"), script);
    QCOMPARE(modeOf(dest), mode);
    // A source that does not exist reports false, even with a target in place.
    QVERIFY(!FileReplacer::replaceIfDifferent(root.path("/src/none"), dest, true));
}

// A fatal message aborts the process, so the messages are sent from a second copy of this test
// binary and only its error stream is examined.
void TestStartup::messageHandler()
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--emit-messages"});
    child.start();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);  // abort() after the fatal line
    QByteArray err = child.readAllStandardError();
    // Under user-mode emulation the emulator reports the abort on the same stream.
    const int emulator = err.indexOf("qemu: uncaught target signal");
    if (emulator >= 0)
        err.truncate(emulator);
    // The "%s%n" must come out literally, so the handler may not use a message as a format string.
    // Debug and info lines carry no prefix, critical and fatal ones do, and the warning sent
    // between them leaves no line at all.
    QCOMPARE(err, QByteArray("debug %s%n\ninfo line\nCritical: critical ümlaut\nFatal: fatal end\n"));
}

void TestStartup::languageMap_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("translatedFail");
    QTest::newRow("English") << "English" << "en_US" << "Fail";
    QTest::newRow("Chinese") << "Chinese" << "zh_CN" << QStringLiteral("失败");
    QTest::newRow("Spanish") << "Spanish" << "es_ES" << "Error";
    // This row follows the Spanish one on purpose of its result: "Fail" comes back only if the
    // earlier translator is gone.
    QTest::newRow("empty") << "" << "" << "Fail";
    QTest::newRow("other") << "German" << "" << "Fail";
}

void TestStartup::languageMap()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    QFETCH(QString, translatedFail);
    QCOMPARE(Application::localeForLanguage(language), locale);
    auto* app = static_cast<Application*>(QCoreApplication::instance());
    // Rows without a locale ask for an unknown one instead. That switch must report failure and
    // also remove the translator left by the row before, which the two comparisons below confirm.
    if (!locale.isEmpty())
        QVERIFY(app->switchLanguage(locale));
    else
        QVERIFY(!app->switchLanguage(QStringLiteral("xx_XX")));
    QCOMPARE(QCoreApplication::translate("GData", "Fail"), translatedFail);
    QCOMPARE(app->m_pTranslator != nullptr, !locale.isEmpty());
}

void TestStartup::localTime_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("local");
    // 5.5 hours times 3600 is 19800 s, so 10:00 becomes 15:30.
    QTest::newRow("5.5 adds 19800 s") << "5.5" << "2026-03-01 10:00:00" << "2026-03-01 15:30:00";
    QTest::newRow("-11") << "-11" << "2026-03-01 10:00:00" << "2026-02-28 23:00:00";
    QTest::newRow("-1 before midnight") << "-1" << "2026-01-01 00:30:00" << "2025-12-31 23:30:00";
    QTest::newRow("empty") << "" << "2026-03-01 10:00:00" << "2026-03-01 10:00:00";
    QTest::newRow("not a number") << "abc" << "2026-03-01 10:00:00" << "2026-03-01 10:00:00";
    // From here to "inf" the zone is out of range or not finite, and the time must come back
    // unchanged, as it does for text that is no number.
    QTest::newRow("absurd") << "99" << "2026-03-01 10:00:00" << "2026-03-01 10:00:00";
    QTest::newRow("nan") << "nan" << "2026-03-01 10:00:00" << "2026-03-01 10:00:00";
    QTest::newRow("inf") << "inf" << "2026-03-01 10:00:00" << "2026-03-01 10:00:00";
    // 0.0001 h is 0.36 s. Added as a fraction to 10:00:00.900 it would reach 10:00:01; cut to
    // whole seconds it is 0 and the clock stays at 10:00:00.
    QTest::newRow("truncated to seconds") << "0.0001" << "2026-03-01 10:00:00.900" << "2026-03-01 10:00:00";
}

void TestStartup::localTime()
{
    QFETCH(QString, zone);
    QFETCH(QString, system);
    QFETCH(QString, local);
    QDateTime sys = QDateTime::fromString(system, system.contains('.') ? "yyyy-MM-dd hh:mm:ss.zzz"
                                                                        : "yyyy-MM-dd hh:mm:ss");
    // Relabels the parsed clock reading as UTC without shifting it. Left as local time, the
    // results could depend on the time zone of the machine running the test.
    sys.setTimeSpec(Qt::UTC);
    QCOMPARE(GData::localTimeFor(sys, zone).toString("yyyy-MM-dd hh:mm:ss"), local);
}

void TestStartup::hubInit_data()
{
    QTest::addColumn<QByteArray>("config");        // "" = no file
    QTest::addColumn<QByteArray>("calibration");   // "" = no file
    QTest::addColumn<QByteArray>("configAfter");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<int>("pitchOffset");
    QTest::addColumn<int>("distanceOffset");
    QTest::addColumn<QString>("entry19");

    // A full line has 21 entries separated by bars. Counting from 0, entry 16 is the auto start
    // flag, 17 the pitch offset and 18 the distance offset.
    const QByteArray def = "225|1|50|5|5|1920*1080|localhost:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email";
    QTest::newRow("fresh device") << QByteArray() << QByteArray() << def << false << 0 << 0 << "0";
    // Any doubt about the flag being just 0 or 1 is settled here: 2 also turns auto start on,
    // while "on" in the next row does not. Both lines stay in the file as they were.
    QTest::newRow("auto start 2")
        << QByteArray("225|1|50|5|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||2|4|7|0|a@b.c") << QByteArray()
        << QByteArray("225|1|50|5|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||2|4|7|0|a@b.c") << true << 4 << 7 << "4";
    QTest::newRow("auto start letters")
        << QByteArray("225|1|50|5|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||on|0|0|0|x") << QByteArray()
        << QByteArray("225|1|50|5|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||on|0|0|0|x") << false << 0 << 0 << "0";
    // The calibration file holds the distance first and the pitch second, the reverse of the
    // config line: "12,-3" gives distance 12 and pitch -3. The config file keeps its 1 and 2.
    QTest::newRow("calibration file wins in memory")
        << QByteArray("225|1|50|5|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||0|1|2|0|x") << QByteArray("12,-3\n")
        << QByteArray("225|1|50|5|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||0|1|2|0|x") << false << -3 << 12 << "-3";
    // The seven entries present are kept and the other fourteen are filled from the defaults. The
    // calibration "5" has no second number, so both offsets stay 0.
    QTest::newRow("short line repaired")
        << QByteArray("300|2|40|6|5|1920*1080|h:1") << QByteArray("5")
        << QByteArray("300|2|40|6|5|1920*1080|h:1|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email")
        << false << 0 << 0 << "0";
}

void TestStartup::hubInit()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, calibration);
    QFETCH(QByteArray, configAfter);
    QFETCH(bool, autoStart);
    QFETCH(int, pitchOffset);
    QFETCH(int, distanceOffset);
    QFETCH(QString, entry19);
    TestRoot root;
    if (!config.isEmpty())
        root.write("/root/CAMCFG/config.txt", config);
    if (!calibration.isEmpty())
        root.write("/root/CAMCFG/sensor_calibration.txt", calibration);
    GData hub;
    hub.Init(static_cast<QApplication*>(QCoreApplication::instance()));
    QCOMPARE(root.read("/root/CAMCFG/config.txt"), configAfter);
    QCOMPARE(bool(hub.m_bAutoStart), autoStart);
    QCOMPARE(int(hub.m_nPitchOffset), pitchOffset);
    QCOMPARE(int(hub.m_nDistanceOffset), distanceOffset);
    // The text copy in the settings object has to follow the number in the hub, also when the
    // calibration file supplied it.
    QCOMPARE(hub.m_pCamCfg->m_strPitchOffset, entry19);
    QCOMPARE(hub.m_nPreviewBrightness.load(), hub.m_nExposure);
    if (config.isEmpty()) {
        QCOMPARE(hub.m_nClockScreen, -1);
        QCOMPARE(hub.m_nClockShutdown, -1);
        QCOMPARE(hub.m_nRegion, 0);
    }
}

void TestStartup::durableWriteKeepsOldOnFailure()
{
    TestRoot root;
    const QString path = root.write("/root/CAMCFG/result.txt", "old\n");
    QVERIFY(DurableFile::write(path, "new\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(root.read("/root/CAMCFG/result.txt"), QByteArray("new\n"));
    // The mode comes from the permissions passed to the write, here owner read and write.
    QCOMPARE(modeOf(path), 0600);
    // A target whose folder is missing fails and writes nothing anywhere.
    QVERIFY(!DurableFile::write(root.path("/nowhere/x.txt"), "data"));
    QVERIFY(!QFile::exists(root.path("/nowhere")));
    // A directory in the way of the rename: the write fails, the folder stays.
    QDir().mkpath(root.path("/root/CAMCFG/busy/inner"));
    QVERIFY(!DurableFile::write(root.path("/root/CAMCFG/busy"), "data"));
    QVERIFY(QFileInfo(root.path("/root/CAMCFG/busy/inner")).isDir());
}

void TestStartup::durableWriteMaskReadOnce()
{
    // The mask of the process at its start; the write never touches it, so a
    // file another thread creates meanwhile keeps its own mode.
    const mode_t initial = ::umask(022);
    ::umask(initial);
    // umask can only be read by setting it, hence the set and restore pair above.
    QCOMPARE(DurableFile::processUmask(), unsigned(initial));
    TestRoot root;
    // A different mask during the write shows which one is used. With an initial mask of 022 the
    // file must get 0644; applying the current 0077 would give 0600.
    const mode_t other = ::umask(0077);
    const QString path = root.path("/root/CAMCFG/new.txt");
    QVERIFY(DurableFile::write(path, "x"));
    ::umask(other);
    QCOMPARE(modeOf(path), int(0666 & ~initial));
}

void TestStartup::interruptedWritesRemoved()
{
    TestRoot root;
    // Each name is a known target followed by a dot and six letters or digits.
    const QStringList leftovers{
        "/root/CAMCFG/config.txt.Ab3dE9", "/root/CAMCFG/result.txt.x1Y2z3", "/root/CAMCFG/sensor_calibration.txt.000000",
        "/root/app_guard.sh.QwErTy", "/tmp/camera.txt.zzzzzz", "/root/pelorin.tmp.a1B2c3", "/root/update/staged.XyZ123",
    };
    // Near misses that must survive: a suffix of three or seven characters, an unknown base name,
    // the plain targets themselves, and a file deeper in the update tree.
    const QStringList kept{
        "/root/CAMCFG/result.txt", "/root/CAMCFG/result.txt.bak", "/root/CAMCFG/result.txt.Ab3dE9x",
        "/root/CAMCFG/notes.txt.Ab3dE9", "/root/pelorin.tmp", "/root/pelorin", "/tmp/other.Ab3dE9",
        "/root/update/tree/ota/root/pelorin",
    };
    for (const QString& f : leftovers + kept)
        root.write(f, "x");

    QCOMPARE(removeInterruptedWrites(), leftovers.size());
    for (const QString& f : leftovers)
        QVERIFY2(!QFile::exists(root.path(f)), qPrintable(f));
    for (const QString& f : kept)
        QVERIFY2(QFile::exists(root.path(f)), qPrintable(f));
    // A second pass finds nothing, so the result counts files really removed.
    QCOMPARE(removeInterruptedWrites(), 0);
}

void TestStartup::programFirstAndSecondStart()
{
    TestRoot root;
    // A temporary file of a settings write cut short: start-up removes it.
    root.write("/root/CAMCFG/config.txt.Zz9Yy8", "half a line");
    const QString program = binaryDir() + "/pelorin";
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    // The expected count is a running total, because the recorded actions stay in the shared root
    // between runs. Passing 1 three times therefore means one reboot in the first run and none
    // later.
    auto runOnce = [&](int expectedReboots) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELORIN_ROOT", root.root());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(program, {"-qws"});
        QVERIFY(p.waitForStarted());
        // The scripts are installed during start-up; then the event loop must keep running.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.path("/root/start_pelorin.sh")), 15000);
        // In later runs the script already exists and the wait above passes at once, so this pause
        // is the time start-up gets to do its work. It also catches a program that quits soon
        // after installing.
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        p.waitForFinished(5000);
        QCOMPARE(root.recordedActions().count("reboot"), expectedReboots);
    };
    runOnce(1);
    QVERIFY(!QFile::exists(root.path("/root/CAMCFG/config.txt.Zz9Yy8")));
    QCOMPARE(root.read("/root/CAMCFG/config.txt"),
             QByteArray("225|1|50|5|5|1920*1080|localhost:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email"));
    QCOMPARE(modeOf(root.path("/root/app_guard.sh")), 0700);
    QCOMPARE(modeOf(root.path("/root/start_pelorin.sh")), 0700);
    QFile guard(":/files/app_guard.sh");
    QVERIFY(guard.open(QIODevice::ReadOnly));
    // The installed guard script must match the embedded resource byte for byte.
    QCOMPARE(root.read("/root/app_guard.sh"), guard.readAll());
    runOnce(1);  // unchanged scripts: no second reboot
    root.write("/root/start_pelorin.sh", "changed");
    runOnce(1);  // a changed start script is replaced without a reboot
    QVERIFY(root.read("/root/start_pelorin.sh") != QByteArray("changed"));
}

int main(int argc, char** argv)
{
    // Handled before the Application is built, so the child's error stream holds just the lines
    // sent here.
    if (argc > 1 && qstrcmp(argv[1], "--emit-messages") == 0) {
        qInstallMessageHandler(myMessageOutput);
        qDebug("debug %s", "%s%n");
        qInfo("info line");
        qWarning("warning is dropped");
        // The two escaped bytes are ü in UTF-8; the second escape ends at "m", which is not a hex
        // digit.
        qCritical("critical \xc3\xbcmlaut");
        qFatal("fatal end");
        return 0;
    }
    // Must exist before the tests run, since they cast the global application instance to this
    // type.
    Application app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
