// The history screens in the real window: selection marks and select-all,
// delete, a new test for a child of the list, and the export mailed through
// a real SMTP server and read back with Python's email parser.
#include "core/devicesettings.h"
#include "hub.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "screenfixture.h"
#include "screening/historyrecords.h"
#include "tests/mail/mailfixture.h"
#include "ui_maindialog.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

using namespace MainPages;

namespace {

// The export test gives the same account and password to its mail server that initTestCase stores
// in the device settings, so both sides read them from here.
const char kUser[] = "device@mail.test";
const char kPassword[] = "Pw-7f3:q9";

// Sorted, this gives the rows the tests tap by number: 0 is Ann without a birthday, 1 is Ann born
// 2019-01-01, 2 is Lily with two tests. The empty line shows whether a flow rewrote the file,
// since a rewrite drops it.
const char kHistory[] =
    "Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n"
    "Ann,Female,|2024-03-06 08:00,+0.25,+0.25,5,+0.25,+0.25,5,55,Pass\n"
    "\n"
    "Ann,Female,2019-01-01|2024-03-06 08:05,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\n"
    "Lily,Female,2019-05-04|2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass\n";

} // namespace

// One window serves all tests. init() puts the file and the pages back before each of them, and
// each test opens the list through openHistory(). The tests then tap the real buttons, while a
// ModalDriver answers the dialogs, and compare the file, the list and g_pData with what they
// expect.
class TestHistoryScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void marksAndSelectAll();
    void deleteRecords_data();
    void deleteRecords();
    void newTestForAChildOfTheList_data();
    void newTestForAChildOfTheList();
    void exportWithoutMail_data();
    void exportWithoutMail();
    void exportOfTwentyRecordsByMail();

private:
    Ui_MainDialog* ui() const { return m_dialog->ui(); }
    // Asked of the view at each call, so that a model exchanged by a new search would be picked up
    // too.
    QAbstractItemModel* persons() const { return ui()->tableViewSearchResult->model(); }
    // The path is the device's own, taken below the temporary root that m_hub holds.
    void writeHistory(const QByteArray& text) { m_hub.root->write("/root/CAMCFG/result.txt", text); }
    QByteArray history() const { return m_hub.root->read("/root/CAMCFG/result.txt"); }
    void openHistory(const QString& search);
    void toggleMark(int row);
    // Identifies a mark by its icon. Copies of one QIcon share the key, but the same picture
    // loaded twice would not, so the comparisons rely on the rows and the select-all button using
    // the same icon objects.
    qint64 markKey(int row) const { return persons()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(); }
    // Persons' rows in the list as "name,sex,birthday".
    QStringList listed() const;

    // Members are destroyed in reverse order: the window goes first and the device root last.
    MainWindowHub m_hub;
    TestPki m_pki;
    std::unique_ptr<MainDialog> m_dialog;
};

// Prepares everything the window and the mailer read before the window is made. A failed check
// here makes QtTest skip the tests.
void TestHistoryScreens::initTestCase()
{
    // Has to come first, as it makes the device root that is written to below and the g_pData the
    // window works with.
    m_hub.start();
    QVERIFY(m_pki.ok());
    QFile ca(m_pki.caFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    // The test authority's certificate is copied into the device's folder, and the setting that
    // follows names it by file name only.
    m_hub.root->write("/root/CAMCFG/test-ca.pem", ca.readAll());
    DeviceSettings::setValue("tls/ca_bundle", "test-ca.pem");
    DeviceSettings::setValue("mail/host", "127.0.0.1");
    DeviceSettings::setValue("mail/account", kUser);
    DeviceSettings::setValue("mail/password", kPassword);
    // Only mail/ssl_port is ever pointed at a test server, in the export test.
    DeviceSettings::setValue("mail/starttls_port", QString::number(closedPort()));
    g_pData->m_nLedLoop = 1;
    m_dialog = std::make_unique<MainDialog>(nullptr);
    // findChild returns one timer below the window and the result isn't checked, so the window
    // must own a timer once its constructor has returned.
    m_dialog->findChild<QTimer*>()->stop();
    m_dialog->show();
    // The tests send mouse clicks, so they wait until the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // The video worker starts a pass of its own with a new window. Waiting for its end keeps it
    // out of the tests, one of which reads the capture state.
    QVERIFY(waitForFirstPass());
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
}

void TestHistoryScreens::cleanupTestCase()
{
    // Destroys the window while the hub and the application object still exist.
    m_dialog.reset();
}

// Runs before each data row too, not just once per test. A row may end on the history or the
// camera page and with a changed file, so both page stacks and the file are set back.
void TestHistoryScreens::init()
{
    writeHistory(kHistory);
    ui()->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui()->stackedWidgetMain->setCurrentIndex(MainWithMenu);
}

// Sets the search text first, because the click on the button runs the search. The checks in here
// return only from this helper: a failure marks the test as failed, but its caller carries on.
void TestHistoryScreens::openHistory(const QString& search)
{
    ui()->editSearch->setText(search);
    QTest::mouseClick(ui()->buttonHistory, Qt::LeftButton);
    QCOMPARE(ui()->stackedWidgetMain->currentIndex(), int(MainNoMenu));
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuHistory));
}

// Taps the mark column as a finger would. visualRect gives viewport coordinates, hence the click
// goes to the viewport and not to the view, and the row has to be within the visible part of the
// list.
void TestHistoryScreens::toggleMark(int row)
{
    QTableView* view = ui()->tableViewSearchResult;
    const QRect cell = view->visualRect(persons()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Column 0 is the mark, so the person's fields are columns 1 to 3. Joined by commas they look like
// a key in the file: an empty birthday leaves "Ann,Female," with its last comma.
QStringList TestHistoryScreens::listed() const
{
    QStringList rows;
    for (int r = 0; r < persons()->rowCount(); ++r)
        rows << QStringList{persons()->index(r, 1).data().toString(), persons()->index(r, 2).data().toString(),
                            persons()->index(r, 3).data().toString()}
                    .join(',');
    return rows;
}

void TestHistoryScreens::marksAndSelectAll()
{
    openHistory("");
    QCOMPARE(listed(), (QStringList{"Ann,Female,", "Ann,Female,2019-01-01", "Lily,Female,2019-05-04"}));
    // A freshly opened list has no marks, which makes row 0 the reference for "off". The reference
    // for "on" is taken after the first tap.
    const qint64 off = markKey(0);
    QCOMPARE(ui()->buttonSelectAll->icon().cacheKey(), off);

    // Marking every row one by one turns the select-all box on.
    MessageCapture capture;
    toggleMark(0);
    // The logged value is the one the row had before the tap, 0 for unmarked.
    QVERIFY(MessageCapture::lines().contains("strFlag[0]=0"));
    const qint64 on = markKey(0);
    QVERIFY(on != off);
    toggleMark(1);
    // Two of three rows are marked, which isn't enough for the box.
    QCOMPARE(ui()->buttonSelectAll->icon().cacheKey(), off);
    toggleMark(2);
    // The third mark completes the list and turns the box on without a tap on it.
    QCOMPARE(ui()->buttonSelectAll->icon().cacheKey(), on);
    // Unmarking one turns it off again.
    toggleMark(1);
    QCOMPARE(markKey(1), off);
    QCOMPARE(ui()->buttonSelectAll->icon().cacheKey(), off);

    // The caption and the box are one toggle: all marks on, then all off.
    QTest::mouseClick(ui()->buttonSelectAll2, Qt::LeftButton);
    // The caption was tapped, but the state is shown by the icon of the other button.
    QCOMPARE(ui()->buttonSelectAll->icon().cacheKey(), on);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(markKey(r), on);
    // Tapped on the box this time, starting from all marked, so the pair has to share one state.
    QTest::mouseClick(ui()->buttonSelectAll, Qt::LeftButton);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(markKey(r), off);

    // The detail and back: marks as they were, no new search.
    toggleMark(2);
    QTableView* view = ui()->tableViewSearchResult;
    // Column 3 is the birthday: a tap outside the mark column opens the detail instead of toggling
    // the mark.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(persons()->index(2, 3)).center());
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuUserDetail));
    // Lily's two tests.
    QCOMPARE(ui()->tableViewUserDetail->model()->rowCount(), 2);
    QTest::mouseClick(ui()->buttonUserDetailReturn, Qt::LeftButton);
    QCOMPARE(ui()->stackedWidgetNoMenu->currentIndex(), int(NoMenuHistory));
    QCOMPARE(markKey(2), on);
}

// Row numbers in marked count within the list as the search leaves it. For example, with the
// search "Ann" row 0 is Ann without a birthday and Lily isn't listed.
void TestHistoryScreens::deleteRecords_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QStringList>("boxes");  // titles in order; "Delete Records:No" answers No
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("listAfter");
    const QByteArray lily1 = "Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n";
    const QByteArray lily2 = "Lily,Female,2019-05-04|2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass\n";
    const QByteArray annNoDate = "Ann,Female,|2024-03-06 08:00,+0.25,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    const QByteArray ann = "Ann,Female,2019-01-01|2024-03-06 08:05,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    // The file must stay the same to the byte, empty line included, so a rewrite without any
    // deletion would be noticed.
    QTest::newRow("nothing marked") << QByteArray(kHistory) << "" << QList<int>{} << QStringList{"No Record Selected"}
                                    << QByteArray(kHistory)
                                    << QStringList{"Ann,Female,", "Ann,Female,2019-01-01", "Lily,Female,2019-05-04"};
    QTest::newRow("answered No") << QByteArray(kHistory) << "" << QList<int>{2} << QStringList{"Delete Records:No"}
                                 << QByteArray(kHistory)
                                 << QStringList{"Ann,Female,", "Ann,Female,2019-01-01", "Lily,Female,2019-05-04"};
    // The list is filled again with the same search after the deletion. That is why Lily is still
    // in the file but missing from the expected list.
    QTest::newRow("a key that is a prefix of another deletes only itself")
        << QByteArray(kHistory) << "Ann" << QList<int>{0} << QStringList{"Delete Records"} << lily1 + ann + lily2
        << QStringList{"Ann,Female,2019-01-01"};
    QTest::newRow("both tests of one child; empty lines go")
        << QByteArray(kHistory) << "" << QList<int>{2} << QStringList{"Delete Records"} << annNoDate + ann
        << QStringList{"Ann,Female,", "Ann,Female,2019-01-01"};
    QTest::newRow("every child: empty file, empty list")
        << QByteArray(kHistory) << "" << QList<int>{0, 1, 2} << QStringList{"Delete Records"} << QByteArray()
        << QStringList{};
    // "empty file" is a sign to the test and not a search text: it searches for "Ann,Female," and
    // empties the file after the marks are set. The list keeps its two rows because the deletion
    // ends with the error box.
    QTest::newRow("file emptied behind the list") << QByteArray(kHistory) << "empty file" << QList<int>{0}
                                                  << QStringList{"Delete Records", "Open File Error"} << QByteArray()
                                                  << QStringList{"Ann,Female,", "Ann,Female,2019-01-01"};
    // Another record's bytes stay as they were, also where they are no UTF-8.
    const QByteArray rene = "Ren\xe9,Male,2018-02-03|2024-03-02 11:00,+1.00,-0.50,95,+0.75,-0.25,5,60,Refer\n";
    // R sorts after L, so row 2 is still Lily. The list shows the stray byte as U+FFFD, written
    // here as its three UTF-8 bytes, while the file must keep the single byte.
    QTest::newRow("a Latin-1 name beside: its bytes kept")
        << QByteArray(kHistory) + rene << "" << QList<int>{2} << QStringList{"Delete Records"}
        << annNoDate + ann + rene
        << QStringList{"Ann,Female,", "Ann,Female,2019-01-01", QString::fromUtf8("Ren\xef\xbf\xbd,Male,2018-02-03")};
    // A name of 5 MB: listed cut to what a field holds, kept whole in the file.
    const QByteArray longName(5 * 1000 * 1000, 'N');
    const QByteArray longTest = longName + ",Male,2018-02-03|2024-03-02 11:00,+1.00,-0.50,95,+0.75,-0.25,5,60,Refer\n";
    const QString shownName = QString(HistoryRecords::kFieldBytes, 'N') + ",Male,2018-02-03";
    // N sorts after L, which puts the long name in row 3 and leaves Lily in row 2.
    QTest::newRow("a 5 MB name beside: listed cut, kept whole")
        << QByteArray(kHistory) + longTest << "" << QList<int>{2} << QStringList{"Delete Records"}
        << annNoDate + ann + longTest << QStringList{"Ann,Female,", "Ann,Female,2019-01-01", shownName};
    // The record is first in the file but row 3 in the list. Only the stored key can delete it,
    // since the shown name is shorter than the one in the file.
    QTest::newRow("the 5 MB name deleted") << longTest + kHistory << "" << QList<int>{3}
                                          << QStringList{"Delete Records"} << lily1 + annNoDate + ann + lily2
                                          << QStringList{"Ann,Female,", "Ann,Female,2019-01-01",
                                                         "Lily,Female,2019-05-04"};
}

// Order matters here: write the file, open the list, mark, perhaps empty the file, queue the
// answers, then tap delete.
void TestHistoryScreens::deleteRecords()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, search);
    QFETCH(QList<int>, marked);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, listAfter);
    ModalDriver driver;
    writeHistory(before);
    const bool emptied = search == "empty file";
    openHistory(emptied ? "Ann,Female," : search);
    for (int row : marked)
        toggleMark(row);
    // Done after the marks, so that the window holds persons whose records are gone from the file.
    if (emptied)
        writeHistory("");
    // An entry is a title with an optional button: "Delete Records:No" taps No. Without one, the
    // question gets Yes and any other box OK. The answers are queued before the click because the
    // driver fails on a dialog nobody announced.
    for (const QString& box : boxes) {
        const QStringList parts = box.split(':');
        driver.expect("MsgDialog", parts[0], tapping(parts.value(1, parts[0] == "Delete Records" ? "Yes" : "OK")));
    }
    QTest::mouseClick(ui()->buttonHistoryDelete, Qt::LeftButton);
    // Waits for the announced boxes, so the file and the list are compared only after the flow is
    // through.
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(history(), after);
    QCOMPARE(listed(), listAfter);
}

// An empty box text stands for the row that gets through to the camera page. The other rows each
// break one condition: no mark, two marks, or a clock that isn't synchronised.
void TestHistoryScreens::newTestForAChildOfTheList_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("box");
    QTest::newRow("none marked") << QList<int>{} << true << "No Record Selected";
    QTest::newRow("two marked") << QList<int>{0, 2} << true << "Please select ONE record";
    QTest::newRow("clock not set") << QList<int>{2} << false << "Network is not ready!";
    QTest::newRow("one marked: the camera page") << QList<int>{2} << true << "";
}

void TestHistoryScreens::newTestForAChildOfTheList()
{
    QFETCH(QList<int>, marked);
    QFETCH(bool, synced);
    QFETCH(QString, box);
    ModalDriver driver;
    openHistory("");
    for (int row : marked)
        toggleMark(row);
    g_pData->m_bTimeSynced = synced;
    // A name that isn't in the file. If it is still there after a refused start, no child was
    // taken over.
    g_pData->m_strName = "someone else";
    if (!box.isEmpty())
        driver.expect("MsgDialog", box, tapping("OK"));
    QTest::mouseClick(ui()->buttonHistoryPhoto, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    if (!box.isEmpty()) {
        QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseMain));
        QCOMPARE(g_pData->m_strName, QStringLiteral("someone else"));
        return;
    }
    QCOMPARE(ui()->stackedWidgetBase->currentIndex(), int(BaseCamera));
    QCOMPARE(g_pData->m_strName, QStringLiteral("Lily"));
    // Lily is the only person of the list with this name and birthday; "Female" in her key arrives
    // as false here.
    QVERIFY(!g_pData->m_bMale);
    QCOMPARE(g_pData->m_dateBirthday, QDate(2019, 5, 4));
    // The capture state is loaded as an atomic value, and both sides are made int because QCOMPARE
    // wants equal types.
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CapturePreview));
    QCOMPARE(ui()->labelNameValue->text(), QStringLiteral("Lily"));
    // Going back has to end the preview, which also leaves the capture idle for the tests that
    // follow.
    QTest::mouseClick(ui()->buttonCameraReturn, Qt::LeftButton);
    QCOMPARE(g_pData->m_nCaptureState.load(), int(CaptureIdle));
}

// Three ways for an export to end without a mail. An empty box text means that no message box is
// expected but the mail dialog, which is then cancelled.
void TestHistoryScreens::exportWithoutMail_data()
{
    QTest::addColumn<bool>("mark");
    QTest::addColumn<bool>("emptyFile");
    QTest::addColumn<QString>("box");
    QTest::newRow("none marked") << false << false << "No Record Selected";
    QTest::newRow("file emptied behind the list") << true << true << "Open File Error";
    QTest::newRow("mail dialog cancelled") << true << false << "";
}

void TestHistoryScreens::exportWithoutMail()
{
    QFETCH(bool, mark);
    QFETCH(bool, emptyFile);
    QFETCH(QString, box);
    ModalDriver driver;
    openHistory("");
    if (mark)
        toggleMark(0);
    // The list was read before, so the mark stands and the missing records are noticed only when
    // the export reads the file.
    if (emptyFile)
        writeHistory("");
    // The empty text given for the mail dialog leaves it to be recognised by its class alone.
    if (box.isEmpty())
        driver.expect("MailDlg", "", [](QDialog* mail) { tap(mail, "buttonCancel"); });
    else
        driver.expect("MsgDialog", box, tapping("OK"));
    // Cleared first, so that a report left by an earlier export can't be mistaken for one made
    // here.
    g_pData->m_strReportHtml.clear();
    QTest::mouseClick(ui()->buttonHistoryExport, Qt::LeftButton);
    QVERIFY2(driver.finish(), qPrintable(driver.report()));
    QCOMPARE(g_pData->m_strReportHtml, QString());
}

// Covers the whole way from the marks to the received mail, then the same export with no server to
// reach. The second part needs the list and its marks as the first one left them.
void TestHistoryScreens::exportOfTwentyRecordsByMail()
{
    // Ten children tested twice, in turns; one name needs escaping.
    QByteArray text;
    // The children alternate within a round, and the rounds differ in the test's date, 2024-03-10
    // and 2024-03-11. Rows grouped by child would therefore be told apart from rows in file order.
    for (int round = 0; round < 2; ++round)
        for (int child = 0; child < 10; ++child)
            text += (child == 3 ? QByteArray("<b>Al & Co</b>") : "Kid" + QByteArray::number(child))
                    + ",Male,2019-01-0" + QByteArray::number(child) + "|2024-03-" + QByteArray::number(10 + round)
                    + " 09:00,+0.25,-0.25,5,+0.50,-0.25,5,60,Pass\n";
    writeHistory(text);
    SmtpTestServer server("ssl", m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    // The port is known only once the server exists, so this setting can't be made in
    // initTestCase.
    DeviceSettings::setValue("mail/ssl_port", QString::number(server.port()));

    ModalDriver driver;
    openHistory("");
    // Twenty records, but one row for each child.
    QCOMPARE(persons()->rowCount(), 10);
    QTest::mouseClick(ui()->buttonSelectAll, Qt::LeftButton);
    // The dialogs are expected in just this order: address, upload, answer. The address is typed
    // into the field and the dialog left by its send button.
    driver.expect("MailDlg", "", [](QDialog* mail) {
        mail->findChild<QLineEdit*>("editEmail")->setText("doctor@clinic.test");
        tap(mail, "buttonSend");
    });
    // Given no act, because the upload dialog closes by itself when the sending is over.
    driver.expect("UploadDlg", "");
    driver.expect("MsgDialog", "Success", tapping("OK"));
    QTest::mouseClick(ui()->buttonHistoryExport, Qt::LeftButton);
    // Allows more time than the default 20 seconds.
    QVERIFY2(driver.finish(30000), qPrintable(driver.report()));

    QCOMPARE(server.mails().size(), 1);
    QCOMPARE(server.envelope(0)["to"].toArray().first().toString(), QStringLiteral("doctor@clinic.test"));
    const QJsonObject mail = parseMail(server.mails().at(0));
    QCOMPARE(mail["defects"].toArray().size(), 0);
    // Stays empty if the mail has no HTML part, and the row count below then fails.
    QString html;
    for (const QJsonValue& part : mail["parts"].toArray())
        if (part["type"].toString() == "text/html")
            html = part["text"].toString();
    // One header row and twenty records.
    QCOMPARE(html.count("<tr>"), 21);
    // The child whose name needs escaping was tested in both rounds.
    QCOMPARE(html.count("<td>&lt;b&gt;Al &amp; Co&lt;/b&gt;</td>"), 2);
    QVERIFY(!html.contains("<b>Al"));
    // File order: the first round, then the second.
    QVERIFY(html.indexOf("<td>Kid9</td><td>Male</td><td>2019-01-09</td><td>2024-03-10")
            < html.indexOf("<td>Kid0</td><td>Male</td><td>2019-01-00</td><td>2024-03-11"));

    // The mail server gone: the box's title is the mailer's answer.
    DeviceSettings::setValue("mail/ssl_port", QString::number(closedPort()));
    driver.expect("MailDlg", "", [](QDialog* mail) {
        mail->findChild<QLineEdit*>("editEmail")->setText("doctor@clinic.test");
        tap(mail, "buttonSend");
    });
    // The upload dialog appears even when the connection fails, so it has to be announced again.
    driver.expect("UploadDlg", "");
    driver.expect("MsgDialog", "Failed to connect to host!", tapping("OK"));
    // Exports the rows still marked from the first time; the list wasn't opened again in between.
    QTest::mouseClick(ui()->buttonHistoryExport, Qt::LeftButton);
    QVERIFY2(driver.finish(30000), qPrintable(driver.report()));
}

// Unlike the test of the rules, this one needs a QApplication: m_hub.start() hands it to g_pData
// and sets its font.
QTEST_MAIN(TestHistoryScreens)
#include "tst_historyscreens.moc"
