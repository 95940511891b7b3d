// The real program, started many times in a row: on each start the first tap
// on the name field opens the keyboard, and no start reports that the
// application object was made off Qt's main thread. The tap comes from the
// input plugin of tests/support/firsttap.cpp, which Qt loads into the program.
#include "tests/support/testroot.h"

#include <QProcess>
#include <QtTest>

namespace {

const int kStarts = 20;

QString binaryDir()
{
    const QString dir = qEnvironmentVariable("PELORIN_BINARY_DIR");
    return dir.isEmpty() ? QStringLiteral(PELORIN_TEST_BINARY_DIR) : dir;
}

int scaled(int ms)
{
    return qEnvironmentVariableIsSet("PELORIN_EMULATED") ? ms * 4 : ms;
}

// Reads the process's standard error until a line starts with `marker` or
// the process ends; everything read so far.
QByteArray readUntilLine(QProcess& p, const QByteArray& marker, int timeoutMs)
{
    QByteArray err;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        err += p.readAllStandardError();
        if (err.startsWith(marker) || err.contains("\n" + marker)) {
            // The rest of that line.
            while (!err.endsWith('\n') && p.waitForReadyRead(1000))
                err += p.readAllStandardError();
            return err;
        }
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return err + p.readAllStandardError();
}

} // namespace

class TestFirstTap : public QObject
{
    Q_OBJECT
private slots:
    void keyboardOnEveryStart_data();
    void keyboardOnEveryStart();
};

void TestFirstTap::keyboardOnEveryStart_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("virtual X screen") << "xcb";
}

void TestFirstTap::keyboardOnEveryStart()
{
    QFETCH(QString, platform);
    const QString program = binaryDir() + "/pelorin";
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess xserver;
    if (platform == QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        // The server writes its display number to the given descriptor.
        xserver.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x600x24", "-nolisten",
                                               "tcp", "-noreset"});
        QVERIFY(xserver.waitForStarted());
        QByteArray display;
        QDeadlineTimer deadline(scaled(20000));
        while (!display.contains('\n') && xserver.state() == QProcess::Running && !deadline.hasExpired()) {
            xserver.waitForReadyRead(1000);
            display += xserver.readAllStandardOutput();
        }
        QVERIFY2(display.contains('\n'), xserver.readAllStandardError().constData());
        env.insert("DISPLAY", ":" + QString::fromLatin1(display.trimmed()));
        // libxkbcommon-x11 gives strndup a keymap name without a NUL (legal:
        // strndup reads at most n bytes), which strict string checks of the
        // sanitized build take for an overflow.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    }
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("QT_PLUGIN_PATH", QStringLiteral(PELORIN_FIRSTTAP_PLUGINS));
    env.insert("QT_QPA_GENERIC_PLUGINS", "pelorin-firsttap");

    TestRoot root;
    env.insert("PELORIN_ROOT", root.root());
    int opened = 0;
    for (int start = 1; start <= kStarts; ++start) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {"-qws"});
        QVERIFY(p.waitForStarted());
        const QByteArray err = readUntilLine(p, "first tap: ", scaled(60000));
        if (!p.waitForFinished(scaled(10000))) {
            p.kill();
            p.waitForFinished();
        }
        const QByteArray where = "start " + QByteArray::number(start) + ":\n" + err.right(2000);
        QVERIFY2(err.contains("first tap: keyboard\n"), where.constData());
        QVERIFY2(!err.contains("QApplication was not created in the main() thread"), where.constData());
        ++opened;
    }
    QCOMPARE(opened, kStarts);
    if (xserver.state() != QProcess::NotRunning) {
        xserver.terminate();
        xserver.waitForFinished(5000);
    }
}

QTEST_GUILESS_MAIN(TestFirstTap)
#include "tst_firsttap.moc"
