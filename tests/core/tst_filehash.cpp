/*
 * Compares FileHash::md5Hex() with two references for the same bytes, Qt's own MD5 and the md5sum
 * program, and expects an empty string for paths that cannot be read as a file.
 */
#include "core/filehash.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestFileHash : public QObject
{
    Q_OBJECT
private slots:
    void md5Hex_data();
    void md5Hex();
    void unreadable();
};

void TestFileHash::md5Hex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one-byte") << QByteArray("x");
    // The explicit length 5 keeps the bytes after the NUL; without it the content would end at
    // "a".
    QTest::newRow("nul-and-no-final-newline") << QByteArray("a\0b\nc", 5);
    QTest::newRow("one-block") << QByteArray(8192, 'b');
    // 24593 bytes, no multiple of 8192, so the 17 left over must be hashed too.
    QTest::newRow("many-blocks-and-a-part") << QByteArray(3 * 8192 + 17, 'c');
}

void TestFileHash::md5Hex()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), qint64(content.size()));
    f.close();

    const QString got = FileHash::md5Hex(path);
    QCOMPARE(got, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {path});
    // Also false when the program cannot be started; the comparison with Qt's hash has been made
    // by then.
    if (!md5sum.waitForFinished(30000))
        QSKIP("md5sum not available on this machine");
    // md5sum prints the digest before the file name: 16 bytes as 32 hex digits.
    QCOMPARE(got, QString::fromLatin1(md5sum.readAllStandardOutput().left(32)));
}

void TestFileHash::unreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(FileHash::md5Hex(dir.filePath(QStringLiteral("missing"))), QString());
    // A directory exists but cannot be read as a file.
    QCOMPARE(FileHash::md5Hex(dir.path()), QString());
}

QTEST_GUILESS_MAIN(TestFileHash)
#include "tst_filehash.moc"
