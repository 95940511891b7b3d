// The history and calibration files on their own, in any folder, without the hub.
#include "screening/calibrationfile.h"
#include "screening/historyfile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestScreeningFiles : public QObject
{
    Q_OBJECT
private slots:
    void historyStamp_data();
    void historyStamp();
    void calibrationInItsFolder();
};

void TestScreeningFiles::historyStamp_data()
{
    // What stands in the way: a folder where the file goes, or a file where its folder goes.
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<bool>("written");
    QTest::newRow("folder and file made") << "" << true;
    QTest::newRow("a folder in the file's place: not stamped") << "folder" << false;
    QTest::newRow("a file in the folder's place: not stamped") << "file" << false;
}

// The time is taken once the file is open: a line that cannot be written
// leaves the previous stamp and asks no clock.
void TestScreeningFiles::historyStamp()
{
    QFETCH(QString, inTheWay);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("history/CAMCFG"));
    const HistoryFile file(folder);
    QCOMPARE(file.path(), folder + QStringLiteral("/result.txt"));
    if (inTheWay == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file.path()));
    } else if (inTheWay == QLatin1String("file")) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("history"))));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    const QDateTime before(QDate(2020, 1, 1), QTime(9, 0));
    const QDateTime now(QDate(2024, 3, 1), QTime(10, 15));
    QDateTime stamped = before;
    int asked = 0;
    const HistoryEntry entry = {QStringLiteral("Lily"), false, QDate(2019, 5, 4), "-0.50", "+0.25", "90", "-0.75",
                                "-0.00", "5", "62", "Pass"};
    const auto clock = [&] {
        ++asked;
        return now;
    };
    QCOMPARE(file.append(entry, clock, stamped), written);
    QCOMPARE(asked, written ? 1 : 0);
    QCOMPARE(stamped, written ? now : before);
    if (written)
        QCOMPARE(file.records(),
                 QByteArray("Lily,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n"));
}

void TestScreeningFiles::calibrationInItsFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CalibrationFile file(dir.filePath(QStringLiteral("offsets.txt")));
    QVERIFY(file.write({-12345, 200}));
    CalibrationFile::Offsets read{7, 8};
    QVERIFY(file.read(read));
    QCOMPARE(read.distance, -10000);
    QCOMPARE(read.pitch, 180);
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("offsets.txt"))));
    QVERIFY(!file.read(read));
    QCOMPARE(read.distance, 0);
    QCOMPARE(read.pitch, 0);
}

QTEST_GUILESS_MAIN(TestScreeningFiles)
#include "tst_screeningfiles.moc"
