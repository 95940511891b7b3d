/*
 * Drives the saving, reading and rewriting of the screening history and the sensor calibration
 * file through GData, and compares the exact bytes that reach the disk. Tests plant or inspect
 * files through a TestRoot, call GData's methods and then read the file back, so disk and return
 * value are checked separately. Table-driven tests take their rows from the slot of the same name
 * ending in _data. Failures are provoked for real: by removing the folder, by putting a folder
 * where the file belongs, or by lowering the process's file size limit.
 */
#include "core/gdata.h"
#include "screening/historyrecords.h"
#include "tests/support/screeningresult.h"
#include "tests/support/testroot.h"

#include <QDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <sys/resource.h>

namespace {

// Both paths are passed to TestRoot's path(), read() and write(); the tests do not open them
// directly.
const QString kHistory = QStringLiteral("/root/CAMCFG/result.txt");
const QString kCalibration = QStringLiteral("/root/CAMCFG/sensor_calibration.txt");

// Fills in everything a history line needs except its time, which saveTestResult() sets. The false
// ends up as "Female", and the figures are texts, so "-0.00" must come back with its sign.
void lily(GData& d)
{
    fillScreeningResult(d, {QStringLiteral("Lily"), false, QDate(2019, 5, 4), QStringLiteral("-0.50"),
                            QStringLiteral("+0.25"), QStringLiteral("90"), QStringLiteral("-0.75"),
                            QStringLiteral("-0.00"), QStringLiteral("5"), QStringLiteral("62"),
                            QStringLiteral("Pass")});
}

// Files may not grow beyond limit bytes while it lives (writes past it fail).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it lets the
        // write fail with an error that the code under test can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Start from the old values so that the hard limit stays as it was. Lowering that too
        // would keep an unprivileged process from raising the soft limit again in the destructor.
        rlimit l = m_old;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    // The limit holds for the whole process, so it has to end with the scope; otherwise later
    // writes in the same run would fail as well.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old;
};

} // namespace

// Qt Test calls the private slots in the order declared here. A slot whose name ends in _data is
// not a test itself but fills the table for its namesake, which then runs once per row.
class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    void appendedLine();
    void fieldsKeepTheLine_data();
    void fieldsKeepTheLine();
    void readAndRewrite();
    void missingFolderAndFile();
    void failedWrites();
    void calibrationRead_data();
    void calibrationRead();
    void calibrationWrite();
    void offsetsAtIntLimitsReadSafely();
    void recordsNeverLost_data();
    void recordsNeverLost();
};

void TestHistory::appendedLine()
{
    TestRoot root;
    GData data;
    data.m_strTimeZone = QStringLiteral("8");
    lily(data);
    QVERIFY(data.saveTestResult());
    // saveTestResult() leaves the time it wrote in m_dtTestTime. The expected line is built from
    // that, since a clock read here could already show the next minute.
    const QDateTime stamped = data.m_dtTestTime;
    // Checks the stamp against zone "8" independently; the 60 seconds leave room for a slow run,
    // while a wrong zone would be off by at least many minutes.
    QVERIFY(qAbs(stamped.secsTo(GData::localTimeFor(QDateTime::currentDateTimeUtc(), QStringLiteral("8")))) < 60);
    const QByteArray first = "Lily,Female,2019-05-04|" + stamped.toString("yyyy-MM-dd hh:mm").toUtf8()
        + ",-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n";
    QCOMPARE(root.read(kHistory), first);

    // A second test is appended after the first; an empty result ends in ",".
    data.m_strName = QStringLiteral("李小明 Zoë");
    data.m_bMale = true;
    data.m_strScreeningResult.clear();
    QVERIFY(data.saveTestResult());
    // The stamp is taken from data again because the second save sets its own time, which may be a
    // minute later than the first.
    const QByteArray second = QStringLiteral("李小明 Zoë,Male,2019-05-04|").toUtf8()
        + data.m_dtTestTime.toString("yyyy-MM-dd hh:mm").toUtf8() + ",-0.50,+0.25,90,-0.75,-0.00,5,62,\n";
    QCOMPARE(root.read(kHistory), first + second);
    QCOMPARE(data.readTestResult(), QString::fromUtf8(first + second));
}

// Characters that would break the line format become one space each, so "\r\n" leaves two spaces
// and a trailing "\n" leaves one at the end. Overlong fields are cut to
// HistoryRecords::kFieldBytes.
void TestHistory::fieldsKeepTheLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pd");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedPd");
    QTest::newRow("comma and bar in the name") << "Ann,Lee|Jr" << "62" << "Ann Lee Jr" << "62";
    QTest::newRow("line breaks in the name") << "Ann\r\nLee\n" << "62" << "Ann  Lee " << "62";
    // The length 7 is given because a plain C string would end at the zero byte and the name would
    // be just "Ann".
    QTest::newRow("zero in the name") << QString::fromUtf8("Ann\0Lee", 7) << "62" << "Ann Lee" << "62";
    QTest::newRow("service text as pd") << "Ann" << "62,5|mm\n" << "Ann" << "62 5 mm ";
    const int most = HistoryRecords::kFieldBytes;
    QTest::newRow("a 5 MB name: what a field holds") << QString(5 * 1000 * 1000, 'n') << "62" << QString(most, 'n')
                                                   << "62";
    QTest::newRow("a megabyte of service text as pd")
        << "Ann" << QString(1 << 20, '7') << "Ann" << QString(most, '7');
    // The limit counts UTF-8 bytes, not characters. This character takes three, so most / 3 of
    // them fit, rounded down: a limit of 100 would keep 33 characters in 99 bytes.
    QTest::newRow("three-byte characters: cut between them")
        << QString(most, QChar(0x4e2d)) << "62" << QString(most / 3, QChar(0x4e2d)) << "62";
    // After most - 1 letters a single byte is left, but the last character needs four in UTF-8 and
    // two QChars in memory. It must be dropped whole, not leave half a surrogate pair or a broken
    // sequence.
    QTest::newRow("a character beyond the basic plane is not split")
        << QString(most - 1, 'n') + QString::fromUtf8("\xf0\x9f\x98\x80") << "62" << QString(most - 1, 'n') << "62";
}

void TestHistory::fieldsKeepTheLine()
{
    QFETCH(QString, name);
    QFETCH(QString, pd);
    QFETCH(QString, storedName);
    QFETCH(QString, storedPd);
    TestRoot root;
    GData data;
    lily(data);
    data.m_strName = name;
    data.m_strPd = pd;
    QVERIFY(data.saveTestResult());
    const QByteArray bytes = root.read(kHistory);
    QCOMPARE(bytes.count('\n'), 1);
    QVERIFY(bytes.endsWith('\n'));
    QVERIFY(!bytes.contains('\0') && !bytes.contains('\r'));
    // Exactly two halves means that no bar from a field got into the line; the final line break is
    // cut off first so that it does not stick to the last value.
    const QStringList halves = QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('|'));
    QCOMPARE(halves.size(), 2);
    const QStringList key = halves[0].split(QLatin1Char(','));
    const QStringList values = halves[1].split(QLatin1Char(','));
    QCOMPARE(key, QStringList({storedName, "Female", "2019-05-04"}));
    // The nine values are the time, seven measured texts and the result, which puts the pd at
    // index 7 and the result at 8. A comma let through from a field would shift them.
    QCOMPARE(values.size(), 9);
    QCOMPARE(values[7], storedPd);
    QCOMPARE(values[8], QStringLiteral("Pass"));
}

void TestHistory::readAndRewrite()
{
    TestRoot root;
    GData data;
    // A zero byte is dropped; what follows it stays.
    const char text[] = "a,Male,2020-01-01|2024-01-01 10:00,1,2,3\nb\0more\n";
    // sizeof counts the terminating zero, so one is taken off; the zero inside the text still
    // reaches the file, where strlen would have stopped at it.
    root.write(kHistory, QByteArray(text, sizeof(text) - 1));
    QCOMPARE(data.readTestResult(), QStringLiteral("a,Male,2020-01-01|2024-01-01 10:00,1,2,3\nbmore\n"));

    QString kept = QStringLiteral("Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n"
                                  "小明,Male,2018-02-03|2024-03-02 11:00,+1.00,-0.50,95,+0.75,-0.25,5,60,Refer\n");
    QVERIFY(data.saveDeleteResult(kept));
    QCOMPARE(root.read(kHistory), kept.toUtf8());
    QCOMPARE(data.readTestResult(), kept);
    // Bytes are written and read back as they are, also where they are no UTF-8.
    const QByteArray latin1 = "Ren\xe9,Male,2018-02-03|2024-03-02 11:00,+1.00,-0.50,95,+0.75,-0.25,5,60,Refer\n";
    // A lone \xe9 is no valid UTF-8, so a detour through QString would replace it. The QByteArray
    // goes in and readTestRecords() gives bytes back, which keeps such old records intact.
    QVERIFY(data.saveDeleteResult(latin1));
    QCOMPARE(root.read(kHistory), latin1);
    QCOMPARE(data.readTestRecords(), latin1);
    QString none;
    // Deleting the last record is a valid rewrite: it succeeds and leaves an empty file in place.
    QVERIFY(data.saveDeleteResult(none));
    QCOMPARE(root.read(kHistory), QByteArray());
    // No temporary files are left beside it.
    QCOMPARE(QDir(root.path("/root/CAMCFG")).entryList(QDir::Files | QDir::Hidden).filter("result"),
             QStringList{"result.txt"});
}

void TestHistory::missingFolderAndFile()
{
    TestRoot root;
    GData data;
    QVERIFY(QDir(root.path("/root/CAMCFG")).removeRecursively());
    // Reading creates no folder; with the folder there, it creates an empty file.
    QCOMPARE(data.readTestResult(), QString());
    QVERIFY(!QFileInfo::exists(root.path("/root/CAMCFG")));
    QDir().mkpath(root.path("/root/CAMCFG"));
    QCOMPARE(data.readTestResult(), QString());
    QVERIFY(QFileInfo::exists(root.path(kHistory)));

    QVERIFY(QDir(root.path("/root/CAMCFG")).removeRecursively());
    lily(data);
    // Unlike reading, both writers make the missing folder themselves, the append here and the
    // rewrite below.
    QVERIFY(data.saveTestResult());
    QCOMPARE(root.read(kHistory).count('\n'), 1);

    QVERIFY(QDir(root.path("/root/CAMCFG")).removeRecursively());
    QString text = QStringLiteral("x\n");
    QVERIFY(data.saveDeleteResult(text));
    QCOMPARE(root.read(kHistory), QByteArray("x\n"));

    // A folder where the file should be: both writers report failure.
    QFile::remove(root.path(kHistory));
    // The file is removed first because mkpath() cannot make a folder where a file of that name
    // exists.
    QDir().mkpath(root.path(kHistory));
    QVERIFY(!data.saveTestResult());
    QVERIFY(!data.saveDeleteResult(text));
    QCOMPARE(data.readTestResult(), QString());
}

void TestHistory::failedWrites()
{
    TestRoot root;
    GData data;
    lily(data);
    const QByteArray old(120, 'o');
    root.write(kHistory, old + '\n');
    {
        // The file holds 121 bytes, so 29 more fit, while the new line needs 77. The append
        // therefore gets partly through before it fails, and that part has to be taken back.
        FileSizeLimit limit(150);
        // The append cannot be completed: false, and no part of the line stays.
        QVERIFY(!data.saveTestResult());
        // The rewrite fails before it replaces anything: the old text stays whole.
        QString big(400, QLatin1Char('n'));
        QVERIFY(!data.saveDeleteResult(big));
    }
    // Compared after the scope, with the limit lifted; the writes that follow show that a failure
    // does not block the next save.
    QCOMPARE(root.read(kHistory), old + '\n');
    QString small = QStringLiteral("kept\n");
    QVERIFY(data.saveDeleteResult(small));
    QCOMPARE(root.read(kHistory), QByteArray("kept\n"));

    // The calibration write is replaced whole or not at all.
    root.write(kCalibration, "7,8\n");
    {
        // The old text has 4 bytes and the new one is longer than 2, so writing in place would
        // already have damaged the file.
        FileSizeLimit limit(2);
        QVERIFY(!data.setSensorCalibrationData({-12345, 3}));
    }
    QCOMPARE(root.read(kCalibration), QByteArray("7,8\n"));
}

// Two different failures are told apart by the outputs: a file without exactly two values leaves
// the caller's 99 and 98 untouched, whereas a missing file sets both to 0.
void TestHistory::calibrationRead_data()
{
    QTest::addColumn<QByteArray>("content");  // "<missing>": no file
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("pitch");
    QTest::newRow("two values") << QByteArray("-12,3\n") << true << -12 << 3;
    QTest::newRow("one value") << QByteArray("5\n") << false << 99 << 98;
    QTest::newRow("three values") << QByteArray("5,3,1\n") << false << 99 << 98;
    QTest::newRow("empty first value") << QByteArray(",7\n") << true << 0 << 7;
    QTest::newRow("not numbers") << QByteArray("a,b") << true << 0 << 0;
    QTest::newRow("white space around") << QByteArray("  \t4,-5 \n\n") << true << 4 << -5;
    // The explicit length 6 carries the zero byte and the ",6" into the file. Reading stops at the
    // zero, so this counts as two values and not three.
    QTest::newRow("zero byte ends the text") << QByteArray("4,5\0,6", 6) << true << 4 << 5;
    QTest::newRow("int limits: held to +-10 m and +-180 degrees")
        << QByteArray("2147483647,-2147483648\n") << true << 10000 << -180;
    QTest::newRow("beyond an int: held too") << QByteArray("-99999999999999,99999999999999") << true << -10000 << 180;
    QTest::newRow("in range: kept") << QByteArray("-10000,180") << true << -10000 << 180;
    QTest::newRow("empty file") << QByteArray() << false << 99 << 98;
    QTest::newRow("missing file") << QByteArray("<missing>") << false << 0 << 0;
}

void TestHistory::calibrationRead()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(int, distance);
    QFETCH(int, pitch);
    TestRoot root;
    if (content != "<missing>")
        root.write(kCalibration, content);
    GData data;
    sensor_calibrate_data_t values;
    // Presets that no row yields as a parsed value, so an untouched output cannot pass for a 0
    // that was read.
    values.distance = 99;
    values.pitch = 98;
    QCOMPARE(data.getSensorCalibrationData(values), ok);
    QCOMPARE(values.distance, distance);
    QCOMPARE(values.pitch, pitch);
}

void TestHistory::calibrationWrite()
{
    TestRoot root;
    GData data;
    QVERIFY(data.setSensorCalibrationData({-12, 3}));
    QCOMPARE(root.read(kCalibration), QByteArray("-12,3\n"));
    data.m_nDistanceOffset = 40;
    data.m_nPitchOffset = -2;
    QVERIFY(data.backupSensorCalibrationData());
    QCOMPARE(root.read(kCalibration), QByteArray("40,-2\n"));
    // The folder is not created for it.
    QVERIFY(QDir(root.path("/root/CAMCFG")).removeRecursively());
    // The history writers would make the folder here; the calibration writer reports failure
    // instead.
    QVERIFY(!data.setSensorCalibrationData({1, 2}));
    QVERIFY(!QFileInfo::exists(root.path("/root/CAMCFG")));
}

void TestHistory::offsetsAtIntLimitsReadSafely()
{
    // Start-up takes the offsets from the file; a reading then cannot overflow.
    TestRoot root;
    root.write(kCalibration, "2147483647,2147483647\n");
    GData data;
    sensor_calibrate_data_t values;
    // Values far out of range are no error: the read succeeds and hands over the held ones, so the
    // caller needs no check of its own.
    QVERIFY(data.getSensorCalibrationData(values));
    data.m_nDistanceOffset = values.distance;
    data.m_nPitchOffset = values.pitch;
    QCOMPARE(data.m_nDistanceOffset.load(), 10000);
    QCOMPARE(data.m_nPitchOffset.load(), 180);
    // The cast comes before the subtraction, which would otherwise overflow an int. The function
    // has to accept the wider value and hold it to the lower bound.
    QCOMPARE(GData::clampDistanceOffset(qint64(INT_MIN) - 1), -10000);
    QCOMPARE(GData::clampPitchOffset(-7), -7);
}

void TestHistory::recordsNeverLost_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("records");  // the file's records after the append, in order

    const QByteArray a = "a,Male,2020-01-01|2024-01-01 10:00,1,2,3,4,5,6,7,Pass";
    const QByteArray b = "b,Female,2021-02-02|2024-02-02 11:00,1,2,3,4,5,6,7,Refer";
    // QByteArray(1, '\0') adds a real zero byte; one written into a string literal would end the
    // text there.
    QTest::newRow("zero byte between records")
        << QByteArray(a + "\n" + QByteArray(1, '\0') + b + "\n") << QStringList({a, b});
    QTest::newRow("zero bytes of a torn block before the end")
        << QByteArray(a + "\n" + QByteArray(512, '\0')) << QStringList({a});
    // The append has to end the unfinished record first, or b and the new line would merge into
    // one.
    QTest::newRow("last record without a line break") << QByteArray(a + "\n" + b) << QStringList({a, b});
    QTest::newRow("zero byte and no line break") << QByteArray(a + "\n" + b + QByteArray(1, '\0'))
                                                 << QStringList({a, b});
}

void TestHistory::recordsNeverLost()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, records);
    TestRoot root;
    root.write(kHistory, before);
    GData data;
    lily(data);
    QVERIFY(data.saveTestResult());
    QStringList lines = data.readTestResult().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One more than before: a merged record makes the count too small, a leftover fragment makes
    // it too large.
    QCOMPARE(lines.size(), records.size() + 1);
    QCOMPARE(lines.mid(0, records.size()), records);
    QVERIFY(lines.last().startsWith("Lily,Female,2019-05-04|"));
    QVERIFY(lines.last().endsWith(",Pass"));

    // Deleting the first record, as the history screens do, keeps all others.
    const QString deleted = lines.takeFirst();
    QString kept = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QVERIFY(data.saveDeleteResult(kept));
    const QStringList after = data.readTestResult().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(after, lines);
    QVERIFY(!after.contains(deleted));
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_historyfiles.moc"
