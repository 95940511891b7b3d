/*
 * Checks the pop-ups that let the user pick one entry: a time span, a time zone or a found
 * printer. A choice closes the pop-up and leaves its value in public members, which callers read
 * after exec(); a tap outside closes it too but leaves those members at their "nothing chosen"
 * values. The printer list has to be filled through Init() first, and its result is a row number,
 * so it refers to the order of the list passed in. Taps go through windows where closing matters;
 * plain clicks do for the rest.
 */
#include "dialogs/btlistdlg.h"
#include "dialogs/timedlg.h"
#include "dialogs/zonedlg.h"
#include "tests/dialogs/dialogtest.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTranslator>

#include <climits>

namespace {
// Translates every text of one context by prefixing it, like a language file.
class PrefixTranslator : public QTranslator
{
public:
    // Keeps the pointer, not a copy, so the text must outlive the translator, as a string literal
    // does.
    explicit PrefixTranslator(const char* context) : m_context(context) {}
    // A QTranslator with no file loaded reports itself empty; this one has texts without a file.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, m_context) == 0)
            return QStringLiteral("zh:") + QString::fromUtf8(source);
        // A null string means "not found here", and Qt goes on to other translators and finally to
        // the source text.
        return QString();
    }

private:
    const char* m_context;
};

// Three cases for the list: a complete entry, one with an empty name and no signal strength set,
// and one whose strength is a real 0. The last two must look different: "--" and "0".
QList<BtDevice> devices()
{
    BtDevice a;
    a.mac = "00:11:22:33:44:55";
    a.name = "PT-210";
    a.rssi = -67;
    BtDevice b;
    b.mac = "66:77:88:99:AA:BB";
    b.name = "";
    BtDevice c;
    c.mac = "CC:DD:EE:FF:00:11";
    c.name = "Printer C";
    c.rssi = 0;
    return {a, b, c};
}
}  // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void timeChoices_data();
    void timeChoices();
    void timeTranslatedButtonsReturnEnglish();
    void zoneChoices_data();
    void zoneChoices();
    void tapOutsideChoosesNothing_data();
    void tapOutsideChoosesNothing();
    void tapOnChoice();

    void printerListInit();
    void printerListTapRow_data();
    void printerListTapRow();
    void printerListStackingChange();
};

void TestPickers::timeChoices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("minutes");
    QTest::newRow("1M") << "button1M" << "1 Minute" << 1;
    QTest::newRow("5M") << "button5M" << "5 Minutes" << 5;
    QTest::newRow("10M") << "button10M" << "10 Minutes" << 10;
    QTest::newRow("30M") << "button30M" << "30 Minutes" << 30;
    QTest::newRow("1H") << "button1H" << "1 Hour" << 60;
    // Since -1 also stands for no choice, a caller has to look at the text to tell the two apart.
    QTest::newRow("Never: -1 like nothing, told apart by the label") << "buttonNever" << "Never" << -1;
}

void TestPickers::timeChoices()
{
    QFETCH(QString, button);
    QFETCH(QString, selected);
    QFETCH(int, minutes);
    TimeDlg dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* b = dlg.findChild<QPushButton*>(button);
    QCOMPARE(b->text(), selected);
    b->click();
    QCOMPARE(dlg.m_strSelected, selected);
    QCOMPARE(dlg.m_nMinutes, minutes);
    QVERIFY(!dlg.isVisible());
}

void TestPickers::timeTranslatedButtonsReturnEnglish()
{
    PrefixTranslator translator("TimeDlg");
    // Active only while the dialog is built, which is when the button texts are translated;
    // removed at once so that other tests see the plain texts.
    QCoreApplication::installTranslator(&translator);
    TimeDlg dlg(nullptr);
    QCoreApplication::removeTranslator(&translator);
    auto* b = dlg.findChild<QPushButton*>("button5M");
    QCOMPARE(b->text(), QString("zh:5 Minutes"));
    b->click();
    // The button reads "zh:5 Minutes", yet the result is the English text, so callers can compare
    // it in every language.
    QCOMPARE(dlg.m_strSelected, QString("5 Minutes"));
}

void TestPickers::zoneChoices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("pos");
    // Button number, result, label and position. Number 24 stands between 5 and 6, so the number
    // does not give the place. There are 13 buttons in the left column and 12 in the right; rows
    // are 43.75 apart, rounded down: 13 + 43.75 = 56.75 gives 56, and 13 + 2 * 43.75 = 100.5 gives
    // 100.
    const char* rows[][4] = {
        {"0", "0", "UTC+00: Universal Coordinated Time", "13,13"},
        {"1", "1", "UTC+01: European Central Time", "13,56"},
        {"2", "2", "UTC+02: Eastern European Time", "13,100"},
        {"3", "3", "UTC+03: Eastern African Time", "13,144"},
        {"4", "4", "UTC+04: Near East Time", "13,188"},
        {"5", "5", "UTC+05: Pakistan Lahore Time", "13,231"},
        {"24", "5.5", "UTC+5.5: Indian Standard Time", "13,275"},
        {"6", "6", "UTC+06: Bangladesh Standard Time", "13,319"},
        {"7", "7", "UTC+07: Vietnam Standard Time", "13,363"},
        {"8", "8", "UTC+08: China Standard Time", "13,406"},
        {"9", "9", "UTC+09: Japan Standard Time", "13,450"},
        {"10", "10", "UTC+10: Australia Eastern Time", "13,494"},
        {"11", "11", "UTC+11: Solomon Standard Time", "13,538"},
        {"12", "12", "UTC+12: New Zealand Standard Time", "388,13"},
        {"13", "-1", "UTC-01: Central African Time", "388,56"},
        {"14", "-2", "UTC-02: Noronha Standard Time", "388,100"},
        {"15", "-3", "UTC-03: Brazil Eastern Time", "388,144"},
        {"16", "-4", "UTC-04: Virgin Islands Time", "388,188"},
        {"17", "-5", "UTC-05: Eastern Standard Time", "388,231"},
        {"18", "-6", "UTC-06: Central Standard Time", "388,275"},
        {"19", "-7", "UTC-07: Mountain Standard Time", "388,319"},
        {"20", "-8", "UTC-08: Pacific Standard Time", "388,363"},
        {"21", "-9", "UTC-09: Alaska Standard Time", "388,406"},
        {"22", "-10", "UTC-10: Hawaii Standard Time", "388,450"},
        {"23", "-11", "UTC-11: Midway Islands Time", "388,494"},
    };
    for (const auto& r : rows) {
        const QStringList xy = QString(r[3]).split(',');
        // The label doubles as the row name, so a failure names the zone.
        QTest::newRow(r[2]) << QString(r[0]).toInt() << r[1] << r[2] << QPoint(xy[0].toInt(), xy[1].toInt());
    }
}

void TestPickers::zoneChoices()
{
    QFETCH(int, index);
    QFETCH(QString, zone);
    QFETCH(QString, text);
    QFETCH(QPoint, pos);
    ZoneDlg dlg(nullptr);
    auto* b = dlg.findChild<QPushButton*>(QString("buttonZone%1").arg(index));
    QCOMPARE(b->text(), text);
    QCOMPARE(b->geometry(), QRect(pos, QSize(363, 38)));
    b->click();
    // The result is the bare offset as text: "5.5" or "-1", with neither "UTC" nor a leading zero.
    QCOMPARE(dlg.m_strZone, zone);
}

void TestPickers::tapOutsideChoosesNothing_data()
{
    QTest::addColumn<QString>("picker");
    QTest::newRow("TimeDlg") << "TimeDlg";
    QTest::newRow("ZoneDlg") << "ZoneDlg";
    QTest::newRow("BtListDlg") << "BtListDlg";
}

void TestPickers::tapOutsideChoosesNothing()
{
    QFETCH(QString, picker);
    Backdrop backdrop;
    // All three are built although one is shown, so the checks at the end can run for every row;
    // the other two simply keep their initial values.
    TimeDlg time(nullptr);
    ZoneDlg zone(nullptr);
    BtListDlg list(nullptr);
    QDialog* dlg = nullptr;
    if (picker == "TimeDlg") {
        time.move(175, 344);
        dlg = &time;
    } else if (picker == "ZoneDlg") {
        zone.move(20, 10);
        dlg = &zone;
    } else {
        list.Init(devices());
        list.move(272, 270);
        dlg = &list;
    }
    // The tap at (5, 5) lies left of and above each of the three positions. A true result means
    // that the tap closed the pop-up, not the watchdog.
    QVERIFY(execWith(*dlg, [&] { tapWindow(&backdrop, QPoint(5, 5)); }));
    QVERIFY(!dlg->isVisible());
    QCOMPARE(time.m_strSelected, QString());
    QCOMPARE(time.m_nMinutes, -1);
    QCOMPARE(zone.m_strZone, QString());
    QCOMPARE(list.m_nSelectedIndex, -1);
    QTest::qWait(50);
    QCOMPARE(backdrop.presses, 0);
}

void TestPickers::tapOnChoice()
{
    Backdrop backdrop;
    TimeDlg time(nullptr);
    time.move(175, 419);
    QVERIFY(execWith(time, [&] { tapWidget(time.findChild<QPushButton*>("button30M")); }));
    QCOMPARE(time.m_strSelected, QString("30 Minutes"));
    QCOMPARE(time.m_nMinutes, 30);

    ZoneDlg zone(nullptr);
    zone.move(20, 10);
    QVERIFY(execWith(zone, [&] { tapWidget(zone.findChild<QPushButton*>("buttonZone0")); }));
    // UTC itself gives "0", which differs from the empty string left when nothing is chosen.
    QCOMPARE(zone.m_strZone, QString("0"));
    QCOMPARE(backdrop.presses, 0);
}

void TestPickers::printerListInit()
{
    BtListDlg dlg(nullptr);
    dlg.Init(devices());
    auto* table = dlg.findChild<QTableWidget*>("tableWidgetBtList");
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Name"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("MAC"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QString("RSSI"));
    QVERIFY(!table->verticalHeader()->isVisibleTo(&dlg));

    const QStringList expected = {"PT-210|00:11:22:33:44:55|-67", "|66:77:88:99:AA:BB|--",
                                  "Printer C|CC:DD:EE:FF:00:11|0"};
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + "|" + table->item(r, 1)->text() + "|" + table->item(r, 2)->text();
    QCOMPARE(rows, expected);
    // No row may be marked at the start, or the list would seem to have a choice already.
    QVERIFY(table->selectedItems().isEmpty());
    QVERIFY(!table->currentItem());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);

    // A second scan refills the list.
    dlg.Init(devices().mid(2));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 2)->text(), QString("0"));
}

void TestPickers::printerListTapRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("first row, name") << 0 << 0;
    QTest::newRow("second row, MAC") << 1 << 1;
    QTest::newRow("third row, RSSI (partly shown)") << 2 << 2;
}

void TestPickers::printerListTapRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    Backdrop backdrop;
    BtListDlg dlg(nullptr);
    dlg.Init(devices());
    dlg.move(272, 270);
    auto* table = dlg.findChild<QTableWidget*>("tableWidgetBtList");
    QVERIFY(execWith(dlg, [&] {
        // Keeps the part of the cell inside the visible area, because the centre of a partly shown
        // cell can lie outside it.
        const QRect cell = table->visualItemRect(table->item(row, column)).intersected(table->viewport()->rect());
        // If nothing of the cell is visible, the row's name cell is tapped instead; the expected
        // row is the same.
        const QPoint inViewport = cell.isEmpty() ? table->visualItemRect(table->item(row, 0)).center() : cell.center();
        // Cell positions are relative to the table's viewport, while the tap needs window
        // coordinates.
        tapWindow(&dlg, table->viewport()->mapTo(&dlg, inViewport));
    }));
    QCOMPARE(dlg.m_nSelectedIndex, row);
    // selectedRows() lists rows selected in every column, so this also shows that tapping one cell
    // selects its whole row.
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().row(), row);
    QCOMPARE(backdrop.presses, 0);
}

void TestPickers::printerListStackingChange()
{
    // Showing raises it (its own stacking change): it stays open. A later
    // stacking change closes it.
    BtListDlg dlg(nullptr);
    dlg.Init(devices());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Lets events still queued from showing the list run, so that they are not mistaken for the
    // later change.
    QTest::qWait(20);
    QVERIFY(dlg.isVisible());
    // raise() delivers the stacking event before it returns, so the list must be closed on the
    // next line without waiting.
    dlg.raise();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.m_nSelectedIndex, -1);
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
