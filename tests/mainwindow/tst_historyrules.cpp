// The history screens' rules on the history file's bytes, without a window.
#include "mainwindow/historysearch.h"
#include "screening/historyrecords.h"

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

// A literal with its NUL bytes.
template <int N>
QByteArray raw(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 is the text's own length. The explicit length
    // is what lets a NUL inside the text survive: built from the pointer alone, the array would
    // end at the first one.
    return QByteArray(text, N - 1);
}

// The persons' keys as text, in list order.
QStringList keyTexts(const HistorySearch::Persons& persons)
{
    // Decoding puts U+FFFD in place of bytes that are no UTF-8, so an expected list for such a key
    // has to be decoded the same way, as the rows with \xc0 are.
    QStringList out;
    for (int r = 0; r < persons.size(); ++r)
        out << QString::fromUtf8(persons.key(r));
    return out;
}

// Turns the text keys of a data row into the bytes that withoutKeys and exportTable compare. Only
// keys that are valid text survive this trip, so a record with a stray Latin-1 byte can stand
// beside the deleted one in these tables but can't be named as a key here.
QList<QByteArray> byteKeys(const QStringList& keys)
{
    QList<QByteArray> out;
    for (const QString& k : keys)
        out << k.toUtf8();
    return out;
}

} // namespace

// Checks functions that take bytes and return lists, bytes or HTML. The slots share no state and
// need no fixture, so a new one can go anywhere. QtTest runs a slot once for each row of the
// matching _data slot, and a column name fetched in the test must equal the one added there, type
// included.
class TestHistoryRules : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void mixedTextsSortAsTexts();
    void longFieldsShownCut_data();
    void longFieldsShownCut();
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

// A person is the text before the first "|" of a line, so Lily's two tests give one entry. Each
// expected list is in output order: "Ann,Female," comes before the longer key it begins, and "bob"
// comes last because small letters follow capitals in code order.
void TestHistoryRules::search_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("keys");
    const QByteArray h(kHistory);
    QTest::newRow("empty text: every person once, sorted")
        << h << ""
        << QStringList{"Ann,Female,", "Ann,Female,2019-01-01", "Bob,Male,2018-12-01", "Lily,Female,2019-05-04",
                       "bob,Male,2020-01-12"};
    // "Bob" doesn't contain "bob", so one row is left of the two.
    QTest::newRow("Bob and bob are two persons; bob finds the second") << h << "bob"
                                                                         << QStringList{"bob,Male,2020-01-12"};
    // "Female" contains "male" but not "Male"; a search that ignored case would list the girls as
    // well.
    QTest::newRow("Male finds the boys only (case-sensitive)")
        << h << "Male" << QStringList{"Bob,Male,2018-12-01", "bob,Male,2020-01-12"};
    // The second dash matters: "2020-01-12" ends the key right after 12, so bob stays out, while
    // "2018-12-01" has the whole fragment.
    QTest::newRow("birthday fragment") << h << "-12-" << QStringList{"Bob,Male,2018-12-01"};
    QTest::newRow("year") << h << "2019" << QStringList{"Ann,Female,2019-01-01", "Lily,Female,2019-05-04"};
    // "Pass" stands in most records of the sample, but behind the "|", where the search doesn't
    // look.
    QTest::newRow("test values are not searched") << h << "Pass" << QStringList{};
    QTest::newRow("empty history") << QByteArray() << "" << QStringList{};
    // The last line counts as a record even though no line break closes it.
    QTest::newRow("record without final newline kept")
        << QByteArray("Zoe,Female,2017-07-07|2024-03-01 10:15,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass") << ""
        << QStringList{"Zoe,Female,2017-07-07"};
    // "Ann,Fem" has no "|" yet, which is what keeps half a key from being listed as a person.
    QTest::newRow("write cut inside the key: no phantom person")
        << QByteArray("Zoe,Female,2017-07-07|2024-03-01 10:15,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\nAnn,Fem") << ""
        << QStringList{"Zoe,Female,2017-07-07"};
    QTest::newRow("line without | is no person") << QByteArray("Zoe,Female,2017-07-07\n") << "" << QStringList{};
    // É is U+00C9 and Z is U+005A, so Zed comes first by code unit. A locale's collation would put
    // É beside E and turn the two round.
    QTest::newRow("UTF-16 order, no locale") << QByteArray("Émile,Male,2019-01-01|x\nZed,Male,2019-01-01|x\n")
                                             << "" << QStringList{"Zed,Male,2019-01-01",
                                                                  QString::fromUtf8("Émile,Male,2019-01-01")};
    // U+FFFF sorts after U+10000 as UTF-16, before it as code points.
    QTest::newRow("UTF-16 order beyond the basic plane")
        << QByteArray("\xef\xbf\xbf,Male,2019-01-01|x\n\xf0\x90\x80\x80,Male,2019-01-01|x\n") << ""
        << QStringList{QString::fromUtf8("\xf0\x90\x80\x80,Male,2019-01-01"),
                       QString::fromUtf8("\xef\xbf\xbf,Male,2019-01-01")};
    // U+4E01 comes before U+4E2D, although the file has them the other way round.
    QTest::newRow("Chinese names: in code order")
        << QByteArray("\xe4\xb8\xad,Male,2019-01-01|x\n\xe4\xb8\x81,Male,2019-01-01|x\n") << ""
        << QStringList{QString::fromUtf8("\xe4\xb8\x81,Male,2019-01-01"),
                       QString::fromUtf8("\xe4\xb8\xad,Male,2019-01-01")};
    // A byte that is no UTF-8 reads as U+FFFD, after every CJK character.
    QTest::newRow("a byte that is no UTF-8 sorts as its replacement")
        << QByteArray("\xc0,Male,2019-01-01|x\n\xe4\xb8\xad,Male,2019-01-01|x\n") << ""
        << QStringList{QString::fromUtf8("\xe4\xb8\xad,Male,2019-01-01"), QString::fromUtf8("\xc0,Male,2019-01-01")};
    // Dropping the bytes joins the pieces: "Z\0oe" reads as Zoe and "Fem\rale" as Female. The "A"
    // after the last line break has no "|" and adds nobody.
    QTest::newRow("NUL and CR dropped, what follows kept")
        << raw("Z\0oe,Fem\rale,2017-07-07|t,1,2,3,4,5,6,7,Pass\r\nA\0") << ""
        << QStringList{"Zoe,Female,2017-07-07"};
    // With the NUL gone the line reads "A,Male,2019-01-01|tB,Male,2019-01-01|t". Its key ends at
    // the first "|", so B is part of A's values and not a second person.
    QTest::newRow("a NUL ends no line") << raw("A,Male,2019-01-01|t\0B,Male,2019-01-01|t\n") << ""
                                        << QStringList{"A,Male,2019-01-01"};
}

// Comparing the whole list checks order, duplicates and surplus persons at once.
void TestHistoryRules::search()
{
    QFETCH(QByteArray, history);
    QFETCH(QString, search);
    QFETCH(QStringList, keys);
    QCOMPARE(keyTexts(HistorySearch::keys(history, search)), keys);
}

// Keys are held as bytes but must come out in the order of their decoded UTF-16 text. The two
// orders differ for U+FFFC and U+FFFF against four-byte characters and for bytes that decode to
// U+FFFD, so the names mix just these pieces. None of them holds a comma, "|" or line break, which
// keeps each name inside one record.
void TestHistoryRules::mixedTextsSortAsTexts()
{
    // Names built from pieces of every UTF-8 length, U+FFFx, and bytes that
    // are no UTF-8 (cut sequences, a stray continuation, an overlong form).
    const QList<QByteArray> pieces{"a", "Z", "\xc3\xa9", "\xe4\xb8\xad", "\xe4\xb8\x81", "\xef\xbf\xbc",
                                   "\xef\xbf\xbf", "\xf0\x9f\x98\x80", "\xf0\x90\x80\x80", "\xe4\xb8",
                                   "\xa9", "\xc0\xaf", "\xed\xa0\x80"};
    QByteArray history;
    // A fixed start value gives the same names in each run, so a failure can be repeated.
    quint32 seed = 7;
    for (int n = 0; n < 2000; ++n) {
        QByteArray name;
        // Names have one to four pieces, 500 names of each length. Joined pieces may also form a
        // new character: "\xe4\xb8" followed by "\xa9" is valid UTF-8.
        for (int k = 0; k < 1 + n % 4; ++k) {
            // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on;
            // a signed seed would overflow.
            seed = seed * 1103515245u + 12345u;
            // The upper half of the seed picks the piece because the low bits of such a generator
            // repeat after a short cycle.
            name += pieces[int((seed >> 16) % quint32(pieces.size()))];
        }
        history += name + ",Male,2019-01-01|x\n";
    }
    const HistorySearch::Persons persons = HistorySearch::keys(history, QString());
    // Guards the loop below against passing on a short or empty list. Equal names merge, so the
    // count is under 2000: at most 13 names of one piece, 169 of two, 500 of three and 500 of
    // four, 1182 in all.
    QVERIFY(persons.size() > 1000);
    // Comparing neighbours is enough to prove the whole order. Equality is allowed because
    // different invalid bytes may decode to the same text while their keys remain two persons. The
    // message prints hex since such keys may not be printable.
    for (int r = 1; r < persons.size(); ++r)
        QVERIFY2(QString::fromUtf8(persons.key(r - 1)) <= QString::fromUtf8(persons.key(r)),
                 qPrintable(persons.key(r - 1).toHex() + " before " + persons.key(r).toHex()));
}

// The limit counts UTF-8 bytes, not characters, and a cut must not split a character. The expected
// texts are derived from kFieldBytes, so they follow when the limit changes.
void TestHistoryRules::longFieldsShownCut_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    const int most = HistoryRecords::kFieldBytes;
    // The boundary itself: a name of exactly the limit loses nothing.
    QTest::newRow("as long as a field may be: whole") << QByteArray(most, 'a') << QString(most, 'a');
    QTest::newRow("a megabyte of ASCII: its first bytes") << QByteArray(1 << 20, 'a') << QString(most, 'a');
    // The name is twice the limit in bytes, and half as many characters as the limit has bytes
    // still fit.
    QTest::newRow("two-byte characters: whole ones")
        << QString(most, QChar(0xe9)).toUtf8() << QString(most / 2, QChar(0xe9));
    // The integer division drops the character that would be split: with a limit of 100 bytes, 33
    // characters or 99 bytes would be shown.
    QTest::newRow("three-byte characters: whole ones")
        << QString(most, QChar(0x4e2d)).toUtf8() << QString(most / 3, QChar(0x4e2d));
}

// Follows one long name through list, detail, delete and value cells. The cut may touch only what
// is shown; a key cut as well would no longer match its record.
void TestHistoryRules::longFieldsShownCut()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const QByteArray values = "2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass";
    const QByteArray key = name + ",Female,2019-05-04";
    // Ann's capital A sorts before each of the long names, so she is row 0 and the long name row
    // 1.
    const QByteArray history = "Ann,Female,2019-01-01|" + values + "\n" + key + "|" + values + "\n";
    const HistorySearch::Persons persons = HistorySearch::keys(history, QString());
    QCOMPARE(persons.size(), 2);
    QCOMPARE(persons.column(0, 0), QStringLiteral("Ann"));
    QCOMPARE(persons.column(1, 0), shown);
    // The birthday stands behind the long name, so finding it whole shows that the fields are
    // split first and cut one by one.
    QCOMPARE(persons.column(1, 2), QStringLiteral("2019-05-04"));
    // The row keeps the stored key: the detail finds the test, the delete takes it.
    QCOMPARE(persons.key(1), key);
    // Called with the full key, not with the shown name.
    QCOMPARE(HistorySearch::detailValues(history, key), QList<QByteArray>{values});
    QCOMPARE(HistorySearch::withoutKeys(history, {key}), "Ann,Female,2019-01-01|" + values + "\n");
    // A value as long is shown cut too.
    const QStringList cells = HistorySearch::valueCells(values + name, QStringLiteral("N/A"));
    // The long text is glued to "Pass", so it belongs to the ninth value and the count stays nine.
    QCOMPARE(cells.size(), 9);
    QVERIFY(cells[8].toUtf8().size() <= HistoryRecords::kFieldBytes);
    // A cut back to a character boundary gives up at most two bytes here, the start of a
    // three-byte character. The cell is therefore at least the limit minus 2 bytes long.
    QVERIFY(cells[8].toUtf8().size() > HistoryRecords::kFieldBytes - 3);
    // Half a character at the end would decode to U+FFFD, and the cell would no longer be a prefix
    // of the full text.
    QVERIFY(QString::fromUtf8("Pass" + name).startsWith(cells[8]));
}

// The number of values decides the layout; the cells are nine or none. The digits name the column
// they belong to, so a shifted value shows up at once.
void TestHistoryRules::valueCells_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("9 values") << "t,1,2,3,4,5,6,7,Pass" << QStringList{"t", "1", "2", "3", "4", "5", "6", "7", "Pass"};
    QTest::newRow("8 values: no result") << "t,1,2,3,4,5,6,7"
                                         << QStringList{"t", "1", "2", "3", "4", "5", "6", "7", "N/A"};
    // The missing axes are columns 3 and 6: "4" moves to cell 4 and "7" to cell 7, with N/A
    // filling the gaps and the result.
    QTest::newRow("6 values: no axes, no result")
        << "t,1,2,4,5,7" << QStringList{"t", "1", "2", "N/A", "4", "5", "N/A", "7", "N/A"};
    // Seven values fit none of the known layouts, and the result is an empty list rather than a
    // guess.
    QTest::newRow("7 values: empty row") << "t,1,2,3,4,5,6" << QStringList{};
    // The closing comma makes a ninth value that is empty. That differs from eight values, where
    // the result is absent and becomes N/A.
    QTest::newRow("empty result kept empty") << "t,1,2,3,4,5,6,7," << QStringList{"t", "1", "2", "3", "4", "5", "6",
                                                                                 "7", ""};
}

void TestHistoryRules::valueCells()
{
    QFETCH(QString, values);
    QTEST(HistorySearch::valueCells(values.toUtf8(), QStringLiteral("N/A")), "cells");
}

void TestHistoryRules::detailIsNewestFirst()
{
    // The extra record is the last line of the file and must come first in the result. Its values
    // hold a second "|", and only the "a" before it is returned.
    const QByteArray h = QByteArray(kHistory) + "Lily,Female,2019-05-04|2024-04-01 09:00,a|b\n";
    QCOMPARE(HistorySearch::detailValues(h, "Lily,Female,2019-05-04"),
             (QList<QByteArray>{"2024-04-01 09:00,a", "2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass",
                                "2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass"}));
    // The key must match whole: "Ann,Female," is not Ann born 2019-01-01.
    QCOMPARE(HistorySearch::detailValues(h, "Ann,Female,").size(), 1);
    // Name and sex are bob's and the birthday is Bob's; a mixed key matches neither and gives an
    // empty list.
    QCOMPARE(HistorySearch::detailValues(h, "bob,Male,2018-12-01"), QList<QByteArray>());
}

// The kept bytes are built from whole records in file order, so each row also checks that the
// remaining records aren't reordered.
void TestHistoryRules::deleteKeys_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray h(kHistory);
    const QByteArray bob = "Bob,Male,2018-12-01|2024-03-01 10:20,+0.25,-0.25,5,+0.50,-0.25,5,60,Pass\n";
    const QByteArray smallBob = "bob,Male,2020-01-12|2024-03-02 09:00,+3.00,-1.00,95,+2.75,-1.25,85,58,Refer\n";
    const QByteArray lily1 = "Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n";
    const QByteArray lily2 = "Lily,Female,2019-05-04|2024-03-05 11:00,-0.25,+0.25,90,-0.50,-0.00,5,62,Pass\n";
    const QByteArray annNoDate = "Ann,Female,|2024-03-06 08:00,+0.25,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    const QByteArray ann = "Ann,Female,2019-01-01|2024-03-06 08:05,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    // Lily's records stand first and fifth, so one key must take both and not stop at the first
    // hit.
    QTest::newRow("both tests of one person; empty lines go")
        << h << QStringList{"Lily,Female,2019-05-04"} << bob + smallBob + annNoDate + ann;
    QTest::newRow("Bob does not take bob") << h << QStringList{"Bob,Male,2018-12-01"}
                                           << lily1 + smallBob + lily2 + annNoDate + ann;
    QTest::newRow("a key that is a prefix of another deletes only itself")
        << h << QStringList{"Ann,Female,"} << lily1 + bob + smallBob + lily2 + ann;
    // Even without a key the result isn't the input: it is one byte shorter, the lone line break
    // between Bob and bob.
    QTest::newRow("nothing selected still drops empty lines") << h << QStringList{}
                                                              << lily1 + bob + smallBob + lily2 + annNoDate + ann;
    QTest::newRow("every person: empty file")
        << h << QStringList{"Lily,Female,2019-05-04", "Bob,Male,2018-12-01", "bob,Male,2020-01-12", "Ann,Female,",
                       "Ann,Female,2019-01-01"}
        << QByteArray();
    // Another record's bytes stay as they are, even where they are no UTF-8.
    const QByteArray latin1 = "Ren\xe9,Male,2019-01-01|2024-03-06 08:05,+0.50,+0.25,5,+0.25,+0.25,5,55,Pass\n";
    // Decoding the file to text and encoding it again would turn the single byte E9 into the three
    // bytes of U+FFFD. This row holds the deletion to working on bytes.
    QTest::newRow("a Latin-1 byte of another record is kept")
        << latin1 + bob << QStringList{"Bob,Male,2018-12-01"} << latin1;
    // In record A the text on both sides of the NUL closes up to "t,1", and record C gains the
    // line break it lacked, so that a record appended later starts on its own line.
    QTest::newRow("NUL and CR bytes go, a last line gets its break")
        << raw("A,Male,2019-01-01|t\0,1\r\nB,Male,2019-01-01|t\nC,Male,2019-01-01|t")
        << QStringList{"B,Male,2019-01-01"} << QByteArray("A,Male,2019-01-01|t,1\nC,Male,2019-01-01|t\n");
}

void TestHistoryRules::deleteKeys()
{
    QFETCH(QByteArray, history);
    QFETCH(QStringList, keys);
    QTEST(HistorySearch::withoutKeys(history, byteKeys(keys)), "kept");
}

// The rows column holds only the part between the header and the closing tag; the test adds the
// rest.
void TestHistoryRules::exportTable_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("rows");
    // The keys are passed as B, A, but the rows come out A, B, A: the keys select, the file
    // orders.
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
    // The same rule by number of values as for the cells of the detail, except that a record
    // without cells adds no table row at all.
    QTest::newRow("6 and 8 values: N/A cells; 7 values: no row")
        << "A,Male,2019-01-01|t1,1,2,4,5,7\nA,Male,2019-01-01|t2,1,2,3,4,5,6,7\nA,Male,2019-01-01|t3,1,2,3,4,5,6\n"
        << QStringList{"A,Male,2019-01-01"}
        << "<tr><td>A</td><td>Male</td><td>2019-01-01</td><td>t1</td><td>1</td><td>2</td><td>N/A</td><td>4</td>"
           "<td>5</td><td>N/A</td><td>7</td><td>N/A</td></tr>"
           "<tr><td>A</td><td>Male</td><td>2019-01-01</td><td>t2</td><td>1</td><td>2</td><td>3</td><td>4</td>"
           "<td>5</td><td>6</td><td>7</td><td>N/A</td></tr>";
    // The key is matched in its raw form and escaped only on its way into the table. Quotes are
    // escaped too, as in the time cell.
    QTest::newRow("cells are escaped")
        << "<b>Al & Co</b>,Male,2019-01-01|t\"1,1,2,3,4,5,6,7,<i>\n" << QStringList{"<b>Al & Co</b>,Male,2019-01-01"}
        << "<tr><td>&lt;b&gt;Al &amp; Co&lt;/b&gt;</td><td>Male</td><td>2019-01-01</td><td>t&quot;1</td><td>1</td>"
           "<td>2</td><td>3</td><td>4</td><td>5</td><td>6</td><td>7</td><td>&lt;i&gt;</td></tr>";
    QTest::newRow("a shorter key does not take a longer one")
        << "Ann,Female,|t1,1,2,3,4,5,6,7,Pass\nAnn,Female,2019-01-01|t2,1,2,3,4,5,6,7,Pass\n"
        << QStringList{"Ann,Female,"}
        << "<tr><td>Ann</td><td>Female</td><td></td><td>t1</td><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td>"
           "<td>6</td><td>7</td><td>Pass</td></tr>";
    // Both keys are passed, yet only the header is left. The first record has a second "|", which
    // detailValues accepts by cutting there; the second one's key has two fields instead of three.
    QTest::newRow("a second | or a short key: no row")
        << "A,Male,2019-01-01|t1,1,2,3,4,5,6,7,Pass|x\nA,Male|t1,1,2,3,4,5,6,7,Pass\n"
        << QStringList{"A,Male,2019-01-01", "A,Male"} << "";
}

void TestHistoryRules::exportTable()
{
    QFETCH(QString, history);
    QFETCH(QStringList, keys);
    QFETCH(QString, rows);
    // Twelve columns, the three fields of the key and then the nine value cells. A change to the
    // cells' order has to be made here as well.
    const QString header =
        "<table border=\"1\"><tr><td>Name</td><td>Sex</td><td>Birthday</td><td>Time</td><td>OD SPH</td>"
        "<td>OD CYL</td><td>OD AXIS</td><td>OS SPH</td><td>OS CYL</td><td>OS AXIS</td><td>PD</td>"
        "<td>Screening results</td></tr>";
    QCOMPARE(HistorySearch::exportTable(history.toUtf8(), byteKeys(keys)), header + rows + "</table>");
}

// The flags are the marks after a tap, "1" for a marked row, and before is the box's state until
// then.
void TestHistoryRules::selectAllFollowsTheMarks_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("after");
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
    // The same flags serve to check the row numbers, counted from 0 and ascending: "1", "0", "1"
    // gives 0 and 2.
    QList<int> marked;
    for (int i = 0; i < flags.size(); ++i)
        if (flags[i] == "1")
            marked << i;
    QCOMPARE(HistorySelection::selectedRows(flags), marked);
}

// No application object is made, which is enough as long as the tested functions work on bytes and
// strings alone.
QTEST_APPLESS_MAIN(TestHistoryRules)
#include "tst_historyrules.moc"
