#include "tests/support/testroot.h"

#include <QProcess>
#include <QtTest>

namespace {

void makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray resource(const QString& name)
{
    QFile f(":/files/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a script under a shell with a hard limit; PATH gets fakeBin first.
Run runScript(const QString& shell, const QString& script, const TestRoot& root, const QString& fakeBin,
              int limitSeconds)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELORIN_ROOT", root.root());
    // fakeBin comes first so that its pidof hides the system's, while the shells and other tools
    // are still found in the rest of PATH.
    env.insert("PATH", fakeBin + ':' + env.value("PATH"));
    p.setProcessEnvironment(env);
    // The guard keeps looping, so it has to be stopped from outside; KILL cannot be caught or
    // ignored by the shell.
    QStringList args{"-s", "KILL", QString::number(limitSeconds)};
    // "busybox sh" must become two arguments, the program and its applet; "dash" stays one.
    args << shell.split(' ') << script;
    p.start("timeout", args);
    // Waits five seconds longer than the limit, 12 s for a limit of 7, so that timeout ends the
    // script before this wait gives up.
    p.waitForFinished((limitSeconds + 5) * 1000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestScripts : public QObject
{
    Q_OBJECT
private slots:
    void guardRestartsOnlyWhenGone_data();
    void guardRestartsOnlyWhenGone();
    void startWithNothingStaged_data();
    void startWithNothingStaged();
};

void TestScripts::guardRestartsOnlyWhenGone_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<bool>("running");
    QTest::newRow("dash, program gone") << "dash" << false;
    QTest::newRow("busybox, program gone") << "busybox sh" << false;
    QTest::newRow("dash, program running") << "dash" << true;
    QTest::newRow("busybox, program running") << "busybox sh" << true;
}

void TestScripts::guardRestartsOnlyWhenGone()
{
    QFETCH(QString, shell);
    QFETCH(bool, running);
    TestRoot root;
    const QString guard = root.write("/root/app_guard.sh", resource("app_guard.sh"));
    makeExecutable(guard);
    // Appends its working folder on each start, so the number of lines is the number of starts.
    makeExecutable(root.write("/root/start_pelorin.sh", "#!/bin/sh\npwd >> \"$PELORIN_ROOT/starts.txt\"\n"));
    const QString bin = root.path("/fakebin");
    // Follows pidof's convention: a process number and status 0 when found, status 1 when not.
    makeExecutable(root.write("/fakebin/pidof", running ? "#!/bin/sh\necho 42\nexit 0\n" : "#!/bin/sh\nexit 1\n"));

    // 1 s first wait, then a look every 4 s: two starts within 7.5 s.
    const Run r = runScript(shell, guard, root, bin, 7);
    const QStringList starts = QString::fromUtf8(root.read("/starts.txt")).split('\n', Qt::SkipEmptyParts);
    if (running) {
        QVERIFY(starts.isEmpty());
        QVERIFY(!r.out.contains("stopped"));
    } else {
        // The looks come at about 1 s and 5 s; the next, at 9 s, lies beyond the 7 s limit.
        QCOMPARE(starts.size(), 2);
        // Both sides are made canonical because the temporary folder may itself be reached through
        // a symbolic link.
        QCOMPARE(QDir(starts.first()).canonicalPath(), QDir(root.path("/root")).canonicalPath());
        QCOMPARE(r.out.count("pelorin stopped\n"), 2);
    }
}

void TestScripts::startWithNothingStaged_data()
{
    QTest::addColumn<QString>("shell");
    QTest::newRow("dash") << "dash";
    QTest::newRow("busybox") << "busybox sh";
}

void TestScripts::startWithNothingStaged()
{
    QFETCH(QString, shell);
    TestRoot root;
    const QString start = root.write("/root/start_pelorin.sh", resource("start_pelorin.sh"));
    makeExecutable(start);
    makeExecutable(root.write("/root/pelorin", "#!/bin/sh\necho \"$(pwd) $*\" > \"$PELORIN_ROOT/started.txt\"\n"));
    // Started through a link from elsewhere: the program is found beside the real script.
    QDir().mkpath(root.path("/boot"));
    QFile::link(start, root.path("/boot/start.sh"));

    const Run r = runScript(shell, root.path("/boot/start.sh"), root, root.path("/nobin"), 10);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("Starting application update process...\n"), r.out.constData());
    QVERIFY(r.out.contains("Application update process completed\nStarting pelorin...\n"));
    QVERIFY(!r.out.contains("Starting sync"));
    // The script's exit does not show that the program has written its file yet, hence the wait.
    // The content gets a wait of its own, since the shell creates the file before echo fills it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.path("/started.txt")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(root.read("/started.txt").trimmed(),
                              QDir(root.path("/root")).canonicalPath().toUtf8() + " -qws", 5000);
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
