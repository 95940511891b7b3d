/*
 * Renders text with QrImage, saves the picture as a PNG and has the external program zbarimg read
 * it back, so a picture passes when an independent decoder returns the same text. Pixel checks on
 * the finder pattern and the module count cover the geometry, and empty text must give a plain
 * white picture.
 */
#include "mainwindow/qrimage.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The QR picture of the machine-ID page, read back by zbarimg.
class TestQrImage : public QObject
{
    Q_OBJECT
private slots:
    void decodesToTheText_data();
    void decodesToTheText();
    void emptyTextGivesABlankPicture();

private:
    // The picture inside its white 5-pixel frame, as the page shows it, saved
    // as PNG; zbarimg's decoded text (empty when it found no symbol).
    QString decodeFramed(const QImage& picture, const QString& name);
    QTemporaryDir m_dir;
};

QString TestQrImage::decodeFramed(const QImage& picture, const QString& name)
{
    // The rendered symbol is dark right into its corner; the frame gives the decoder a light
    // margin around it.
    QImage framed(picture.size() + QSize(10, 10), QImage::Format_ARGB32);
    framed.fill(Qt::white);
    // The temporary painter is destroyed at the end of the statement, so painting has finished
    // before the image is saved.
    QPainter(&framed).drawImage(5, 5, picture);
    const QString file = m_dir.filePath(name + ".png");
    if (!framed.save(file))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // waitForFinished is also false when the program could not be started, so a missing zbarimg
    // ends here too.
    if (!zbar.waitForFinished(30000))
        return QStringLiteral("<zbarimg hung>");
    return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
}

void TestQrImage::decodesToTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("modules");
    // A QR symbol of version v has 17 + 4v modules per side: 25 is version 2, 29 is version 3.
    QTest::newRow("MAC on the 90-pixel label") << QByteArray("02:00:00:5E:10:01") << QSize(90, 90) << 25;
    QTest::newRow("all digits") << QByteArray("00:11:22:33:44:55") << QSize(90, 90) << 25;
    QTest::newRow("all letters, case kept") << QByteArray("AB:CD:EF:AB:CD:EF") << QSize(90, 90) << 25;
    QTest::newRow("lower case kept") << QByteArray("ab:cd:ef:ab:cd:ef") << QSize(90, 90) << 25;
    QTest::newRow("larger label") << QByteArray("FE:A5:E5:C9:12:A5") << QSize(250, 250) << 25;
    // Longer than version 2 holds at level Q: the symbol grows.
    QTest::newRow("longer text, larger version") << QByteArray("machine FE:A5:E5:C9:12:A5 v2.7.5") << QSize(180, 180)
                                                 << 29;
}

void TestQrImage::decodesToTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(QSize, size);
    QFETCH(int, modules);
    int n = -1;
    const QImage picture = QrImage::render(text, size, &n);
    QCOMPARE(picture.size(), size);
    QCOMPARE(n, modules);
    QCOMPARE(decodeFramed(picture, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')),
             QString::fromLatin1(text));
    // The top-left finder pattern: dark corner, module-wide white ring inside.
    QCOMPARE(QColor(picture.pixel(1, 1)), QColor(Qt::black));
    // Whole pixels per module: 90 / 25 = 3, so the probe at 3 + 1 = 4 falls inside the second
    // module, on the white ring.
    const int module = size.width() / modules;
    QCOMPARE(QColor(picture.pixel(module + module / 2, module + module / 2)), QColor(Qt::white));
}

void TestQrImage::emptyTextGivesABlankPicture()
{
    // Starts at -1 so that the 0 expected below must come from render.
    int n = -1;
    const QImage picture = QrImage::render(QByteArray(), QSize(90, 90), &n);
    QCOMPARE(n, 0);
    QCOMPARE(picture.size(), QSize(90, 90));
    // rgba() includes alpha, so a transparent picture would fail here although its colour were
    // white.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(picture.pixel(x, y), QColor(Qt::white).rgba());
    QCOMPARE(decodeFramed(picture, QStringLiteral("empty")), QString());
}

QTEST_MAIN(TestQrImage)
#include "tst_qrimage.moc"
