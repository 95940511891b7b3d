/*
 * Checks the parts of FirmwareUpgrader that need no network: splitting and comparing versions,
 * reading a version list, choosing a target from it, reducing a package name to a file name and
 * judging an archive. The functions ending in _data fill a table, and Qt Test runs the slot of the
 * same name once for each row. The list tests go through an upgrader object, because
 * parseVersionFile stores what selectTargetVersion reads later; the others call static functions.
 * The archive test writes a real tar into a temporary folder from a JSON description of its
 * members.
 */
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"
#include "update/firmwareupgrader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Version comparison, version lists, package names and archive inspection.
class TestFirmwareVersions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name, so a table and its test must keep matching names; a _data
    // slot is not run as a test of its own.
    void splitVersion_data();
    void splitVersion();
    void newer_data();
    void newer();
    void parseList_data();
    void parseList();
    void selectTarget_data();
    void selectTarget();
    void packageName_data();
    void packageName();
    void inspectArchive_data();
    void inspectArchive();
};

// One leading v or V goes and empty pieces vanish. A dash splits 3.0.1-rc2 but stays inside 3-4 in
// the row where a comma already separates pieces.
void TestFirmwareVersions::splitVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("leading v") << "v2.7.5" << QStringList{"2", "7", "5"};
    QTest::newRow("leading V, empty parts") << "V1..2." << QStringList{"1", "2"};
    QTest::newRow("rc suffix") << "3.0.1-rc2" << QStringList{"3", "0", "1", "rc2"};
    QTest::newRow("comma before dash") << "1.2,3-4" << QStringList{"1", "2", "3-4"};
    QTest::newRow("only one v removed") << "vv1" << QStringList{"v1"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFirmwareVersions::splitVersion()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(FirmwareUpgrader::splitVersionString(text), pieces);
}

// Both directions are listed because a single flag could not tell an equal version from an older
// one; equal versions are false both ways.
void TestFirmwareVersions::newer_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aNewer");
    QTest::addColumn<bool>("bNewer");
    QTest::newRow("v prefix is the same version") << "v2.7.5" << "2.7.5" << false << false;
    QTest::newRow("same text") << "2.7.5" << "2.7.5" << false << false;
    // As text "2.10" would sort before "2.9", since 1 comes before 9; as numbers 10 is greater
    // than 9.
    QTest::newRow("numbers, not text: 2.10 vs 2.9") << "2.10" << "2.9" << true << false;
    // When all shared pieces are equal, the shorter version wins. The same rule puts 2.7.5 ahead
    // of 2.7.5-rc, which splits into 2, 7, 5 and rc.
    QTest::newRow("fewer pieces is newer") << "2.7" << "2.7.5" << true << false;
    QTest::newRow("rc marks an earlier version") << "2.7.5" << "2.7.5-rc" << true << false;
    // rc2 and rc10 are not numbers, so the characters decide: 2 comes after 1, and rc2 counts as
    // newer.
    QTest::newRow("rc pieces compare as text") << "3.0.1-rc2" << "3.0.1-rc10" << true << false;
    QTest::newRow("text ignores case") << "2.7.RC" << "2.7.rc" << false << false;
    QTest::newRow("patch step") << "2.7.6" << "v2.7.5" << true << false;
}

void TestFirmwareVersions::newer()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aNewer);
    QFETCH(bool, bNewer);
    QCOMPARE(FirmwareUpgrader::isVersionNewer(a, b), aNewer);
    QCOMPARE(FirmwareUpgrader::isVersionNewer(b, a), bNewer);
}

// Flattens the records into one string, so that a failed comparison prints them all. QMap iterates
// in key order, so the result does not depend on the order of the lines in the list; an empty map
// gives an empty string.
static QString recordsText(const QMap<QString, FirmwareVersion>& versions)
{
    QStringList out;
    for (const FirmwareVersion& v : versions)
        out << QStringLiteral("%1=%2|%3|%4").arg(v.version, v.fileName).arg(v.fileSize).arg(v.md5);
    return out.join(QLatin1Char(' '));
}

// The valid column is true where at least one record is kept; an upgrade path alone is not enough.
void TestFirmwareVersions::parseList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("records");

    // Blanks around lines and around fields are dropped while the case of the MD5 text stays.
    // Neither the empty line nor the comment ends a section, so 2.8.0 still joins the path.
    QTest::newRow("CRLF, indentation and comments")
        << "# list\r\n[upgradePath]\r\n  2.7.6 \r\n\r\n# note\r\n2.8.0\r\n[v2]\r\n\t2.7.6;a.tar;10;abc\r\n"
           " 2.8.0 ; b.tar ; 20 ; DEF \r\n"
        << true << QStringList{"2.7.6", "2.8.0"} << "2.7.6=a.tar|10|abc 2.8.0=b.tar|20|DEF";
    QTest::newRow("lines before the first section are ignored")
        << "2.9.0\n2.9.0;x.tar;1;aa\n[v1]\n1.0;y.tar;2;bb\n" << true << QStringList{} << "1.0=y.tar|2|bb";
    QTest::newRow("records outside a v section: no records")
        << "[upgradePath]\n2.8.0\n[release]\n2.8.0;b.tar;20;aa\n" << false << QStringList{"2.8.0"} << "";
    QTest::newRow("section names are case-sensitive")
        << "[UpgradePath]\n2.8.0\n[V2]\n2.8.0;b.tar;20;aa\n[v2]\n2.7.9;c.tar;1;bb\n" << true << QStringList{}
        << "2.7.9=c.tar|1|bb";
    // 2.8.0 has three fields, 2.8.1 an empty fourth and 2.8.2 no file name. 2.8.3 stays although
    // its size is no number: the size becomes 0 and the fifth field is dropped.
    QTest::newRow("short, empty-MD5 and empty-name records are skipped; extra fields ignored")
        << "[v2]\n2.8.0;b.tar;20\n2.8.1;c.tar;1;\n2.8.2;;1;aa\n2.8.3;d.tar;x;bb;extra\n" << true << QStringList{}
        << "2.8.3=d.tar|0|bb";
    QTest::newRow("duplicate version: the later record counts")
        << "[v2]\n2.8.0;old.tar;1;aa\n[v3]\n2.8.0;new.tar;2;bb\n" << true << QStringList{} << "2.8.0=new.tar|2|bb";
    QTest::newRow("empty text") << "" << false << QStringList{} << "";
}

void TestFirmwareVersions::parseList()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, path);
    QFETCH(QString, records);
    FirmwareUpgrader upgrader;
    // Left-overs of an earlier list must not survive.
    upgrader.parseVersionFile(QStringLiteral("[upgradePath]\n9.9\n[v9]\n9.9;z.tar;1;ff\n"));
    // The result is checked apart from the contents, since a list can fill the path and still be
    // reported as invalid.
    QCOMPARE(upgrader.parseVersionFile(text), valid);
    QCOMPARE(upgrader.getUpgradePathList(), path);
    QCOMPARE(recordsText(upgrader.getVersions()), records);
}

// The target is the first entry of the path that is newer than the current version and has a
// record. An empty target means no update.
void TestFirmwareVersions::selectTarget_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("target");
    const QString both = "[v2]\n2.7.6;a.tar;1;aa\n2.8.0;b.tar;1;bb\n";
    // Both 2.7.6 and 2.8.0 are newer than v2.7.5; the order of the path decides, not the highest
    // number.
    QTest::newRow("first qualifying candidate, not the newest")
        << "[upgradePath]\n2.7.6\n2.8.0\n" + both << "v2.7.5" << "2.7.6";
    QTest::newRow("candidate without a record is passed over")
        << "[upgradePath]\n2.7.6\n2.8.0\n[v2]\n2.8.0;b.tar;1;bb\n" << "v2.7.5" << "2.8.0";
    QTest::newRow("fewer pieces count as newer") << "[upgradePath]\n2.7\n[v2]\n2.7;a.tar;1;aa\n" << "v2.7.5"
                                                 << "2.7";
    QTest::newRow("same version: no update") << "[upgradePath]\n2.7.5\n[v2]\n2.7.5;a.tar;1;aa\n" << "v2.7.5"
                                             << "";
    QTest::newRow("older candidate first, newer later")
        << "[upgradePath]\n2.7.4\n2.8.0\n[v2]\n2.7.4;a.tar;1;aa\n2.8.0;b.tar;1;bb\n" << "v2.7.5" << "2.8.0";
    // v2.8.0 is newer than v2.7.5, but the record is stored under 2.8.0 and the lookup does not
    // drop the v.
    QTest::newRow("record key must match exactly") << "[upgradePath]\nv2.8.0\n" + both << "v2.7.5" << "";
}

void TestFirmwareVersions::selectTarget()
{
    QFETCH(QString, list);
    QFETCH(QString, current);
    QFETCH(QString, target);
    FirmwareUpgrader upgrader;
    upgrader.parseVersionFile(list);
    QCOMPARE(upgrader.selectTargetVersion(current), target);
}

// An empty stored name means that the name is refused.
void TestFirmwareVersions::packageName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "pelorin-2.8.0.tar" << "pelorin-2.8.0.tar";
    QTest::newRow("folder parts: last segment") << "firmware/q52/p.tar" << "p.tar";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("dot-dot") << "../p.tar" << "";
    // The last segment alone would be a plain p.tar, yet dot-dot anywhere refuses the whole name.
    QTest::newRow("dot-dot inside") << "a/../../p.tar" << "";
    QTest::newRow("encoded dot-dot") << "%2e%2e/p.tar" << "";
    QTest::newRow("backslash") << "a\\p.tar" << "";
    QTest::newRow("URL scheme") << "https://elsewhere/p.tar" << "";
    QTest::newRow("trailing slash") << "firmware/" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFirmwareVersions::packageName()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QCOMPARE(FirmwareUpgrader::safePackageName(name), stored);
}

void TestFirmwareVersions::inspectArchive_data()
{
    QTest::addColumn<QJsonArray>("members");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    // Rows that must fail for some other reason carry this valid script too, so a missing
    // upgrade.sh cannot be what fails them.
    const QJsonObject script = tarMember("upgrade.sh");
    const QJsonObject ota = tarMember("ota/root/x.txt");
    QTest::newRow("ordinary package") << QJsonArray{tarMember("ota", "dir"), ota, script} << "" << true;
    // A symbolic link is resolved from its own folder: ../lib/a.so seen from ota/bin is
    // ota/lib/a.so, which stays inside.
    QTest::newRow("./ names and link inside the tree")
        << QJsonArray{tarMember("./upgrade.sh"), tarMember("./ota/lib/a.so.1"),
                      tarMember("./ota/lib/a.so", "sym", "a.so.1"), tarMember("ota/bin/a", "sym", "../lib/a.so")}
        << "" << true;
    QTest::newRow("absolute member") << QJsonArray{script, tarMember("/etc/evil")} << "" << false;
    QTest::newRow("dot-dot member") << QJsonArray{script, tarMember("ota/../../evil")} << "" << false;
    QTest::newRow("link to an absolute path") << QJsonArray{script, tarMember("ota/etc", "sym", "/etc")} << ""
                                              << false;
    QTest::newRow("link climbing out") << QJsonArray{script, tarMember("ota/up", "sym", "../../x")} << "" << false;
    // The target sub is harmless by itself. The later member ota/d/f is the problem, as unpacking
    // it would write to wherever ota/d points.
    QTest::newRow("member written through a link")
        << QJsonArray{script, tarMember("ota/d", "sym", "sub"), tarMember("ota/d/f")} << "" << false;
    QTest::newRow("link chain through a link")
        << QJsonArray{script, tarMember("a", "sym", "."), tarMember("b", "sym", "a/../..")} << "" << false;
    // Tar names the target of a hard link from the root of the archive, so ../x lies outside. Read
    // from ota, like a symbolic link, it would be inside.
    QTest::newRow("hard link outside") << QJsonArray{script, tarMember("ota/h", "hard", "../x")} << "" << false;
    QTest::newRow("fifo") << QJsonArray{script, tarMember("ota/pipe", "fifo")} << "" << false;
    QTest::newRow("character device") << QJsonArray{script, tarMember("ota/dev/null", "chr")} << "" << false;
    QTest::newRow("upgrade.sh is a link") << QJsonArray{tarMember("upgrade.sh", "sym", "ota/x"), ota} << "" << false;
    QTest::newRow("upgrade.sh is a folder") << QJsonArray{tarMember("upgrade.sh", "dir"), ota} << "" << false;
    // The name has 138 characters, more than the 100 bytes of the name field in a tar header, so
    // its end has to come from the GNU long-name record. The three steps up undo the long part,
    // then ota, then leave the root.
    const QString longName = QStringLiteral("ota/") + QString(120, QLatin1Char('a')) + QStringLiteral("/../../../evil");
    QTest::newRow("GNU long name with dot-dot") << QJsonArray{script, tarMember(longName)} << "gnu" << false;
    // This path resolves to evil inside the root, so the row expects dot-dot in a member name to
    // be refused whatever it resolves to.
    QTest::newRow("pax path with dot-dot")
        << QJsonArray{script, tarMember(QStringLiteral("ota/\u00e9/../../evil"))} << "pax" << false;
    QTest::newRow("GNU long name inside") << QJsonArray{script, tarMember(QStringLiteral("ota/") + QString(150, 'b'))}
                                          << "gnu" << true;
}

void TestFirmwareVersions::inspectArchive()
{
    QFETCH(QJsonArray, members);
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString tar = makeTar(dir.filePath("p.tar"), QJsonDocument(members).toJson(QJsonDocument::Compact), format);
    // Without this check, rows that expect a refusal could pass merely because there was no
    // archive to read.
    QVERIFY(!tar.isEmpty());
    QString reason;
    QCOMPARE(FirmwareUpgrader::inspectArchive(tar, &reason), accepted);
    // A refusal has to come with a reason, and an accepted archive must leave the text empty.
    QCOMPARE(reason.isEmpty(), accepted);
}

QTEST_MAIN(TestFirmwareVersions)
#include "tst_firmwareversions.moc"
