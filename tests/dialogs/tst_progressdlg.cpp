/*
 * Drives a ProgressDlg through short scripts of calls and checks the bar's value, the percent
 * label and the visibility that result. A data row holds the script as strings, which updates()
 * decodes and runs in order before it compares the final state. The dialog's widgets are reached
 * by object name, so renaming one in the dialog breaks the lookups here. A separate test covers
 * the title, the size and the frameless flag.
 */
#include "dialogs/progressdlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

class TestProgressDlg : public QObject
{
    Q_OBJECT
private slots:
    void updates_data();
    void updates();
    void startKeepsTitleWhenEmpty();
};

// Steps applied in order: "start:<title>", "stop", or a number for onProcessUpdate.
void TestProgressDlg::updates_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("visible");
    QTest::newRow("value in range") << QStringList{"start:", "37"} << 37 << "37%" << true;
    // QProgressBar::setValue ignores a value outside the bar's range, so the bar stays at 37 while
    // the label still shows 150%.
    QTest::newRow("value above the bar's range") << QStringList{"start:", "37", "150"} << 37 << "150%" << true;
    QTest::newRow("negative value") << QStringList{"start:", "20", "-5"} << 20 << "-5%" << true;
    QTest::newRow("start resets an earlier value") << QStringList{"55", "start:Downloading"} << 0 << "0%" << true;
    QTest::newRow("values reach a hidden overlay") << QStringList{"start:", "stop", "80"} << 80 << "80%" << false;
    QTest::newRow("stop on a hidden overlay") << QStringList{"stop"} << 0 << "0%" << false;
}

void TestProgressDlg::updates()
{
    QFETCH(QStringList, steps);
    QFETCH(int, bar);
    QFETCH(QString, label);
    QFETCH(bool, visible);
    QWidget parent;
    ProgressDlg dlg(&parent, QStringLiteral("Please wait"));
    dlg.hide();
    for (const QString& step : steps) {
        // mid(6) drops the prefix: "start:Downloading" gives the title "Downloading", a bare
        // "start:" gives an empty one.
        if (step.startsWith(QLatin1String("start:")))
            dlg.startProgress(step.mid(6));
        else if (step == QLatin1String("stop"))
            dlg.stopProgress();
        else
            dlg.onProcessUpdate(step.toInt());
    }
    QCOMPARE(dlg.findChild<QProgressBar*>("progressBar")->value(), bar);
    QCOMPARE(dlg.findChild<QLabel*>("labelValue")->text(), label);
    QCOMPARE(dlg.isVisible(), visible);
}

void TestProgressDlg::startKeepsTitleWhenEmpty()
{
    ProgressDlg dlg(nullptr, QStringLiteral("Please wait"));
    auto* title = dlg.findChild<QLabel*>("labelTitle");
    QCOMPARE(title->text(), QStringLiteral("Please wait"));
    dlg.startProgress(QString());
    QCOMPARE(title->text(), QStringLiteral("Please wait"));
    dlg.startProgress(QStringLiteral("Downloading"));
    QCOMPARE(title->text(), QStringLiteral("Downloading"));
    QCOMPARE(dlg.size(), QSize(500, 250));
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
}

QTEST_MAIN(TestProgressDlg)
#include "tst_progressdlg.moc"
