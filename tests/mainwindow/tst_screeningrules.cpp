// The camera, data-entry and result rules, without a window.
#include "mainwindow/aimindicator.h"
#include "mainwindow/autostart.h"
#include "mainwindow/camerapage.h"
#include "mainwindow/entrycheck.h"
#include "mainwindow/previewimage.h"
#include "mainwindow/resultrules.h"

#include "core/gdata.h"

#include <QtTest>

// Feeds plain values to the screening rules and compares their answers, so limits and tick counts
// are checked without a window, sensors or waiting. Except for the buffer test, every test is a
// pair: the _data slot fills a table, and the slot of the same name runs once per row, fetching
// inputs and comparing results with the named columns. AutoStart, PreviewLight and PassWait are
// stepped through a sequence as a page would step them; the other rules are asked directly. The
// class has no fields, so the tests do not depend on each other.
class TestScreeningRules : public QObject
{
    Q_OBJECT
private slots:
    void indicators_data();
    void indicators();
    void levelBar_data();
    void levelBar();
    void automaticStart_data();
    void automaticStart();
    void previewLight_data();
    void previewLight();
    void passWait_data();
    void passWait();
    void countdown_data();
    void countdown();
    void cameraButtonChecks_data();
    void cameraButtonChecks();
    void previewRows_data();
    void previewRows();
    void previewIsGreyOverTheBuffer();
    void banner_data();
    void banner();
    void printerAndMail_data();
    void printerAndMail();
};

// Values are streamed in the order and with the types of the columns. Distance is good from 95 to
// 100 cm, pitch from -7 to 7 degrees, and brightness below 20 or at any tested value with the
// flash on. In each row held is true exactly when none of the three is red.
void TestScreeningRules::indicators_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<QString>("distanceText");
    QTest::addColumn<bool>("distanceRed");
    QTest::addColumn<QString>("pitchText");
    QTest::addColumn<bool>("pitchRed");
    QTest::addColumn<bool>("brightnessRed");
    QTest::addColumn<bool>("held");
    // Zero is shown as dashes, not as a distance, and counts as out of range.
    QTest::newRow("0 cm: ---") << 0 << 0 << 10 << false << "---" << true << "0°" << false << false << false;
    QTest::newRow("94 cm: red") << 94 << 0 << 10 << false << "94" << true << "0°" << false << false << false;
    QTest::newRow("95 cm: held") << 95 << 0 << 10 << false << "95" << false << "0°" << false << false << true;
    QTest::newRow("100 cm: held") << 100 << 0 << 10 << false << "100" << false << "0°" << false << false << true;
    QTest::newRow("101 cm: red") << 101 << 0 << 10 << false << "101" << true << "0°" << false << false << false;
    // The shown number stops at 200, while the colour still says too far.
    QTest::newRow("250 cm: 200 in red") << 250 << 0 << 10 << false << "200" << true << "0°" << false << false
                                        << false;
    QTest::newRow("pitch 7: normal") << 97 << 7 << 10 << false << "97" << false << "7°" << false << false << true;
    QTest::newRow("pitch -7: normal") << 97 << -7 << 10 << false << "97" << false << "-7°" << false << false << true;
    QTest::newRow("pitch 8: red") << 97 << 8 << 10 << false << "97" << false << "8°" << true << false << false;
    QTest::newRow("pitch -8: red") << 97 << -8 << 10 << false << "97" << false << "-8°" << true << false << false;
    QTest::newRow("brightness 19, flash off") << 97 << 0 << 19 << false << "97" << false << "0°" << false << false
                                              << true;
    // Differs from the next row only in the flash: the same brightness of 20 is red without it and
    // accepted with it.
    QTest::newRow("brightness 20, flash off") << 97 << 0 << 20 << false << "97" << false << "0°" << false << true
                                              << false;
    QTest::newRow("brightness 20, flash on") << 97 << 0 << 20 << true << "97" << false << "0°" << false << false
                                             << true;
}

void TestScreeningRules::indicators()
{
    QFETCH(int, distance);
    QFETCH(int, pitch);
    QFETCH(int, brightness);
    QFETCH(bool, flash);
    AimReadings r;
    r.distance = distance;
    r.pitch = pitch;
    r.brightness = brightness;
    r.flashOn = flash;
    const AimIndicators shown = AimIndicator::evaluate(r);
    QTEST(shown.distanceText, "distanceText");
    QTEST(shown.distanceRed, "distanceRed");
    QTEST(shown.pitchText, "pitchText");
    QTEST(shown.pitchRed, "pitchRed");
    // The number is shown as measured, whether or not it is red.
    QCOMPARE(shown.brightnessText, QString::number(brightness));
    QTEST(shown.brightnessRed, "brightnessRed");
    QTEST(shown.held, "held");
    // The two ways to ask must agree, or the display and a caller that asks held directly would
    // judge the same readings differently.
    QCOMPARE(AimIndicator::held(r), shown.held);
}

// The bar's place is 188 - 5 * pitch / 2 in whole numbers, and it moves only for angles strictly
// between -60 and 60. For 59: 295 / 2 = 147, and 188 - 147 = 41.
void TestScreeningRules::levelBar_data()
{
    QTest::addColumn<int>("pitch");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("y");
    QTest::newRow("level") << 0 << true << 188;
    QTest::newRow("10: top edge 163") << 10 << true << 163;
    // -15 / 2 gives -7, so 188 + 7 = 195. Rounding down would give -8 and 196.
    QTest::newRow("-3: 195 (truncated toward zero)") << -3 << true << 195;
    QTest::newRow("3: 181") << 3 << true << 181;
    QTest::newRow("59: last that moves") << 59 << true << 41;
    QTest::newRow("-59") << -59 << true << 335;
    // The 0 in the y column is a filler that levelBar does not compare.
    QTest::newRow("60: stays") << 60 << false << 0;
    QTest::newRow("-60: stays") << -60 << false << 0;
}

void TestScreeningRules::levelBar()
{
    QFETCH(int, pitch);
    AimReadings r;
    r.pitch = pitch;
    const AimIndicators shown = AimIndicator::evaluate(r);
    QTEST(shown.moveBar, "moves");
    // A bar that stays has no new place, so barY has meaning only together with moveBar.
    if (shown.moveBar)
        QTEST(shown.barY, "y");
}

void TestScreeningRules::automaticStart_data()
{
    // One character per tick: H aim held, o out of aim, i not previewing.
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<int>("startsOnTick");  // 0: never
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("starts");
    // Ten held ticks leave the count at 10, one short of a start.
    QTest::newRow("10 held ticks do not start") << "HHHHHHHHHH" << 0 << 10 << 0;
    QTest::newRow("the 11th does") << "HHHHHHHHHHH" << 11 << 0 << 1;
    // Twenty held ticks in all, yet no start: only an unbroken run counts, and the second run
    // again reaches just 10.
    QTest::newRow("one tick out of aim starts the count again") << "HHHHHHHHHHoHHHHHHHHHH" << 0 << 10 << 0;
    // Five held, one out, eleven held: the start falls on tick 5 + 1 + 11 = 17, and the count
    // returns to 0.
    QTest::newRow("after a reset, 11 in a row") << "HHHHHoHHHHHHHHHHH" << 17 << 0 << 1;
    QTest::newRow("not previewing resets") << "HHHHHHHHHHiH" << 0 << 1 << 0;
    // Still previewing after a start (the video file did not open): the
    // next start needs 11 held ticks again, not one.
    QTest::newRow("no recording began: 11 more ticks for the next start")
        << "HHHHHHHHHHHHHHHHHHHHHH" << 11 << 0 << 2;
    // 16 ticks: the 11th starts and clears the count, the other 5 are counted afresh.
    QTest::newRow("no recording began: 5 more ticks start nothing") << "HHHHHHHHHHHHHHHH" << 11 << 5 << 1;
}

void TestScreeningRules::automaticStart()
{
    QFETCH(QString, ticks);
    QFETCH(int, startsOnTick);
    int count = 0;
    int started = 0;
    int starts = 0;
    for (int i = 0; i < ticks.size(); ++i) {
        // The rule keeps nothing between calls; the caller must hand the returned count back on
        // the next tick, as the loop does. An i tick is passed as neither previewing nor held.
        const AutoStart::Step step = AutoStart::next(count, ticks[i] != 'i', ticks[i] == 'H');
        count = step.count;
        // Notes the first start only, counted from 1 so that 0 can mean never. Later starts show
        // up in starts.
        if (step.start && !started)
            started = i + 1;
        starts += step.start ? 1 : 0;
    }
    QCOMPARE(started, startsOnTick);
    QTEST(count, "countAfter");
    QTEST(starts, "starts");
}

void TestScreeningRules::previewLight_data()
{
    // The page opens with 225 (the exposure it shows); then previews come,
    // each "brightness" or "brightness*" (its frame lit by the LEDs).
    QTest::addColumn<QString>("previews");
    QTest::addColumn<int>("brightness");
    // 225 is above the indicators' limit of 20, so the opening value does not pass for a dim room.
    QTest::newRow("no preview yet: the opening value") << "" << 225;
    QTest::newRow("an unlit preview") << "13" << 13;
    QTest::newRow("the latest unlit one") << "13 40" << 40;
    QTest::newRow("a lit preview does not count") << "13 96*" << 13;
    // Step by step the value is 13, 13, 15, 15, 15: lit previews leave it alone wherever they
    // come.
    QTest::newRow("lit ones between unlit ones") << "13 96* 15 90* 96*" << 15;
    QTest::newRow("only lit ones: the opening value") << "96* 90*" << 225;
}

void TestScreeningRules::previewLight()
{
    QFETCH(QString, previews);
    PreviewLight light;
    // Sets the value that stays until the first unlit preview, so it must come before any shown
    // call.
    light.reset(225);
    // Empty parts are skipped so that the first row gives no preview at all; otherwise its empty
    // string would count as one unlit preview of brightness 0.
    for (const QString& p : previews.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        light.shown(QString(p).remove(QLatin1Char('*')).toInt(), p.endsWith(QLatin1Char('*')));
    QTEST(light.brightness(), "brightness");
}

void TestScreeningRules::passWait_data()
{
    // The state the page opens with, then the states of the ticks.
    QTest::addColumn<int>("opened");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<bool>("previewAtOnce");
    QTest::addColumn<int>("startsOnTick");  // 0: not by a tick
    // Nothing has to be waited for, so the idle ticks that follow must not start the preview a
    // second time.
    QTest::newRow("idle: at once") << int(CaptureIdle) << QList<int>{CaptureIdle, CaptureIdle} << true << 0;
    // Recording and done both keep the wait going. The first idle state, on tick 4, ends it, and
    // the idle tick after that is ignored.
    QTest::newRow("the start's pass recording: once it has ended idle")
        << int(CaptureRecording) << QList<int>{CaptureRecording, CaptureDone, CaptureDone, CaptureIdle, CaptureIdle}
        << false << 4;
    QTest::newRow("the start's pass ending") << int(CaptureDone) << QList<int>{CaptureDone, CaptureIdle} << false
                                             << 2;
    QTest::newRow("done is not yet the end") << int(CaptureRecording) << QList<int>{CaptureDone, CaptureDone}
                                             << false << 0;
}

void TestScreeningRules::passWait()
{
    QFETCH(int, opened);
    QFETCH(QList<int>, ticks);
    QFETCH(int, startsOnTick);
    PassWait wait;
    // True means the caller may start the preview at once; otherwise ended reports the moment on a
    // later tick.
    QTEST(wait.open(opened), "previewAtOnce");
    int started = 0;
    for (int i = 0; i < ticks.size(); ++i) {
        if (wait.ended(ticks[i])) {
            QCOMPARE(started, 0);  // once
            started = i + 1;
        }
    }
    QCOMPARE(started, startsOnTick);
    // Once a tick has ended the wait, waiting must be false. Rows without such a tick are not
    // judged here.
    QVERIFY(!wait.waiting() || startsOnTick == 0);
}

// The text is 3 minus the elapsed seconds and never more than 3: -2 gives 3, not 5. From 3 s on it
// is empty, which means the shown text stays.
void TestScreeningRules::countdown_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QString>("text");
    QTest::newRow("clock behind the pass start") << -2 << "3";
    QTest::newRow("0 s") << 0 << "3";
    QTest::newRow("1 s") << 1 << "2";
    QTest::newRow("2 s") << 2 << "1";
    QTest::newRow("3 s: unchanged") << 3 << "";
}

void TestScreeningRules::countdown()
{
    QFETCH(int, elapsed);
    QTEST(AutoStart::countdownText(elapsed), "text");
}

// The checks run in a fixed order: empty name, separator in the name, clock, birthday. A row with
// several mistakes expects the first of them. keptName is the trimmed name, or empty if the name
// itself was refused.
void TestScreeningRules::cameraButtonChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("keptName");
    const QString placeholder = QStringLiteral("Please enter your name");
    QTest::newRow("all right") << "  Lily " << true << "2019-05-04" << int(EntryCheck::Passed) << "Lily";
    QTest::newRow("empty name first, whatever else") << "   " << false << "x" << int(EntryCheck::EmptyName) << "";
    QTest::newRow("untouched field: its placeholder is no name")
        << placeholder << true << "2019-05-04" << int(EntryCheck::EmptyName) << "";
    // A placeholder in any of the languages passed to check is refused, not just the one now on
    // show.
    QTest::newRow("translated placeholder") << "Por favor" << true << "2019-05-04" << int(EntryCheck::EmptyName)
                                            << "";
    // History lines are built with commas and a bar, as in Lily,Female,2019-05-04|..., so either
    // character in a name would shift the fields after it.
    QTest::newRow("comma in the name") << "Lily,Ann" << true << "2019-05-04"
                                       << int(EntryCheck::SeparatorInName) << "";
    QTest::newRow("bar in the name") << "Lily|Ann" << true << "2019-05-04" << int(EntryCheck::SeparatorInName)
                                     << "";
    QTest::newRow("line break inside") << "Li\nly" << true << "2019-05-04" << int(EntryCheck::SeparatorInName)
                                       << "";
    // The character is added separately because a plain literal would be read only up to its NUL.
    QTest::newRow("NUL inside") << QString("Li") + QChar(0) + "ly" << true << "2019-05-04"
                                << int(EntryCheck::SeparatorInName) << "";
    // Both are wrong here, and the clock is reported: without the right date the birthday cannot
    // be compared with today.
    QTest::newRow("clock before birthday") << "Lily" << false << "2019-02-30" << int(EntryCheck::ClockNotSynced)
                                           << "Lily";
    QTest::newRow("30 February") << "Lily" << true << "2019-02-30" << int(EntryCheck::InvalidBirthday) << "Lily";
    QTest::newRow("mask left over") << "Lily" << true << "2019-__-__" << int(EntryCheck::InvalidBirthday)
                                    << "Lily";
    // Today is 2024-03-01.
    QTest::newRow("born today") << "Lily" << true << "2024-03-01" << int(EntryCheck::Passed) << "Lily";
    QTest::newRow("born tomorrow") << "Lily" << true << "2024-03-02" << int(EntryCheck::InvalidBirthday) << "Lily";
    QTest::newRow("born next year") << "Lily" << true << "2025-01-01" << int(EntryCheck::InvalidBirthday)
                                    << "Lily";
}

void TestScreeningRules::cameraButtonChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, synced);
    QFETCH(QString, date);
    QFETCH(int, failure);
    // Today is passed in as a fixed date, so the rows around 2024-03-01 keep their meaning
    // whenever the test runs.
    const EntryCheck::Result r = EntryCheck::check(
        name, {QStringLiteral("Please enter your name"), QStringLiteral("Por favor")}, synced, date, QDate(2024, 3, 1));
    QCOMPARE(int(r.failure), failure);
    QTEST(r.name, "keptName");
    // birthdayFrom called alone must give the same verdict as the full check, but only where the
    // check got as far as the birthday.
    if (r.birthdayRead)
        QCOMPARE(EntryCheck::birthdayFrom(date, QDate(2024, 3, 1)).isValid(), failure == EntryCheck::Passed);
    if (failure == EntryCheck::Passed)
        QCOMPARE(r.birthday, QDate::fromString(date.trimmed(), "yyyy-MM-dd"));
    // The birthday was looked at but comes back invalid, so a caller can tell this from a check
    // that stopped earlier.
    if (failure == EntryCheck::InvalidBirthday)
        QVERIFY(r.birthdayRead && !r.birthday.isValid());
    if (failure == EntryCheck::ClockNotSynced || failure == EntryCheck::EmptyName)
        QVERIFY(!r.birthdayRead);
}

// The first row is half the height difference and the count is the smaller height: (330 - 300) / 2
// = 15 rows are left out above a 300-row picture.
void TestScreeningRules::previewRows_data()
{
    QTest::addColumn<int>("bufferHeight");
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::newRow("form: 330 of 330") << 330 << 330 << 0 << 330;
    QTest::newRow("smaller picture: centred") << 330 << 300 << 15 << 300;
    // 31 / 2 = 15, so the odd spare row stays below the picture.
    QTest::newRow("odd difference rounds down") << 330 << 299 << 15 << 299;
    // Half the difference would be -35; it is held at 0, since a negative first row would point
    // before the buffer.
    QTest::newRow("taller picture: never before the buffer") << 330 << 400 << 0 << 330;
    // With no rows to show, first is 0 and not half of 330.
    QTest::newRow("no picture") << 330 << 0 << 0 << 0;
    QTest::newRow("no buffer") << 0 << 330 << 0 << 0;
}

void TestScreeningRules::previewRows()
{
    QFETCH(int, bufferHeight);
    QFETCH(int, pictureHeight);
    const PreviewImage::Rows rows = PreviewImage::centredRows(bufferHeight, pictureHeight);
    QTEST(rows.first, "first");
    QTEST(rows.count, "count");
    // The rows read must end inside the buffer whatever the two heights are; qMax keeps the limit
    // from going negative.
    QVERIFY(rows.first + rows.count <= qMax(bufferHeight, 0));
}

void TestScreeningRules::previewIsGreyOverTheBuffer()
{
    // Row r holds the value r: the image's first row is the first shown row.
    std::vector<unsigned char> buffer(8 * 6);
    for (int r = 0; r < 6; ++r)
        std::fill(buffer.begin() + r * 8, buffer.begin() + r * 8 + 8, static_cast<unsigned char>(r * 40));
    // 6 buffer rows with 4 shown: (6 - 4) / 2 = 1, so the picture covers buffer rows 1 to 4.
    const QImage image = PreviewImage::wrap(buffer.data(), 8, 6, 4);
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    QCOMPARE(image.size(), QSize(8, 4));
    // Equal addresses show that the pixels are not copied, so the buffer must outlive the image.
    // One row of 8 bytes is skipped.
    QCOMPARE(image.constBits(), buffer.data() + 8);
    QCOMPARE(qGray(image.pixel(3, 0)), 40);
    // The image's row 3 is buffer row 4, filled with 4 * 40 = 160.
    QCOMPARE(qGray(image.pixel(3, 3)), 160);
    // Asking for more rows than the buffer has gives all 6 and no more.
    QCOMPARE(PreviewImage::wrap(buffer.data(), 8, 6, 20).height(), 6);
    QVERIFY(PreviewImage::wrap(nullptr, 8, 6, 4).isNull());
}

void TestScreeningRules::banner_data()
{
    QTest::addColumn<int>("referral");
    QTest::addColumn<int>("banner");
    QTest::addColumn<QString>("text");
    QTest::newRow("pass") << 1 << int(ResultRules::PassBanner) << "Pass";
    QTest::newRow("refer") << -1 << int(ResultRules::ReferBanner) << "Refer";
    // Zero is neither result, so no banner shows and the result text is empty, not a default
    // verdict.
    QTest::newRow("neither") << 0 << int(ResultRules::NoBanner) << "";
}

void TestScreeningRules::banner()
{
    QFETCH(int, referral);
    const ResultRules::Outcome out = ResultRules::fromReferral(referral);
    QTEST(int(out.banner), "banner");
    QTEST(out.screeningResult, "text");
}

// Mail by hand needs only a real address; automatic mail also needs reporting to be "1". So
// automatic is never true where byHand is false.
void TestScreeningRules::printerAndMail_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("printerId");
    QTest::addColumn<QString>("reporting");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("byHand");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("bt printer, mail on") << "bt" << "AA:BB" << "1" << "a@example.org" << true << true;
    QTest::newRow("cloud printer: a stored bt ID does not count")
        << "network" << "" << "1" << "a@example.org" << true << true;
    QTest::newRow("reporting off") << "bt" << "AA:BB" << "0" << "a@example.org" << true << false;
    QTest::newRow("no address") << "bt" << "AA:BB" << "1" << "" << false << false;
    // The hint text of the address field can end up stored as the address. It must count as no
    // address, or mail would be tried to it.
    QTest::newRow("stored placeholder is no address") << "bt" << "AA:BB" << "1" << "Please Input Email" << false
                                                      << false;
}

void TestScreeningRules::printerAndMail()
{
    QFETCH(QString, kind);
    QFETCH(QString, reporting);
    QFETCH(QString, address);
    // The stored IDs are the same for each row, one Bluetooth ID and an empty network ID, so only
    // kind decides which comes back.
    QTEST(ResultRules::printerId(kind, QStringLiteral("AA:BB"), QString()), "printerId");
    const QStringList placeholders{QStringLiteral("Please Input Email")};
    QTEST(ResultRules::hasMailAddress(address, placeholders), "byHand");
    QTEST(ResultRules::mailsAutomatically(reporting, address, placeholders), "automatic");
}

// No application object is created, so a rule that came to need widgets or an event loop would not
// fit in this test.
QTEST_APPLESS_MAIN(TestScreeningRules)
#include "tst_screeningrules.moc"
