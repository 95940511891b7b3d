// The history screens' rules on the history file text, without a window.
#include "mainwindow/historysearch.h"

#include <QtTest>

namespace {

// Lily tested twice, Bob, bob and Ann with and without a birthday.
const char kHistory[] =
    "Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n"
    "Bob,Male,2018-12-01|2024-03-01 10:20,+0.25,-0.25,5,+0.50,-0.25,5,60,Pass\n"
    "\n"
    "bob,Male,2020-01-12|2024-03-02 09:00,+3.00,-1.00,95,+2.75,-1.25,85,58,Refer\n"
    "Lily,Female,2019-05-04|2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass\n"
    "Ann,Female,|2024-03-06 08:00,+0.25,+0.25,5,+0.25,+0.25,5,55,Pass\n"
    "Ann,Female,2019-01-01|2024-03-06 08:05,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\n";

} // namespace

// Tables of file texts and expected results for the static functions of HistorySearch and
// HistorySelection. A record is "name,sex,birthday|values"; the part before the bar is the key
// that stands for a person, so two people with one name but different birthdays, or none, stay
// apart.
class TestHistoryRules : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void valueCells_data();
    void valueCells();
    void detailIsNewestFirst();
    void deleteKeys_data();
    void deleteKeys();
    void exportTable_data();
    void exportTable();
    void selectAllFollowsTheMarks_data();
    void selectAllFollowsTheMarks();
};

void TestHistoryRules::search_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("keys");
    const QString h = QString::fromUtf8(kHistory);
    // Six records give five keys, as Lily's two tests share one. Capitals sort before small
    // letters, which puts "bob" last, and a key sorts before a longer one that begins with it.
    QTest::newRow("empty text: every person once, sorted")
        << h << ""
        << QStringList{"Ann,Female,", "Ann,Female,2019-01-01", "Bob,Male,2018-12-01", "Lily,Female,2019-05-04",
                       "bob,Male,2020-01-12"};
    QTest::newRow("Bob and bob are two persons; bob finds the second") << h << "bob"
                                                                         << QStringList{"bob,Male,2020-01-12"};
    // "Female" does not contain "Male" with a capital M, so a plain case-sensitive substring
    // search is enough to tell them apart.
    QTest::newRow("Male finds the boys only (case-sensitive)")
        << h << "Male" << QStringList{"Bob,Male,2018-12-01", "bob,Male,2020-01-12"};
    // The second bob's birthday, 2020-01-12, ends in "-12" with no dash after it, so the fragment
    // finds just 2018-12-01.
    QTest::newRow("birthday fragment") << h << "-12-" << QStringList{"Bob,Male,2018-12-01"};
    QTest::newRow("year") << h << "2019" << QStringList{"Ann,Female,2019-01-01", "Lily,Female,2019-05-04"};
    // "Pass" stands behind the bar, and the search looks at the key alone.
    QTest::newRow("test values are not searched") << h << "Pass" << QStringList{};
    QTest::newRow("empty history") << QString() << "" << QStringList{};
    QTest::newRow("record without final newline kept")
        << QString("Zoe,Female,2017-07-07|2024-03-01 10:15,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass") << ""
        << QStringList{"Zoe,Female,2017-07-07"};
    // "Ann,Fem" has no bar and is dropped, while the whole record before it still counts.
    QTest::newRow("write cut inside the key: no phantom person")
        << QString("Zoe,Female,2017-07-07|2024-03-01 10:15,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\nAnn,Fem") << ""
        << QStringList{"Zoe,Female,2017-07-07"};
    QTest::newRow("line without | is no person") << QString("Zoe,Female,2017-07-07\n") << "" << QStringList{};
    // É is U+00C9 and Z is U+005A, so Zed comes first; a locale-aware sort would put É near E.
    QTest::newRow("UTF-16 order, no locale") << QString::fromUtf8("Émile,Male,2019-01-01|x\nZed,Male,2019-01-01|x\n")
                                             << "" << QStringList{"Zed,Male,2019-01-01",
                                                                  QString::fromUtf8("Émile,Male,2019-01-01")};
}

void TestHistoryRules::search()
{
    QFETCH(QString, history);
    QFETCH(QString, search);
    QTEST(HistorySearch::keys(history, search), "keys");
}

void TestHistoryRules::valueCells_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("cells");
    // The nine cells are the time, three values for one eye, three for the other, PD and the
    // result, in the order of the export's header.
    QTest::newRow("9 values") << "t,1,2,3,4,5,6,7,Pass" << QStringList{"t", "1", "2", "3", "4", "5", "6", "7", "Pass"};
    QTest::newRow("8 values: no result") << "t,1,2,3,4,5,6,7"
                                         << QStringList{"t", "1", "2", "3", "4", "5", "6", "7", "N/A"};
    // With six values the two axes and the result are absent: 4 and 5 move to cells 4 and 5, 7
    // goes to cell 7, and cells 3, 6 and 8 get the filler.
    QTest::newRow("6 values: no axes, no result")
        << "t,1,2,4,5,7" << QStringList{"t", "1", "2", "N/A", "4", "5", "N/A", "7", "N/A"};
    // Seven values fit none of the layouts of six, eight or nine, so nothing is returned rather
    // than values under the wrong heading.
    QTest::newRow("7 values: empty row") << "t,1,2,3,4,5,6" << QStringList{};
    // The trailing comma makes a ninth value that is empty. It is present, so it is not replaced
    // by "N/A".
    QTest::newRow("empty result kept empty") << "t,1,2,3,4,5,6,7," << QStringList{"t", "1", "2", "3", "4", "5", "6",
                                                                                 "7", ""};
}

void TestHistoryRules::valueCells()
{
    QFETCH(QString, values);
    QTEST(HistorySearch::valueCells(values, QStringLiteral("N/A")), "cells");
}

void TestHistoryRules::detailIsNewestFirst()
{
    // The extra record has a second bar: its values end there, so "a|b" must come back as "a". It
    // stands last in the file and is expected first in the result.
    const QString h = QString::fromUtf8(kHistory) + "Lily,Female,2019-05-04|2024-04-01 09:00,a|b\n";
    QCOMPARE(HistorySearch::detailValues(h, "Lily", "Female", "2019-05-04"),
             (QStringList{"2024-04-01 09:00,a", "2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass",
                          "2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass"}));
    // The key must match whole: "Ann,Female," is not Ann born 2019-01-01.
    QCOMPARE(HistorySearch::detailValues(h, "Ann", "Female", "").size(), 1);
    // This joins the name of one person to the birthday of another, so no key matches and the list
    // is empty.
    QCOMPARE(HistorySearch::detailValues(h, "bob", "Male", "2018-12-01"), QStringList());
}

void TestHistoryRules::deleteKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("kept");
    // The records of kHistory one by one, so that a row can spell out the kept text as a sum in
    // file order.
    const QString bob = "Bob,Male,2018-12-01|2024-03-01 10:20,+0.25,-0.25,5,+0.50,-0.25,5,60,Pass\n";
    const QString smallBob = "bob,Male,2020-01-12|2024-03-02 09:00,+3.00,-1.00,95,+2.75,-1.25,85,58,Refer\n";
    const QString lily1 = "Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n";
    const QString lily2 = "Lily,Female,2019-05-04|2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass\n";
    const QString annNoDate = "Ann,Female,|2024-03-06 08:00,+0.25,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    const QString ann = "Ann,Female,2019-01-01|2024-03-06 08:05,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    // Kept records stay byte for byte and in their order; the blank line after Bob's record goes
    // with the deleted ones.
    QTest::newRow("both tests of one person; empty lines go")
        << QStringList{"Lily,Female,2019-05-04"} << bob + smallBob + annNoDate + ann;
    QTest::newRow("Bob does not take bob") << QStringList{"Bob,Male,2018-12-01"}
                                           << lily1 + smallBob + lily2 + annNoDate + ann;
    // Comparing by "starts with" would also remove the Ann born 2019-01-01, whose key begins with
    // "Ann,Female,".
    QTest::newRow("a key that is a prefix of another deletes only itself")
        << QStringList{"Ann,Female,"} << lily1 + bob + smallBob + lily2 + ann;
    QTest::newRow("nothing selected still drops empty lines") << QStringList{}
                                                              << lily1 + bob + smallBob + lily2 + annNoDate + ann;
    QTest::newRow("every person: empty file")
        << QStringList{"Lily,Female,2019-05-04", "Bob,Male,2018-12-01", "bob,Male,2020-01-12", "Ann,Female,",
                       "Ann,Female,2019-01-01"}
        << "";
}

void TestHistoryRules::deleteKeys()
{
    QFETCH(QStringList, keys);
    QTEST(HistorySearch::withoutKeys(QString::fromUtf8(kHistory), keys), "kept");
}

void TestHistoryRules::exportTable_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("rows");
    // The keys are given as B, A, but the rows come out as A, B, A: the file decides the order,
    // and the keys only select.
    QTest::newRow("two persons alternating: file order")
        << "A,Male,2019-01-01|t1,1,2,3,4,5,6,7,Pass\nB,Female,2019-02-02|t2,1,2,3,4,5,6,7,Refer\n"
           "A,Male,2019-01-01|t3,1,2,3,4,5,6,7,Pass\n"
        << QStringList{"B,Female,2019-02-02", "A,Male,2019-01-01"}
        << "<tr><td>A</td><td>Male</td><td>2019-01-01</td><td>t1</td><td>1</td><td>2</td><td>3</td><td>4</td>"
           "<td>5</td><td>6</td><td>7</td><td>Pass</td></tr>"
           "<tr><td>B</td><td>Female</td><td>2019-02-02</td><td>t2</td><td>1</td><td>2</td><td>3</td><td>4</td>"
           "<td>5</td><td>6</td><td>7</td><td>Refer</td></tr>"
           "<tr><td>A</td><td>Male</td><td>2019-01-01</td><td>t3</td><td>1</td><td>2</td><td>3</td><td>4</td>"
           "<td>5</td><td>6</td><td>7</td><td>Pass</td></tr>";
    // t1 has six values and t2 has eight, so they are filled up as in valueCells(); t3 has seven
    // and gets no row at all.
    QTest::newRow("6 and 8 values: N/A cells; 7 values: no row")
        << "A,Male,2019-01-01|t1,1,2,4,5,7\nA,Male,2019-01-01|t2,1,2,3,4,5,6,7\nA,Male,2019-01-01|t3,1,2,3,4,5,6\n"
        << QStringList{"A,Male,2019-01-01"}
        << "<tr><td>A</td><td>Male</td><td>2019-01-01</td><td>t1</td><td>1</td><td>2</td><td>N/A</td><td>4</td>"
           "<td>5</td><td>N/A</td><td>7</td><td>N/A</td></tr>"
           "<tr><td>A</td><td>Male</td><td>2019-01-01</td><td>t2</td><td>1</td><td>2</td><td>3</td><td>4</td>"
           "<td>5</td><td>6</td><td>7</td><td>N/A</td></tr>";
    // The key is matched in its raw form and the cells are escaped on output. Escaping before the
    // match would leave the selected key unable to find its record.
    QTest::newRow("cells are escaped")
        << "<b>Al & Co</b>,Male,2019-01-01|t\"1,1,2,3,4,5,6,7,<i>\n" << QStringList{"<b>Al & Co</b>,Male,2019-01-01"}
        << "<tr><td>&lt;b&gt;Al &amp; Co&lt;/b&gt;</td><td>Male</td><td>2019-01-01</td><td>t&quot;1</td><td>1</td>"
           "<td>2</td><td>3</td><td>4</td><td>5</td><td>6</td><td>7</td><td>&lt;i&gt;</td></tr>";
    QTest::newRow("a shorter key does not take a longer one")
        << "Ann,Female,|t1,1,2,3,4,5,6,7,Pass\nAnn,Female,2019-01-01|t2,1,2,3,4,5,6,7,Pass\n"
        << QStringList{"Ann,Female,"}
        << "<tr><td>Ann</td><td>Female</td><td></td><td>t1</td><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td>"
           "<td>6</td><td>7</td><td>Pass</td></tr>";
    // Both records are selected, yet neither gives a row: one splits into three parts at the bars,
    // and the other's key has two fields instead of three. The table then holds its header alone.
    QTest::newRow("a second | or a short key: no row")
        << "A,Male,2019-01-01|t1,1,2,3,4,5,6,7,Pass|x\nA,Male|t1,1,2,3,4,5,6,7,Pass\n"
        << QStringList{"A,Male,2019-01-01", "A,Male"} << "";
}

void TestHistoryRules::exportTable()
{
    QFETCH(QString, history);
    QFETCH(QStringList, keys);
    QFETCH(QString, rows);
    // Twelve headings: three for the fields of the key and nine for the cells that valueCells()
    // yields.
    const QString header =
        "<table border=\"1\"><tr><td>Name</td><td>Sex</td><td>Birthday</td><td>Time</td><td>OD SPH</td>"
        "<td>OD CYL</td><td>OD AXIS</td><td>OS SPH</td><td>OS CYL</td><td>OS AXIS</td><td>PD</td>"
        "<td>Screening results</td></tr>";
    QCOMPARE(HistorySearch::exportTable(history, keys), header + rows + "</table>");
}

void TestHistoryRules::selectAllFollowsTheMarks_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("after");
    // The flags are those after the toggle, "1" meaning marked; "before" is the state of the
    // select-all box until then.
    QTest::newRow("last row marked: all selected") << false << QStringList{"1", "1", "1"} << true;
    QTest::newRow("still one unmarked") << false << QStringList{"1", "0", "1"} << false;
    QTest::newRow("one unmarked again: off") << true << QStringList{"1", "0", "1"} << false;
    QTest::newRow("all still marked: stays on") << true << QStringList{"1", "1"} << true;
}

void TestHistoryRules::selectAllFollowsTheMarks()
{
    QFETCH(bool, before);
    QFETCH(QStringList, flags);
    QTEST(HistorySelection::selectAllAfterToggle(before, flags), "after");
    // The expected row numbers are worked out from the flags: "1", "0", "1" gives 0 and 2.
    QList<int> marked;
    for (int i = 0; i < flags.size(); ++i)
        if (flags[i] == "1")
            marked << i;
    QCOMPARE(HistorySelection::selectedRows(flags), marked);
}

// No application object is made, which is enough because the rules work on strings and need
// neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestHistoryRules)
#include "tst_historyrules.moc"
