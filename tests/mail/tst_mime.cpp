/*
 * Builds mails and single parts in memory, turns them into text with toString() and compares that
 * text with the exact lines expected. In several tests the text then goes through parsed(), which
 * stores it and has Python's email parser read it back, so the writer is also checked by a reader
 * that shares no code with it. A slot with a _data partner runs once for each row of that
 * partner's table. The boundary and the date change from run to run, so boundaryOf() and
 * dateLineOf() cut them out of the text before it is checked.
 */
#include "report/emailaddress.h"
#include "report/mimeattachment.h"
#include "report/mimehtml.h"
#include "report/mimemessage.h"
#include "report/mimemultipart.h"
#include "report/mimetext.h"
#include "report/quotedprintable.h"
#include "tests/mail/mailfixture.h"
#include "tests/support/testroot.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

#include <ctime>

namespace {

// Finds the first boundary in the text, so for a nested mail it is the outermost one. The pattern
// wants the value unquoted and last on its line; with another parameter after it nothing matches
// and the result is an empty string.
QString boundaryOf(const QString& text)
{
    const auto m = QRegularExpression(QStringLiteral("boundary=([^\\r;]*)\\r\\n")).match(text);
    return m.captured(1);
}

// Returns the whole line, from "Date: " up to but without the CR LF. A line end is needed on both
// sides, so a caller whose text may end with the date must append one, as dateZones() does.
// Without a match the result is empty.
QString dateLineOf(const QString& text)
{
    const auto m = QRegularExpression(QStringLiteral("\\r\\n(Date: [^\\r]*)\\r\\n")).match(text);
    return m.captured(1);
}

// Writes a mail text to a file and reads it with Python's email parser.
QJsonObject parsed(const QString& text, QTemporaryDir& dir)
{
    // The file name is fixed and the file is truncated, so a directory holds just the mail parsed
    // last.
    const QString path = dir.path() + QStringLiteral("/mail.eml");
    QFile f(path);
    // Opened without the Text flag, so the CR LF pairs reach the parser unchanged on any platform.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
    f.close();
    return parseMail(path);
}

// A null array removes the variable, while an empty but non-null one sets it to an empty value;
// the two are different states for the C library.
void setZone(const QByteArray& tz)
{
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    // The C library keeps the zone it has read, so a changed TZ has to be announced before local
    // times follow it.
    tzset();
}

} // namespace

class TestMime : public QObject
{
    Q_OBJECT
private slots:
    void resultMailByteForByte();
    void displayNames_data();
    void displayNames();
    void headerLinesAndOrder();
    void emptyMultipartAndRandomBoundary();
    void base64Folding_data();
    void base64Folding();
    void quotedPrintable_data();
    void quotedPrintable();
    void quotedPrintableFoldingRoundTrip();
    void bodyEncodings_data();
    void bodyEncodings();
    void dateZones_data();
    void dateZones();

private:
    // Shared by the slots that call parsed(); it is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestMime::resultMailByteForByte()
{
    const QString account = QStringLiteral("device@mail.test");
    const QString to = QStringLiteral("doctor@clinic.test");
    const QString html = QStringLiteral("<table border=\"1\"><tr><td>Name</td></tr></table>");
    MimeMessage message(true);
    message.setSender(new EmailAddress(account, account));
    message.addRecipient(new EmailAddress(to, to), MimeMessage::RecipientTo);
    message.setSubject(QStringLiteral("Eye Test Report of LiMing/Male/2020-01-31"));
    MimeHtml part;
    part.setHtml(html);
    message.addPart(&part);

    // The date is written inside toString(), and the clock may step to the next second during the
    // call. With 10:15:59 before and 10:16:00 after, either text is right, so both are accepted
    // below.
    const QDateTime before = QDateTime::currentDateTime();
    const QString text = message.toString();
    const QDateTime after = QDateTime::currentDateTime();

    const QString b = boundaryOf(text);
    // The boundary is checked by itself because the expected text is built from the same value: an
    // empty one would appear on both sides and the full comparison would still pass.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(b).hasMatch(), qPrintable(b));
    const QString date = dateLineOf(text);
    QVERIFY(date == QLatin1String("Date: ") + MimeMessage::formatDate(before)
            || date == QLatin1String("Date: ") + MimeMessage::formatDate(after));

    // The three values go into one arg() call, which replaces them in a single pass, so a percent
    // sign in the HTML could not be taken for a placeholder. %2 stands in the header, in the
    // opening delimiter and, with two more dashes, in the closing one.
    const QString expected = QStringLiteral(
        "From: \"device@mail.test\" <device@mail.test>\r\n"
        "To: \"doctor@clinic.test\" <doctor@clinic.test>\r\n"
        "Subject: Eye Test Report of LiMing/Male/2020-01-31\r\n"
        "MIME-Version: 1.0\r\n"
        "%1\r\n"
        "Content-Type: multipart/related; boundary=%2\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "--%2\r\n"
        "Content-Type: text/html; charset=utf-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "%3\r\n"
        "--%2--\r\n"
        "\r\n").arg(date, b, html);
    QCOMPARE(text, expected);

    const QJsonObject mail = parsed(text, m_dir);
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    QCOMPARE(mail.value("from_display").toArray().at(0).toString(), account);
    QCOMPARE(mail.value("to_addr").toArray().at(0).toString(), to);
    // The one part added to the message is at index 1 of the parser's list, not 0. The CR LF
    // before the closing delimiter belongs to the delimiter, so the text read back equals the HTML
    // without a line end.
    QCOMPARE(mail.value("parts").toArray().at(1).toObject().value("text").toString(), html);
}

void TestMime::displayNames_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("fromLine");
    QTest::addColumn<QString>("subjectLine");
    QTest::addColumn<QString>("readName");

    // The encodings travel as int, which Qt Test can store without a metatype for the enum;
    // displayNames() casts them back.
    const int plain = MimePart::Encoding8Bit;
    QTest::newRow("atoms stand bare") << plain << "Ann Lee" << "Hi" << "From: Ann Lee <a@b.test>"
                                      << "Subject: Hi" << "Ann Lee";
    QTest::newRow("quote and backslash escaped")
        << plain << "Ann \"A\" \\ Lee" << "Hi" << "From: \"Ann \\\"A\\\" \\\\ Lee\" <a@b.test>" << "Subject: Hi"
        << "Ann \"A\" \\ Lee";
    QTest::newRow("empty name: no name part") << plain << "" << "Hi" << "From: <a@b.test>" << "Subject: Hi" << "";
    // CR and LF are dropped, not replaced by a space, so "Ann" and "Bcc:" run together. The colon
    // and the at sign left in the name then force the quoted form, unlike the bare "Ann Lee"
    // above.
    QTest::newRow("line breaks stripped, no header injected")
        << plain << "Ann\r\nBcc: x@evil.test" << "Hi\r\nBcc: y@evil.test" << "From: \"AnnBcc: x@evil.test\" <a@b.test>"
        << "Subject: HiBcc: y@evil.test" << "AnnBcc: x@evil.test";
    // The name is encoded from its UTF-8 bytes: 5A 6F C3 AB gives Wm/Dqw==, with two padding signs
    // for the single byte left after the first group of three.
    QTest::newRow("base64 words") << int(MimePart::EncodingBase64) << QString::fromUtf8("Zoë") << QString::fromUtf8("é")
                                  << "From: =?utf-8?B?Wm/Dqw==?= <a@b.test>" << "Subject: =?utf-8?B?w6k=?="
                                  << QString::fromUtf8("Zoë");
    // In this form a space becomes an underscore and the colon becomes =3A. The subject "x y" is
    // plain ASCII and is still encoded, so the chosen header encoding does not depend on the
    // content.
    QTest::newRow("quoted-printable words")
        << int(MimePart::EncodingQuotedPrintable) << QString::fromUtf8("Zoë a:b") << "x y"
        << "From: =?utf-8?Q?Zo=C3=AB_a=3Ab?= <a@b.test>" << "Subject: =?utf-8?Q?x_y?=" << QString::fromUtf8("Zoë a:b");
}

void TestMime::displayNames()
{
    QFETCH(int, encoding);
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QFETCH(QString, fromLine);
    QFETCH(QString, subjectLine);
    QFETCH(QString, readName);

    MimeMessage message(true);
    message.setHeaderEncoding(MimePart::Encoding(encoding));
    message.setSender(new EmailAddress(QStringLiteral("a@b.test"), name));
    message.addRecipient(new EmailAddress(QStringLiteral("c@d.test")));
    message.setSubject(subject);
    MimeText body(QStringLiteral("x"));
    message.addPart(&body);
    const QString text = message.toString();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The lines are taken by fixed index, so a line break that survived in the name or the subject
    // would push the following headers down and fail the comparison.
    QCOMPARE(lines.at(0), fromLine);
    QCOMPARE(lines.at(1), QStringLiteral("To: <c@d.test>"));
    QCOMPARE(lines.at(2), subjectLine);
    QCOMPARE(lines.at(3), QStringLiteral("MIME-Version: 1.0"));

    const QJsonObject mail = parsed(text, m_dir);
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    QCOMPARE(mail.value("from_display").toArray().at(0).toString(), readName);
    QCOMPARE(mail.value("from_addr").toArray().at(0).toString(), QStringLiteral("a@b.test"));
}

void TestMime::headerLinesAndOrder()
{
    MimeMessage full(true);
    // These three addresses are locals passed by pointer, so they have to outlive both toString()
    // calls below. The sender and the recipients are created with new instead.
    EmailAddress cc(QStringLiteral("cc@x.test"));
    EmailAddress bcc(QStringLiteral("hidden@x.test"));
    EmailAddress reply(QStringLiteral("reply@x.test"), QStringLiteral("Desk"));
    full.setSender(new EmailAddress(QStringLiteral("s@x.test")));
    full.addRecipient(new EmailAddress(QStringLiteral("t1@x.test"), QStringLiteral("One")));
    full.addRecipient(new EmailAddress(QStringLiteral("t2@x.test")));
    full.addCc(&cc);
    full.addBcc(&bcc);
    full.setSubject(QStringLiteral("S"));
    full.setReplyTo(&reply);
    full.setInReplyTo(QStringLiteral("id@x.test"));
    const QStringList lines = full.toString().split(QStringLiteral("\r\n"));
    // Order and spacing are exact, including the two spaces after "Reply-To:". The single
    // setInReplyTo() call has to give both In-Reply-To and References, with the angle brackets
    // added around the id.
    QCOMPARE(lines.mid(0, 8), (QStringList{"From: <s@x.test>", "To: One <t1@x.test>, <t2@x.test>",
                                            "Cc: <cc@x.test>", "Subject: S", "Reply-To:  Desk <reply@x.test>",
                                            "MIME-Version: 1.0", "In-Reply-To: <id@x.test>",
                                            "References: <id@x.test>"}));
    QVERIFY(lines.at(8).startsWith(QLatin1String("Date: ")));
    // A hidden recipient may appear nowhere in the text, since whoever receives the mail can read
    // all of it.
    QVERIFY(!full.toString().contains(QLatin1String("hidden@x.test")));

    MimeMessage bare(true);
    bare.setSender(new EmailAddress(QStringLiteral("s@x.test")));
    const QStringList bareLines = bare.toString().split(QStringLiteral("\r\n"));
    // Without recipients the To line remains and ends at the colon, while an unset subject keeps
    // its trailing space. MIME-Version at index 3 shows that no empty Cc or Reply-To line is
    // written.
    QCOMPARE(bareLines.mid(0, 4), (QStringList{"From: <s@x.test>", "To:", "Subject: ", "MIME-Version: 1.0"}));
}

// A multipart without parts consists of its headers and the closing delimiter alone. The boundary
// must stay the same over repeated toString() calls on one object, as the first call supplies the
// value expected of the second, and must differ between two objects.
void TestMime::emptyMultipartAndRandomBoundary()
{
    MimeMultiPart a(MimeMultiPart::MultiPartMixed);
    MimeMultiPart b(MimeMultiPart::MultiPartMixed);
    const QString ba = boundaryOf(a.toString());
    QCOMPARE(a.toString(), QStringLiteral("Content-Type: multipart/mixed; boundary=%1\r\n"
                                          "Content-Transfer-Encoding: 8bit\r\n\r\n--%1--\r\n\r\n").arg(ba));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(ba).hasMatch());
    QVERIFY(ba != boundaryOf(b.toString()));
}

// Three bytes become four characters, so 57 bytes fill a line of 76 exactly and the 58th starts a
// second line with one padded group of 4. An empty list asks for the general rule instead: 10000
// bytes give 13336 characters, which is 175 full lines and one of 36.
void TestMime::base64Folding_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("lineLengths");
    QTest::newRow("57 bytes: one line") << 57 << QList<int>{76};
    QTest::newRow("58 bytes: 76 + 4") << 58 << QList<int>{76, 4};
    QTest::newRow("empty") << 0 << QList<int>{0};
    QTest::newRow("10000 bytes") << 10000 << QList<int>();
}

void TestMime::base64Folding()
{
    QFETCH(int, size);
    QFETCH(QList<int>, lineLengths);
    QByteArray bytes(size, Qt::Uninitialized);
    // The odd factor makes any 256 bytes in a row take on all 256 values, so a longer attachment
    // covers NUL, CR, LF and the upper half too.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) & 0xFF);

    MimeAttachment attachment(bytes, QStringLiteral("pupil_video.avi"));
    attachment.setContentType(QStringLiteral("video/x-msvideo"));
    const QString text = attachment.toString();
    const int bodyStart = text.indexOf(QLatin1String("\r\n\r\n")) + 4;
    QVERIFY(text.mid(0, bodyStart).contains(QLatin1String("Content-disposition: attachment\r\n")));
    QStringList lines = text.mid(bodyStart).split(QStringLiteral("\r\n"));
    // Splitting text that ends with CR LF leaves an empty last element, which is removed here. An
    // empty attachment then still has one line of length 0, as its row expects.
    QCOMPARE(lines.takeLast(), QString());  // the part ends with CR LF
    QList<int> lengths;
    for (const QString& l : lines)
        lengths << l.size();
    if (!lineLengths.isEmpty()) {
        QCOMPARE(lengths, lineLengths);
    } else {
        for (int i = 0; i + 1 < lengths.size(); ++i)
            QCOMPARE(lengths.at(i), 76);
        QVERIFY(lengths.last() > 0 && lengths.last() <= 76);
    }

    MimeMessage message(true);
    message.setSender(new EmailAddress(QStringLiteral("s@x.test")));
    message.addPart(&attachment);
    const QJsonObject mail = parsed(message.toString(), m_dir);
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    const QJsonObject part = mail.value("parts").toArray().at(1).toObject();
    QCOMPARE(part.value("type").toString(), QStringLiteral("video/x-msvideo"));
    QCOMPARE(part.value("filename").toString(), QStringLiteral("pupil_video.avi"));
    // Comparing hashes of the decoded attachment and the original bytes shows that folding neither
    // lost nor added anything.
    QCOMPARE(part.value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

void TestMime::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("CR LF") << QByteArray("\r\n") << "=0D=0A";
    QTest::newRow("byte C3") << QByteArray("\xC3") << "=C3";
    QTest::newRow("space and equals") << QByteArray("a =b") << "a =3Db";
    // The length is given because the data contains a NUL, at which a plain C string would end
    // after two bytes. Tab is encoded, while the space in the row above stays as it is.
    QTest::newRow("tab, DEL and NUL") << QByteArray("\t\x7F\0~", 4) << "=09=7F=00~";
}

void TestMime::quotedPrintable()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, encoded);
    QCOMPARE(QuotedPrintable::encode(input), encoded);
    QCOMPARE(QuotedPrintable::decode(encoded), input);
}

void TestMime::quotedPrintableFoldingRoundTrip()
{
    QByteArray bytes;
    // Bytes that need three characters are mixed with letters that need one, so line ends fall at
    // changing places. Where i divides by both 5 and 7, as at 35, the first test wins and gives
    // C3.
    for (int i = 0; i < 3000; ++i)
        bytes += (i % 5 == 0) ? char(0xC3) : (i % 7 == 0 ? '=' : char('a' + i % 26));
    // These 300 signs become 900 characters of three-character codes, and a line may be broken
    // only between two codes, not inside one.
    bytes += QByteArray(300, '=');
    bytes += QByteArray(200, 'x');

    MimeText part;
    part.setEncoding(MimePart::EncodingQuotedPrintable);
    part.setContent(bytes);
    // The qualified call runs the base class version on the bytes set above, without dispatch to
    // an override in MimeText.
    part.MimePart::prepare();
    const QString text = part.toString();
    const QString body = text.mid(text.indexOf(QLatin1String("\r\n\r\n")) + 4);
    // The equals sign of a soft line break is still part of the line here, so it counts towards
    // the 76.
    for (const QString& line : body.split(QStringLiteral("\r\n")))
        QVERIFY2(line.size() <= 76, qPrintable(line));

    int code = -1;
    const QByteArray decoded = runPython(
        QStringLiteral("import quopri,sys; sys.stdout.buffer.write(quopri.decodestring(sys.stdin.buffer.read()))"),
        {}, body.toLatin1(), &code);
    QCOMPARE(code, 0);
    // The part's closing CR LF follows the content and may decode to extra bytes at the end, so
    // the comparison covers just the first 3500. A result that is too short still fails.
    QCOMPARE(decoded.left(bytes.size()), bytes);
    QCOMPARE(QuotedPrintable::decode(body).left(bytes.size()), bytes);
}

void TestMime::bodyEncodings_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("body");
    // The 11 bytes are 7 for the word in UTF-8, the NUL and three more; nothing from the NUL on
    // may reach the body.
    QTest::newRow("8bit stops at NUL") << int(MimePart::Encoding8Bit) << QByteArray("Grüße\0rest", 11)
                                       << QString::fromUtf8("Grüße");
    QTest::newRow("7bit ASCII unchanged") << int(MimePart::Encoding7Bit) << QByteArray("plain text") << "plain text";
    // The content is read as UTF-8 first, so the Chinese character becomes one question mark and
    // not three.
    QTest::newRow("7bit outside Latin-1 becomes ?") << int(MimePart::Encoding7Bit) << QByteArray("李a") << "?a";
}

void TestMime::bodyEncodings()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, content);
    QFETCH(QString, body);
    MimePart part;
    part.setContentType(QStringLiteral("text/plain"));
    part.setEncoding(MimePart::Encoding(encoding));
    part.setContent(content);
    part.setContentId(QStringLiteral("cid1"));
    part.addHeaderLine(QStringLiteral("X-Extra: 1"));
    const QString enc = encoding == MimePart::Encoding8Bit ? QStringLiteral("8bit") : QStringLiteral("7bit");
    // The id is given bare and gets its angle brackets from the part; the extra header line is
    // given without a line end and comes after the Content-ID.
    QCOMPARE(part.toString(), QStringLiteral("Content-Type: text/plain\r\nContent-Transfer-Encoding: %1\r\n"
                                             "Content-ID: <cid1>\r\nX-Extra: 1\r\n\r\n%2\r\n").arg(enc, body));
}

// In a POSIX TZ value the sign counts west of UTC, so 1:30 means an offset of -0130 and -5:45 one
// of +0545. The angle brackets allow digits and signs in the zone name.
void TestMime::dateZones_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QString>("zone");
    QTest::newRow("UTC") << QByteArray("UTC0") << "+0000";
    QTest::newRow("minus 90 minutes") << QByteArray("<-0130>1:30") << "-0130";
    QTest::newRow("plus 5:45") << QByteArray("<+0545>-5:45") << "+0545";
}

void TestMime::dateZones()
{
    QFETCH(QByteArray, tz);
    QFETCH(QString, zone);
    const QByteArray old = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    setZone(tz);
    MimeMessage message(false);
    const QString date = dateLineOf(message.toString() + QStringLiteral("\r\n"));
    // The zone is put back before the first check, because a failing QVERIFY or QCOMPARE leaves
    // the function at once and later tests would run in the changed zone.
    setZone(had ? old : QByteArray());

    static const QRegularExpression form(QStringLiteral(
        "^Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
        "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"));
    QVERIFY2(form.match(date).hasMatch(), qPrintable(date));
    QCOMPARE(date.right(5), zone);

    // The offset belongs to the value itself: -5400 seconds are -90 minutes, written as -0130 with
    // one sign for hours and minutes. Day, hour, minute and second have one digit each to show the
    // zero padding.
    const QDateTime fixed(QDate(2024, 3, 1), QTime(9, 5, 7), Qt::OffsetFromUTC, -5400);
    QCOMPARE(MimeMessage::formatDate(fixed), QStringLiteral("Fri, 01 Mar 2024 09:05:07 -0130"));
}

// This main creates a QCoreApplication, so the tests need no display. The moc file is included
// after it because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestMime)
#include "tst_mime.moc"
