#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The start script under dash and busybox sh with a temporary device root and
// a stand-in program.
class TestStartScript : public QObject
{
    Q_OBJECT
private slots:
    void install_data();
    void install();
};

void TestStartScript::install_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("installed");  // not checked for a failed copy
    QTest::addColumn<bool>("markerLeft");
    QTest::addColumn<bool>("started");
    for (const char* shell : {"/bin/dash", "busybox"}) {
        const QString s = QString::fromLatin1(shell);
        QTest::newRow(qPrintable(s + ": no marker, nothing installed")) << s << "unmarked" << 0 << false << false << true;
        QTest::newRow(qPrintable(s + ": marker, tree installed")) << s << "marked" << 0 << true << false << true;
        QTest::newRow(qPrintable(s + ": second sync changes nothing")) << s << "twice" << 0 << true << false << true;
        QTest::newRow(qPrintable(s + ": failed copy, program not started")) << s << "blocked" << 1 << false << true << false;
    }
}

void TestStartScript::install()
{
    QFETCH(QString, shell);
    QFETCH(QString, scenario);
    QFETCH(int, status);
    QFETCH(bool, installed);
    QFETCH(bool, markerLeft);
    QFETCH(bool, started);

    TestRoot root;
    root.write("/dev/tmp/extract/ota/root/app.txt", "new program\n");
    root.write("/dev/tmp/extract/ota/usr/lib/lib.txt", "new library\n");
    root.write("/usr/lib/lib.txt", "old library\n");
    if (scenario != "unmarked")
        root.write("/dev/tmp/staged", "staged\n");
    if (scenario == "blocked") {
        QDir(root.path("/usr")).removeRecursively();
        root.write("/usr", "a file where a folder must be\n");
    }

    QByteArray out;
    QCOMPARE(runStartScript(shell, root.root(), &out), status);
    if (scenario == "twice") {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.path("/root/started")), 10000);
        QFile::remove(root.path("/root/started"));
        root.write("/dev/tmp/staged", "staged\n");
        QCOMPARE(runStartScript(shell, root.root(), &out), 0);
        QVERIFY2(out.contains("Sync completed: 0 updated, 2 skipped, 0 failed (total: 2)"), out.constData());
    }
    if (scenario != "blocked") {
        QCOMPARE(root.read("/root/app.txt") == "new program\n", installed);
        QCOMPARE(root.read("/usr/lib/lib.txt"), QByteArray(installed ? "new library\n" : "old library\n"));
    } else {
        QVERIFY2(out.contains("FAILED: ") && out.contains("Application update process failed"), out.constData());
    }
    QCOMPARE(QFile::exists(root.path("/dev/tmp/staged")), markerLeft);
    if (started) {
        QTRY_COMPARE_WITH_TIMEOUT(root.read("/root/started"), QByteArray("-qws\n"), 10000);
    } else {
        QTest::qWait(300);
        QVERIFY(!QFile::exists(root.path("/root/started")));
    }
    // No temporary copies are left behind.
    QByteArray tmp;
    runTool("find", {root.root(), "-name", "*.tmp*"}, &tmp);
    QCOMPARE(tmp, QByteArray());
}

QTEST_MAIN(TestStartScript)
#include "tst_startscript.moc"
