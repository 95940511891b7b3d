/*
 * Checks the wait dialog by replacing the functions in the table from uploadOperations() with
 * lambdas that log their call and return a prepared value. A test sets the prepared values, builds
 * the dialog, chooses its type and runs it through execWith(), then compares the call log, the
 * label and the dialog's result fields. The lambdas read the test object's members when called, so
 * values set after init() still count. The table is shared by the whole process, so cleanup() must
 * put the hub's functions back after each test or data row.
 */
#include "dialogs/uploaddlg.h"
#include "dialogs/uploadoperations.h"
#include "tests/dialogs/dialogtest.h"

#include <QLabel>
#include <QProgressBar>

// Stand-in operations: each records its call, the waiting text painted by
// then, and returns the row's value.
class TestUploadDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void operations_data();
    void operations();
    void unknownTypesCloseAtOnce_data();
    void unknownTypesCloseAtOnce();
    void runsOnceWhenActivatedAgain();
    void startsWithoutActivation();
    void progressCountsToNinety();

private:
    QStringList m_calls;
    QString m_paintedText;
    // init() leaves both return values alone, so they carry over from row to row; a test that
    // depends on one sets it first.
    int m_intReturn = 0;
    QString m_strReturn;
    UploadDlg* m_current = nullptr;
    // Runs inside the operation, after the call is logged, so a test can look at or disturb the
    // dialog while it is busy. Empty means no extra step.
    std::function<void()> m_duringOperation;
};

namespace {
// Remembers the last text the label painted.
class PaintSpy : public QObject
{
public:
    // The label must not be null. Declare the spy after the dialog, so that it is destroyed first
    // and never holds a dead label.
    explicit PaintSpy(QLabel* label, QString* painted) : m_label(label), m_painted(painted)
    {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        // The filter runs before the label handles the paint event, so this is the text about to
        // be drawn. A setText() that is never painted leaves no trace here.
        if (obj == m_label && event->type() == QEvent::Paint)
            *m_painted = m_label->text();
        // False lets the label go on and paint.
        return false;
    }

private:
    QLabel* m_label;
    QString* m_painted;
};
}  // namespace

void TestUploadDlg::init()
{
    // Data rows share one test object, so without this the calls of earlier rows would still be in
    // the list.
    m_calls.clear();
    m_paintedText.clear();
    m_duringOperation = nullptr;
    UploadOperations& ops = uploadOperations();
    // The operations below hold copies of this lambda, so it may go out of scope when init()
    // returns.
    auto record = [this](const QString& name) {
        m_calls << name;
        if (m_duringOperation)
            m_duringOperation();
    };
    ops.uploadVideo = [=] { record("upload"); return m_intReturn; };
    ops.downloadVersion = [=] { record("download"); return m_intReturn; };
    ops.checkVersion = [=] { record("check"); return m_intReturn; };
    ops.printTestpage = [=] { record("testpage"); return m_strReturn; };
    ops.printResult = [=] { record("result"); return m_strReturn; };
    ops.sendReport = [=] { record("report"); return m_strReturn; };
    // The recipient becomes part of the logged name, so an empty one shows as "videoreport()".
    ops.sendVideoReport = [=](QString to) { record("videoreport(" + to + ")"); return m_strReturn; };
}

void TestUploadDlg::cleanup()
{
    uploadOperations() = UploadOperations::hub();
}

// Each row also gives the expected defaults of the result fields its operation does not fill. For
// example, -1 from an upload must give bResult false and leave checkResult at 0, while -1 from a
// version check must arrive in checkResult.
void TestUploadDlg::operations_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("intReturn");
    QTest::addColumn<QString>("strReturn");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("waitingText");
    QTest::addColumn<bool>("bResult");
    QTest::addColumn<int>("checkResult");
    QTest::addColumn<QString>("strResult");

    QTest::newRow("upload with a usable reply") << 0 << 1 << "" << "upload"
        << "Data is processing, Please wait..." << true << 0 << "";
    QTest::newRow("upload without a usable reply") << 0 << 0 << "" << "upload"
        << "Data is processing, Please wait..." << false << 0 << "";
    QTest::newRow("upload with an unexpected number") << 0 << -1 << "" << "upload"
        << "Data is processing, Please wait..." << false << 0 << "";
    QTest::newRow("download matched") << 1 << 1 << "" << "download"
        << "File is downloading, Please wait..." << true << 0 << "";
    QTest::newRow("download failed") << 1 << 0 << "" << "download"
        << "File is downloading, Please wait..." << false << 0 << "";
    QTest::newRow("test page printed") << 4 << 0 << "OK" << "testpage"
        << "It is printing, Please wait..." << false << 0 << "OK";
    QTest::newRow("result ticket without printer kind") << 5 << 0 << "" << "result"
        << "It is printing, Please wait..." << false << 0 << "";
    QTest::newRow("result ticket printer message") << 5 << 0 << "Printer not connected" << "result"
        << "It is printing, Please wait..." << false << 0 << "Printer not connected";
    QTest::newRow("version check newer") << 6 << 1 << "" << "check"
        << "Version checking, Please wait..." << false << 1 << "";
    QTest::newRow("version check failed") << 6 << -1 << "" << "check"
        << "Version checking, Please wait..." << false << -1 << "";
    QTest::newRow("history report mail") << 7 << 0 << "OK" << "report"
        << "Sending Result, Please wait..." << false << 0 << "OK";
    QTest::newRow("video report with empty recipient") << 9 << 0 << "Fail" << "videoreport()"
        << "Mail is Sending, Please wait..." << false << 0 << "Fail";
}

void TestUploadDlg::operations()
{
    QFETCH(int, type);
    QFETCH(int, intReturn);
    QFETCH(QString, strReturn);
    QFETCH(QString, call);
    QFETCH(QString, waitingText);
    QFETCH(bool, bResult);
    QFETCH(int, checkResult);
    QFETCH(QString, strResult);

    m_intReturn = intReturn;
    m_strReturn = strReturn;
    UploadDlg dlg(nullptr);
    PaintSpy spy(dlg.findChild<QLabel*>("label"), &m_paintedText);
    QString paintedAtCall;
    // Takes a copy at the moment of the call, because m_paintedText changes again with any later
    // paint.
    m_duringOperation = [&] { paintedAtCall = m_paintedText; };
    dlg.m_nType = type;
    QVERIFY(execWith(dlg, nullptr));

    QCOMPARE(m_calls, QStringList{call});
    // The operator saw the waiting text before the operation started.
    QCOMPARE(paintedAtCall, waitingText);
    QCOMPARE(dlg.findChild<QLabel*>("label")->text(), waitingText);
    QCOMPARE(dlg.m_bResult, bResult);
    QCOMPARE(dlg.m_nCheckResult, checkResult);
    QCOMPARE(dlg.m_strResult, strResult);
    QVERIFY(!dlg.isVisible());
}

void TestUploadDlg::unknownTypesCloseAtOnce_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("never set") << -1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
    QTest::newRow("8") << 8;
    QTest::newRow("10") << 10;
}

void TestUploadDlg::unknownTypesCloseAtOnce()
{
    QFETCH(int, type);
    UploadDlg dlg(nullptr);
    // The -1 row leaves m_nType untouched, so it tests the value the constructor gives it.
    if (type != -1)
        dlg.m_nType = type;
    QVERIFY(execWith(dlg, nullptr, 3000));
    QVERIFY(m_calls.isEmpty());
    // With no operation chosen, the label must still have the text it had before any waiting text.
    QCOMPARE(dlg.findChild<QLabel*>("label")->text(), QString("Title"));
    QCOMPARE(dlg.m_bResult, false);
    QCOMPARE(dlg.m_nCheckResult, 0);
    QCOMPARE(dlg.m_strResult, QString());
}

void TestUploadDlg::runsOnceWhenActivatedAgain()
{
    // The operation waits in event loops (as the HTTP requests do) while the
    // dialog is activated again.
    m_strReturn = "OK";
    UploadDlg dlg(nullptr);
    m_duringOperation = [&] {
        // Each round sends an activation and then runs the event loop for 20 ms, so a second
        // start, direct or delayed, would show as another "testpage" in m_calls.
        for (int i = 0; i < 3; ++i) {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&dlg, &activate);
            QTest::qWait(20);
        }
        // Queued, so the repeated show() happens inside the wait that follows, while the operation
        // is still running.
        QMetaObject::invokeMethod(&dlg, [&dlg] { dlg.show(); }, Qt::QueuedConnection);
        QTest::qWait(20);
    };
    dlg.m_nType = UploadDlg::TypePrintTestpage;
    QVERIFY(execWith(dlg, nullptr));
    // Gives a late second start time to appear in the log before it is compared.
    QTest::qWait(50);
    QCOMPARE(m_calls, QStringList{"testpage"});
    QCOMPARE(dlg.m_strResult, QString("OK"));
}

namespace {
// Swallows the activation of one window, as a platform that never sends it.
class ActivationEater : public QObject
{
public:
    // Being on the application object, the filter sees an event before the target and the target's
    // own filters do.
    explicit ActivationEater(QObject* target) : m_target(target) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (obj == m_target && event->type() == QEvent::WindowActivate) {
            ++eaten;
            // True ends the delivery, so the upload expected below has to be started by something
            // other than this event.
            return true;
        }
        return false;
    }
    int eaten = 0;

private:
    QObject* m_target;
};
}  // namespace

void TestUploadDlg::startsWithoutActivation()
{
    m_intReturn = 1;
    UploadDlg dlg(nullptr);
    ActivationEater eater(&dlg);  // newer filter: runs before the dialog's
    dlg.m_nType = UploadDlg::TypeUploadVideo;
    QVERIFY(execWith(dlg, nullptr, 5000));
    QCOMPARE(m_calls, QStringList{"upload"});
    QVERIFY(dlg.m_bResult);
}

void TestUploadDlg::progressCountsToNinety()
{
    UploadDlg dlg(nullptr);
    auto* bar = dlg.findChild<QProgressBar*>("progressBar");
    auto* labelTimer = dlg.findChild<QLabel*>("labelTimer");
    QCOMPARE(labelTimer->text(), QString("0%"));
    QCOMPARE(bar->value(), 0);

    // The counter runs from construction, once a second.
    QTRY_COMPARE_WITH_TIMEOUT(labelTimer->text(), QString("1%"), 5000);
    QCOMPARE(bar->value(), 1);
    QVERIFY(bar->maximum() == 100 && !bar->isTextVisible());

    // Further ticks (a long operation), without waiting 90 seconds.
    auto* timer = dlg.findChild<QTimer*>();
    // The first timer found under the dialog is taken as the counter's; its interval confirms the
    // one-second step.
    QCOMPARE(timer->interval(), 1000);
    for (int i = 0; i < 120; ++i) {
        // Emits the timer's signal by name and runs the connected slots at once. The loop never
        // returns to the event loop, so no real tick gets in between.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
        // The label stood at 1% before the loop, so after the 88th tick (i = 87) it is at 89%.
        if (i == 87)
            QCOMPARE(labelTimer->text(), QString("89%"));
    }
    // 1 + 120 ticks would be 121, so this shows the counter holding at 90.
    QCOMPARE(labelTimer->text(), QString("90%"));
    QCOMPARE(bar->value(), 90);
    // Reaching the limit must not stop the timer.
    QVERIFY(timer->isActive());
}

QTEST_MAIN(TestUploadDlg)
#include "tst_uploaddlg.moc"
