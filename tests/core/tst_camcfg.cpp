/*
 * Tests the camera configuration, kept as one line of 21 values separated by '|'. The values live
 * in CamCfg's fields: dogenCurrentCFG builds the line from them, and parseCurrentCFG fills them
 * from m_strCurrentCFG. Saving and reading go through config.txt below a temporary TestRoot.
 */
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "tests/support/testroot.h"

#include <QFile>
#include <QtTest>

static const char kDefaultLine[] =
    "225|1|50|5|5|1920*1080|localhost:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email";

class TestCamCfg : public QObject
{
    Q_OBJECT
private slots:
    void defaultLineByteForByte();
    void parse_data();
    void parse();
    void saveReadRoundTripAndDurability();
    void valuesThatWouldBreakTheLine();
    void readFailures_data();
    void readFailures();
};

// The generated line is both returned and kept in m_strCurrentCFG, which is what later gets saved.
void TestCamCfg::defaultLineByteForByte()
{
    CamCfg cfg;
    cfg.resetDefaultCFG();
    QCOMPARE(cfg.dogenCurrentCFG(), QString::fromUtf8(kDefaultLine));
    QCOMPARE(cfg.m_strCurrentCFG, QString::fromUtf8(kDefaultLine));
}

// The result tells whether values were missing: "1" when defaults had to fill in, empty when the
// line had them all. Regenerating the line then shows what each field received.
void TestCamCfg::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("regenerated");

    const QString def = QString::fromUtf8(kDefaultLine);
    QTest::newRow("complete default") << def << "" << def;
    QTest::newRow("seven values, rest defaulted")
        << "300|2|40|6|5|1920*1080|x:15000" << "1"
        << "300|2|40|6|5|1920*1080|x:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email";
    // An empty value between two separators counts as present, so it is kept and not replaced by
    // localhost:15000.
    QTest::newRow("empty seventh value kept")
        << "225|1|50|5|5|1920*1080||0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email" << ""
        << "225|1|50|5|5|1920*1080||0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email";
    // Surplus values are ignored and do not count as an error; the rebuilt line is back to 21.
    QTest::newRow("23 values: first 21 used")
        << def + "|extra|more" << "" << def;
    QTest::newRow("one value") << "7" << "1"
        << "7|1|50|5|5|1920*1080|localhost:15000|0|-1|-1|0|0|English|bt|||0|0|0|0|Please Input Email";
}

void TestCamCfg::parse()
{
    QFETCH(QString, line);
    QFETCH(QString, result);
    QFETCH(QString, regenerated);
    CamCfg cfg;
    cfg.m_strCurrentCFG = line;
    QCOMPARE(cfg.parseCurrentCFG(), result);
    QCOMPARE(cfg.dogenCurrentCFG(), regenerated);
}

void TestCamCfg::saveReadRoundTripAndDurability()
{
    TestRoot root;
    CamCfg cfg;
    cfg.m_strAppDir = DevicePath::appDir();
    cfg.resetDefaultCFG();
    // The ä takes two bytes in UTF-8, so the byte comparison below would catch a file written in
    // another encoding.
    cfg.m_strEmailAddress = QStringLiteral("käthe@example.org");
    // Setting a field does not change the line; it has to be generated again before saving.
    cfg.dogenCurrentCFG();
    QCOMPARE(cfg.saveCFG2File(), QStringLiteral("1"));
    QCOMPARE(root.read("/root/CAMCFG/config.txt"), cfg.m_strCurrentCFG.toUtf8());
    // Written through a temporary file: nothing is left beside it.
    QCOMPARE(QDir(root.path("/root/CAMCFG")).entryList(QDir::Files), QStringList{"config.txt"});
    QCOMPARE(cfg.readCFG4File(), cfg.m_strCurrentCFG);
}

// Separators, line breaks and NUL are dropped when the line is generated, so "AA|BB", CR, LF,
// "CC", NUL, "DD" becomes AABBCCDD and the line still splits into EntryCount values.
void TestCamCfg::valuesThatWouldBreakTheLine()
{
    CamCfg cfg;
    cfg.resetDefaultCFG();
    cfg.m_strBtPrinterID = QStringLiteral("AA|BB\r\nCC") + QChar(0) + QStringLiteral("DD");
    const QString line = cfg.dogenCurrentCFG();
    QCOMPARE(line.split(QLatin1Char('|')).size(), CamCfg::EntryCount);
    QVERIFY(line.contains(QLatin1String("|AABBCCDD|")));
    // What stays in memory is what was saved.
    QCOMPARE(cfg.m_strBtPrinterID, QStringLiteral("AABBCCDD"));

    for (const QString& bad : {QStringLiteral("a|b"), QStringLiteral("a\rb"), QStringLiteral("op@x.org\n"),
                               QStringLiteral("a") + QChar(0)})
        QVERIFY2(!CamCfg::isStorable(bad), qPrintable(bad));
    // An empty value, outer blanks or tabs and non-ASCII letters do no harm to the line and are
    // accepted.
    for (const QString& good : {QString(), QStringLiteral(" PR 0042\t"), QStringLiteral("käthe@example.org")})
        QVERIFY2(CamCfg::isStorable(good), qPrintable(good));
}

void TestCamCfg::readFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("camcfgIsFile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing file") << QByteArray() << false << QString();
    // The length 9 is given because the literal contains a NUL, at which the plain constructor
    // would stop.
    QTest::newRow("NUL cuts the text") << QByteArray("225|1\0|50", 9) << false << QStringLiteral("225|1");
    QTest::newRow("CAMCFG is a plain file") << QByteArray("x") << true << QString();
    QTest::newRow("line feed after the line dropped") << QByteArray("0|op@x.org\n") << false
                                                      << QStringLiteral("0|op@x.org");
    // All line ends at the close of the text are dropped, not just the last one.
    QTest::newRow("CR LF after the line dropped") << QByteArray("5|Chinese\r\n\r\n") << false
                                                  << QStringLiteral("5|Chinese");
    QTest::newRow("line break inside kept") << QByteArray("a\nb|c") << false << QStringLiteral("a\nb|c");
}

// Empty content stands for a missing file, not an empty one. Each row gets a fresh TestRoot, so
// what one row removes or replaces cannot reach the next.
void TestCamCfg::readFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, camcfgIsFile);
    QFETCH(QString, expected);
    TestRoot root;
    if (camcfgIsFile) {
        // The directory must go first, as a plain file cannot take its name while it exists.
        QDir(root.path("/root/CAMCFG")).removeRecursively();
        root.write("/root/CAMCFG", content);
    }
    else if (!content.isEmpty())
        root.write("/root/CAMCFG/config.txt", content);
    else
        QFile::remove(root.path("/root/CAMCFG/config.txt"));
    CamCfg cfg;
    cfg.m_strAppDir = DevicePath::appDir();
    QCOMPARE(cfg.readCFG4File(), expected);
    // With a plain file in the directory's place config.txt cannot be created either, and saving
    // reports "0".
    if (camcfgIsFile) {
        cfg.resetDefaultCFG();
        cfg.dogenCurrentCFG();
        QCOMPARE(cfg.saveCFG2File(), QStringLiteral("0"));
    }
}

// Runs on QCoreApplication alone, so no display is needed.
QTEST_GUILESS_MAIN(TestCamCfg)
#include "tst_camcfg.moc"
