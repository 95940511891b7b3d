/*
 * Runs CmdUtil and the process layer beneath it against small shell scripts, and checks the
 * arguments that arrive, the text handed back, the time-out and the cases where nothing may be
 * started. A typical test makes a TestRoot, installs a script under /standin/bin, makes a call and
 * then looks at the returned text or at files the script left under $PELORIN_ROOT. PATH,
 * Timing::commandMs, the message handler and g_pCmdUtil belong to the whole process, so a test
 * that changes one puts it back for the next.
 */
#include "core/devicepath.h"
#include "core/gdata.h"
#include "core/processrun.h"
#include "core/timing.h"
#include "network/cmdutil.h"
#include "network/dhcprun.h"
#include "tests/support/testroot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QtTest>

namespace {

// The command time-out far off while it is not under test: 300 MB through a
// pipe may take long on a loaded machine.
class FarCommandTimeout
{
public:
    // m_old is initialised before this body runs, so it holds the earlier value. The destructor
    // restores it even when a failed check leaves the test early.
    FarCommandTimeout() { Timing::commandMs = 600000; }
    ~FarCommandTimeout() { Timing::commandMs = m_old; }

private:
    const int m_old = Timing::commandMs;
};

// Puts an executable shell script into the root's stand-in tools folder.
void installTool(TestRoot& root, const QString& name, const QByteArray& body)
{
    const QString p = root.write("/standin/bin/" + name, "#!/bin/sh\n" + body);
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A tool that writes each argument, NUL-terminated, to args.bin and prints "OK".
const QByteArray kRecordArgs =
    "out=\"$PELORIN_ROOT/args.bin\"; : > \"$out\"\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out\"; done\n"
    "echo OK\n";

// Peak resident memory of this process in kB.
qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // For "VmHWM: 5120 kB" the result is 5120. Freeing memory does not lower this mark, so two
        // readings tell how far the peak moved in between.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QMutex g_messagesMutex;
QStringList g_messages;

void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Qt calls the handler on whichever thread logs, hence the lock.
    QMutexLocker lock(&g_messagesMutex);
    g_messages << (type == QtCriticalMsg ? QStringLiteral("Critical: ") : QString()) + text;
}

QStringList recordedArgs(const TestRoot& root)
{
    // An argument cannot contain NUL, so blanks and newlines inside one survive. Each argument
    // ends in NUL, which leaves one empty piece after the last; only that piece is dropped, and an
    // empty last argument stays.
    QList<QByteArray> parts = root.read("/args.bin").split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList args;
    for (const QByteArray& p : parts)
        args << QString::fromUtf8(p);
    return args;
}

} // namespace

class TestCmdUtil : public QObject
{
    Q_OBJECT
private slots:
    void argumentsArriveWhole_data();
    void argumentsArriveWhole();
    void outputHandling_data();
    void outputHandling();
    void hangingChildIsKilled();
    void missingProgramGivesEmpty();
    void selectNetworkSequence();
    void isConnected_data();
    void isConnected();
    void nothingRealIsRun();
    void largeOutputReadInPieces();
    void largeOutputHoldsLittleMemory();
    void emptyStandinFolderRunsNoHostProgram();
};

void TestCmdUtil::argumentsArriveWhole_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::newRow("quote blank semicolon") << QStringLiteral("it's a;b");
    // A shell that interpreted this text would create the file pwned, which the test looks for.
    QTest::newRow("command substitution") << QStringLiteral("$(touch \"$PELORIN_ROOT/pwned\")`id`");
    QTest::newRow("double quotes and newline") << QStringLiteral("a\"b\nc");
}

void TestCmdUtil::argumentsArriveWhole()
{
    QFETCH(QString, ssid);
    TestRoot root;
    installTool(root, "wpa_cli", kRecordArgs);
    CmdUtil cmd;
    QCOMPARE(cmd.wireless_setssid(3, ssid), QStringLiteral("OK\n"));
    // The double quotes around the SSID are part of the argument; a quote inside it arrives as it
    // is, without a backslash.
    const QStringList expected{"-i", "wlan0", "set_network", "3", "ssid", '"' + ssid + '"'};
    QCOMPARE(recordedArgs(root), expected);
    QVERIFY(!QFile::exists(root.path("/pwned")));

    // The script empties args.bin when it starts, so what is read next comes from this call alone.
    QCOMPARE(cmd.wireless_setpsk(0, ssid), QStringLiteral("OK\n"));
    QCOMPARE(recordedArgs(root).last(), '"' + ssid + '"');
    QVERIFY(!QFile::exists(root.path("/pwned")));
}

void TestCmdUtil::outputHandling_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("viaSendCommand2");
    QTest::addColumn<QString>("expected");
    // Prints 200 zeros, of which sendCommand2 must drop the last 72.
    const QByteArray long200 = "printf '%0200d' 0\n";
    QTest::newRow("trailing newline kept") << QByteArray("printf 'a\\nb\\n'\n") << false << "a\nb\n";
    QTest::newRow("NUL ends the text") << QByteArray("printf 'ab\\000cd'\n") << false << "ab";
    QTest::newRow("stderr not read") << QByteArray("echo out; echo err >&2\n") << false << "out\n";
    // More than a Linux pipe holds by default, 64 KiB, so the child can finish only if its output
    // is read while it runs.
    QTest::newRow("large output read fully") << QByteArray("head -c 300000 /dev/zero | tr '\\0' x\n") << false
                                             << QString(300000, QLatin1Char('x'));
    QTest::newRow("sendCommand2 keeps 128 bytes") << long200 << true << QString(128, QLatin1Char('0'));
    QTest::newRow("sendCommand2 prints nothing") << QByteArray("true\n") << true << QString();
}

void TestCmdUtil::outputHandling()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, viaSendCommand2);
    QFETCH(QString, expected);
    TestRoot root;
    installTool(root, "tool", script);
    CmdUtil cmd;
    QStringList none;
    const QString out = viaSendCommand2 ? cmd.sendCommand2("tool", {}) : cmd.sendCommand("tool", none);
    QCOMPARE(out, expected);
}

void TestCmdUtil::hangingChildIsKilled()
{
    TestRoot root;
    // exec turns the shell into sleep under the same pid, so child.pid names the process that
    // hangs and not a parent of it.
    installTool(root, "wpa_cli", "echo $$ > \"$PELORIN_ROOT/child.pid\"\nexec sleep 60\n");
    CmdUtil cmd;
    const int wait = Timing::commandMs;
    Timing::commandMs = 1000;
    QElapsedTimer t;
    t.start();
    QCOMPARE(cmd.wireless_scan(), QString());
    Timing::commandMs = wait;
    // The lower bound shows that the call waited for its limit, the upper one that it did not wait
    // for the child to finish.
    QVERIFY2(t.elapsed() >= 1000 && t.elapsed() < 30000, "the wait must be bounded");  // the child sleeps 60 s
    const QByteArray pid = root.read("/child.pid").trimmed();
    QVERIFY(!pid.isEmpty());
    // A killed child keeps its /proc entry until its parent has waited for it, so this also shows
    // that it was reaped.
    QVERIFY2(!QFile::exists("/proc/" + QString::fromLatin1(pid)), "the child must be gone");
    QCOMPARE(CmdUtil::timeoutFor("udhcpc"), 30000);
    QCOMPARE(CmdUtil::timeoutFor("/usr/sbin/wpa_cli"), 10000);
}

void TestCmdUtil::missingProgramGivesEmpty()
{
    TestRoot root;
    CmdUtil cmd;
    QStringList none;
    // A program that cannot be started gives the same result as one that prints nothing.
    QCOMPARE(cmd.sendCommand("no-such-program-here", none), QString());
    QCOMPARE(cmd.sendCommand2("no-such-program-here", {}), QString());
    QCOMPARE(cmd.wireless_setkeymgmt(1, "WPA-PSK"), QString());
}

void TestCmdUtil::selectNetworkSequence()
{
    TestRoot root;
    // The arguments begin with -i wlan0, so $3 is the command. The list holds networks 0 and 2
    // between a header and a line without tabs, and neither of those two lines may lead to a
    // set_network call.
    installTool(root, "wpa_cli",
                "echo \"$*\" >> \"$PELORIN_ROOT/calls.txt\"\n"
                "case \"$3\" in\n"
                "  list_network) printf 'network id / ssid / bssid / flags\\n0\\thome\\tany\\t\\n"
                "2\\toffice\\tany\\t[CURRENT]\\nbroken line\\n' ;;\n"
                "  *) echo OK ;;\n"
                "esac\n");
    CmdUtil cmd;
    QCOMPARE(cmd.wireless_selectnetwork(2), QStringLiteral("OK\n"));
    const QStringList calls = QString::fromUtf8(root.read("/calls.txt")).split('\n', Qt::SkipEmptyParts);
    // The chosen network gets priority 10 and the other one 1; save_config comes last so that it
    // stores both.
    const QStringList expected{
        "-i wlan0 list_network",
        "-i wlan0 set_network 0 priority 1",
        "-i wlan0 set_network 2 priority 10",
        "-i wlan0 enable_network all",
        "-i wlan0 save_config",
    };
    QCOMPARE(calls, expected);
}

void TestCmdUtil::isConnected_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("connected");
    QTest::newRow("completed") << QByteArray("bssid=aa\nwpa_state=COMPLETED\nip_address=1.2.3.4\n") << true;
    QTest::newRow("scanning") << QByteArray("wpa_state=SCANNING\n") << false;
    QTest::newRow("lower case") << QByteArray("wpa_state=completed\n") << false;
    // The SSID line contains the key and the value, but not at its start: the key has to begin the
    // line.
    QTest::newRow("network named like the key")
        << QByteArray("ssid=wpa_state=COMPLETED\nwpa_state=SCANNING\n") << false;
    QTest::newRow("no client") << QByteArray() << false;
}

void TestCmdUtil::isConnected()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, connected);
    TestRoot root;
    root.write("/status.txt", status);
    installTool(root, "wpa_cli", "cat \"$PELORIN_ROOT/status.txt\"\n");
    CmdUtil cmd;
    QCOMPARE(cmd.wireless_is_connected(), connected);
}

void TestCmdUtil::nothingRealIsRun()
{
    TestRoot root;
    // Programs that would take the machine down, first on the search path.
    QTemporaryDir bin;
    for (const char* name : {"reboot", "poweroff", "rmmod", "halt"}) {
        const QString p = bin.path() + '/' + name;
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\ntouch \"") + QFile::encodeName(root.path("/ran-")) + name + "\"\n");
        // Closed before anything could start it: the text must be written out, and Linux refuses
        // to execute a file that is open for writing.
        f.close();
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);

    CmdUtil cmd;
    cmd.reboot();
    cmd.poweroff();
    QStringList args{"8821cs"};
    cmd.sendCommand("rmmod", args);
    cmd.sendCommand(QStringLiteral("halt -f"));
    ProcessRun::run(bin.path() + "/reboot", {}, 1000);
    qputenv("PATH", oldPath);

    for (const char* name : {"reboot", "poweroff", "rmmod", "halt"})
        QVERIFY2(!QFile::exists(root.path("/ran-") + name), name);
    // Five calls leave six entries, because CmdUtil itself adds an rmmod 8821cs ahead of poweroff.
    // The last call gave a full path and is recorded by its bare name.
    const QStringList expected{"reboot", "rmmod 8821cs", "poweroff", "rmmod 8821cs", "halt -f", "reboot"};
    QCOMPARE(root.recordedActions(), expected);
}

void TestCmdUtil::largeOutputReadInPieces()
{
    // 300 MB of output: what is kept is bounded.
    TestRoot root;
    installTool(root, "tool", "head -c 300000000 /dev/zero | tr '\\0' x\n");
    FarCommandTimeout far;
    CmdUtil cmd;
    QCOMPARE(cmd.sendCommand2("tool", {}), QString(128, QLatin1Char('x')));
    QStringList none;
    QCOMPARE(cmd.sendCommand("tool", none).size(), int(ProcessRun::kDefaultMaxOutput));
}

void TestCmdUtil::largeOutputHoldsLittleMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer keeps freed memory in its quarantine: peak memory says nothing here");
#endif
    // While 300 MB go by, what is held meanwhile stays small.
    TestRoot root;
    installTool(root, "tool", "head -c 300000000 /dev/zero | tr '\\0' x\n");
    FarCommandTimeout far;
    CmdUtil cmd;
    const qint64 before = peakKb();
    QCOMPARE(cmd.sendCommand2("tool", {}).size(), 128);
    const qint64 grown = peakKb() - before;
    // The limit is 64 MB against 300 MB of output, so collecting everything before cutting it to
    // 128 bytes would exceed it.
    QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(grown)));
}

void TestCmdUtil::emptyStandinFolderRunsNoHostProgram()
{
    // A desktop build whose stand-in folder is empty, with the host's
    // programs first on the search path: none of them may run.
    TestRoot root;
    QDir(root.path("/standin/bin")).removeRecursively();
    QDir().mkpath(root.path("/standin/bin"));
    QTemporaryDir host;
    const QStringList programs{"wpa_cli", "udhcpc", "bluetoothctl", "rfcomm"};
    for (const QString& name : programs) {
        const QString p = host.path() + '/' + name;
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // If run, the fake shows itself twice: by the OK it prints and by the file it leaves.
        f.write("#!/bin/sh\ntouch \"" + QFile::encodeName(host.path()) + "/ran-" + name.toUtf8() + "\"\necho OK\n");
        f.close();
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(host.path()) + ':' + oldPath);
    g_messages.clear();
    qInstallMessageHandler(captureMessages);

    CmdUtil cmd;
    // For code that reaches CmdUtil through the global. cmd is a local object, so the pointer is
    // cleared before the function ends.
    g_pCmdUtil = &cmd;
    QCOMPARE(cmd.wireless_scan(), QString());
    QCOMPARE(cmd.wireless_setssid(0, "x"), QString());
    QVERIFY(!cmd.wireless_is_connected());
    QVERIFY(!DhcpRun::lease({"-i", "wlan0", "-q"}));
    GData hub;
    QCOMPARE(hub.getWIFIInfo(), QString());
    QVERIFY(!ProcessRun::run("bluetoothctl", {}, 2000).started);
    QVERIFY(!ProcessRun::run("rfcomm", {"bind", "0"}, 2000).started);
    QProcess direct;
    // Goes around CmdUtil and ProcessRun: the name DevicePath::program returns must not lead a
    // bare QProcess to the host's program either.
    direct.start(DevicePath::program("bluetoothctl"), QStringList());
    QVERIFY(!direct.waitForStarted(2000));
    g_pCmdUtil = nullptr;

    // Puts Qt's own handler back, after which nothing adds to g_messages and it can be read
    // without the lock.
    qInstallMessageHandler(nullptr);
    qputenv("PATH", oldPath);
    for (const QString& name : programs)
        QVERIFY2(!QFile::exists(host.path() + "/ran-" + name), qPrintable(name));
    // An empty result alone is not enough: each missing program must also be reported by name as
    // critical.
    for (const QString& name : programs)
        QVERIFY2(!g_messages.filter("Critical: stand-in " + name + " missing").isEmpty(), qPrintable(name));
    // A general tool still comes from the search path.
    QCOMPARE(DevicePath::program("tar"), QStringLiteral("tar"));
}

// Needs no display, as it runs on QCoreApplication.
QTEST_GUILESS_MAIN(TestCmdUtil)
#include "tst_cmdutil.moc"
