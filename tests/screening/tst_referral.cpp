/*
 * Checks when a screening result leads to a referral (-1) or a pass (1), and how the age in months
 * behind that choice is counted. Rows of criterion code, age, sphere and cylinder texts go through
 * one shared check, which sets up a GData with a birthday that many months back and calls
 * calculateReferral(). The threshold rows are generated from a table of age bands, while listed
 * cases pin down single values, odd texts and unknown codes. The last test moves the process's
 * time zone to prove which date the age counts from.
 */
#include "core/gdata.h"

#include <QtTest>

#include <ctime>

namespace {

// Thresholds of one age band in hundredths, written out from the criteria tables.
struct Band
{
    // Used just for row names; the criterion under test is chosen by code.
    const char* criterion;
    int code;
    QList<int> ages;  // ages in months that fall in this band
    // Bounds are inclusive: with sHigh 125 a sphere of +1.25 refers and +1.24 passes. d is the
    // difference between the two spheres that refers by itself, whatever its sign.
    int d, sHigh, sLow, cHigh, cLow;
};

// The ages include both sides of each band change, such as 12 and 13 or 72 and 73. Negative ages
// stand for a birthday still ahead and belong to the youngest band.
const QList<Band>& bands()
{
    static const QList<Band> all = {
        {"Matta", ReferralMatta, {-5, 0, 12}, 125, 300, -200, 100, -100},
        {"Matta", ReferralMatta, {13, 24, 36}, 125, 125, -200, 100, -100},
        {"Matta", ReferralMatta, {37, 60, 72}, 125, 125, -100, 100, -100},
        {"Matta", ReferralMatta, {73, 150}, 125, 100, -100, 125, -125},
        {"Arnold", ReferralArnold, {-1, 8}, 150, 300, -300, 200, -200},
        {"Arnold", ReferralArnold, {9, 40, 72}, 100, 250, -225, 200, -200},
        {"Arnold", ReferralArnold, {73, 200}, 125, 200, -150, 150, -150},
        {"Arthur2", ReferralArthur2, {-2, 10, 100}, 150, 350, -300, 250, -250},
    };
    return all;
}

QString dioptre(int hundredths)
{
    // The sign is written by hand because QString::number() gives no plus. 125 becomes "+1.25",
    // -14 becomes "-0.14" and 0 becomes "+0.00".
    return (hundredths < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        + QString::number(qAbs(hundredths) / 100.0, 'f', 2);
}

} // namespace

class TestReferral : public QObject
{
    Q_OBJECT
private slots:
    void thresholds_data();
    void thresholds();
    void listedCases_data();
    void listedCases();
    void criterionCode_data();
    void criterionCode();
    void age_data();
    void age();
    void ageOnTheShownDate_data();
    void ageOnTheShownDate();

private:
    static void addColumns();
    static void check(int code, int months, const QString& sl, const QString& sr, const QString& cl,
                      const QString& cr, int expected);
};

// Rows must be streamed in this order and with these types; thresholds() fetches the columns by
// name.
void TestReferral::addColumns()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("sl");
    QTest::addColumn<QString>("sr");
    QTest::addColumn<QString>("cl");
    QTest::addColumn<QString>("cr");
    QTest::addColumn<int>("expected");
}

// The arguments ending in l fill the Os fields and those ending in r the Od fields. A failed
// QCOMPARE returns from this function but not from its caller, so a test should do nothing after
// calling it.
void TestReferral::check(int code, int months, const QString& sl, const QString& sr, const QString& cl,
                         const QString& cr, int expected)
{
    GData data;
    const QDate today = data.getLocalTime().date();
    // addMonths() may shorten the day, as from 31 March to 28 February, but those few days are too
    // few to change the rounded age. A negative age puts the birthday ahead. The next line
    // confirms the age, so a wrong band is not mistaken for a wrong threshold.
    data.m_dateBirthday = today.addMonths(-months);
    QCOMPARE(data.getMonthofAge(today), months);
    data.m_nReferral = code;
    data.m_strOsSph = sl;
    data.m_strOdSph = sr;
    data.m_strOsCyl = cl;
    data.m_strOdCyl = cr;
    QCOMPARE(data.calculateReferral(), expected);
}

// Each threshold of each band: the value at it refers, one hundredth inside passes.
void TestReferral::thresholds_data()
{
    addColumns();
    const QString zero = QStringLiteral("+0.00");
    for (const Band& b : bands()) {
        for (int months : b.ages) {
            // The age is part of the name so that rows of the same band can be told apart in a
            // failure.
            const QString band = QStringLiteral("%1 %2m ").arg(QLatin1String(b.criterion)).arg(months);
            auto row = [&](const QString& what, const QString& sl, const QString& sr, const QString& cl,
                           const QString& cr, int expected) {
                QTest::newRow(qPrintable(band + what)) << b.code << months << sl << sr << cl << cr << expected;
            };
            // Each bound is tried on one eye at a time, to show that either eye alone is enough to
            // refer.
            for (int eye = 0; eye < 2; ++eye) {
                const QString e = eye == 0 ? QStringLiteral("OS ") : QStringLiteral("OD ");
                // The other eye sits one hundredth inside, so the difference stays below d.
                auto sph = [&](int v, int other, const QString& what, int expected) {
                    row(e + what, dioptre(eye == 0 ? v : other), dioptre(eye == 1 ? v : other), zero, zero,
                        expected);
                };
                // Both spheres are zero here, far from their bounds and equal, so the cylinder
                // alone decides.
                auto cyl = [&](int v, const QString& what, int expected) {
                    row(e + what, zero, zero, eye == 0 ? dioptre(v) : zero, eye == 1 ? dioptre(v) : zero, expected);
                };
                sph(b.sHigh, b.sHigh - 1, QStringLiteral("sphere at high"), -1);
                // Both eyes sit one hundredth inside, which makes the difference zero and leaves
                // nothing to refer.
                sph(b.sHigh - 1, b.sHigh - 1, QStringLiteral("sphere inside high"), 1);
                sph(b.sLow, b.sLow + 1, QStringLiteral("sphere at low"), -1);
                sph(b.sLow + 1, b.sLow + 1, QStringLiteral("sphere inside low"), 1);
                cyl(b.cHigh, QStringLiteral("cylinder at high"), -1);
                cyl(b.cHigh - 1, QStringLiteral("cylinder inside high"), 1);
                cyl(b.cLow, QStringLiteral("cylinder at low"), -1);
                cyl(b.cLow + 1, QStringLiteral("cylinder inside low"), 1);
            }
            // Anisometropia away from the sphere bounds, both signs, at several
            // decimals (single-precision subtraction misses some of these).
            const int mid = (b.sHigh + b.sLow) / 2;
            for (int shift : {-37, -12, 0, 7, 13, 38}) {
                // Places a pair exactly d apart around the middle of the sphere range. For Matta
                // at 24 months and shift 0, mid is -37, low -99 and high 26: +0.26 against -0.99
                // is 1.25 and refers, +0.25 against -0.99 passes.
                const int low = mid - b.d / 2 + shift;
                const int high = low + b.d;
                // A sphere on or past its own bound would refer without the difference. Matta at
                // 73 months with shift 38 gives high 101 against a bound of 100 and is left out.
                if (low <= b.sLow || high >= b.sHigh)
                    continue;
                const QString at = QStringLiteral("difference at d (%1)").arg(shift);
                row(at + QStringLiteral(" OS-OD"), dioptre(high), dioptre(low), zero, zero, -1);
                row(at + QStringLiteral(" OD-OS"), dioptre(low), dioptre(high), zero, zero, -1);
                row(at + QStringLiteral(" inside"), dioptre(high - 1), dioptre(low), zero, zero, 1);
                // With the smaller value on the left the pair is closed up from below, so the
                // inside case covers both orders.
                row(at + QStringLiteral(" inside, other sign"), dioptre(low + 1), dioptre(high), zero, zero, 1);
            }
        }
    }
}

void TestReferral::thresholds()
{
    QFETCH(int, code);
    QFETCH(int, months);
    QFETCH(QString, sl);
    QFETCH(QString, sr);
    QFETCH(QString, cl);
    QFETCH(QString, cr);
    QFETCH(int, expected);
    check(code, months, sl, sr, cl, cr, expected);
}

void TestReferral::listedCases_data()
{
    addColumns();
    // The codes are plain numbers in these rows: 0 is Arnold, 1 Matta and 2 Arthur2.
    QTest::newRow("Matta 24m SL reaches s_high") << 1 << 24 << "+1.25" << "+1.00" << "0" << "0" << -1;
    QTest::newRow("Matta 24m difference 1.25") << 1 << 24 << "+1.00" << "-0.25" << "-0.75" << "-0.75" << -1;
    QTest::newRow("Matta 80m both +1.00") << 1 << 80 << "+1.00" << "+1.00" << "0" << "0" << -1;
    QTest::newRow("Matta 60m both +1.00") << 1 << 60 << "+1.00" << "+1.00" << "0" << "0" << 1;
    QTest::newRow("Arnold 8m CL -2.00") << 0 << 8 << "0" << "0" << "-2.00" << "0" << -1;
    QTest::newRow("Arnold 73m CL -1.50") << 0 << 73 << "0" << "0" << "-1.50" << "0" << -1;
    // One month younger than the row above and still in the middle band, where the cylinder bound
    // is -2.00 instead of -1.50.
    QTest::newRow("Arnold 72m CL -1.50") << 0 << 72 << "0" << "0" << "-1.50" << "0" << 1;
    QTest::newRow("Arthur2 +3.25 both, cyl -2.25") << 2 << 30 << "+3.25" << "+3.25" << "-2.25" << "-2.25" << 1;
    QTest::newRow("Arthur2 SL -3.00") << 2 << 30 << "-3.00" << "0" << "0" << "0" << -1;
    // Pairs whose single-precision difference lands just inside the bound.
    QTest::newRow("Arnold 40m -2.12 vs -1.12") << 0 << 40 << "-2.12" << "-1.12" << "0" << "0" << -1;
    QTest::newRow("Arnold 40m -1.12 vs -2.12") << 0 << 40 << "-1.12" << "-2.12" << "0" << "0" << -1;
    QTest::newRow("Arnold 40m +2.12 vs +1.12") << 0 << 40 << "+2.12" << "+1.12" << "0" << "0" << -1;
    QTest::newRow("Matta 50m +1.11 vs -0.14") << 1 << 50 << "+1.11" << "-0.14" << "0" << "0" << -1;
    QTest::newRow("Arthur2 +2.12 vs +0.62") << 2 << 50 << "+2.12" << "+0.62" << "0" << "0" << -1;
    QTest::newRow("Arthur2 -1.37 vs +0.13") << 2 << 50 << "-1.37" << "+0.13" << "0" << "0" << -1;
    // Texts that are not numbers read as 0; "nan" takes part in no comparison.
    QTest::newRow("empty texts") << 1 << 24 << "" << "" << "" << "" << 1;
    // "abc" as 0 against +1.50 is exactly the Arthur2 difference, so this refers; were the word
    // skipped or treated as nan, it would pass.
    QTest::newRow("words read as 0") << 2 << 24 << "abc" << "+1.50" << "x" << "0" << -1;
    // The same +1.50 as above, but comparisons with nan are false, so neither a bound nor the
    // difference is reached.
    QTest::newRow("nan is no difference") << 2 << 24 << "nan" << "+1.50" << "0" << "0" << 1;
    QTest::newRow("inf sphere refers") << 2 << 24 << "inf" << "0" << "0" << "0" << -1;
}

void TestReferral::listedCases()
{
    // QFETCH reads the current row of whichever test is running, so the body of thresholds()
    // serves this table too.
    thresholds();
}

void TestReferral::criterionCode_data()
{
    addColumns();
    // At 24 months: +1.25 refers only under Matta, +2.50 under Matta and Arnold.
    for (int code : {0, 1, 2, 7, -1}) {
        const bool matta = code == 1;
        const bool arnold = code == 0;
        QTest::newRow(qPrintable(QStringLiteral("code %1, +1.25").arg(code)))
            << code << 24 << "+1.25" << "+1.25" << "0" << "0" << (matta ? -1 : 1);
        QTest::newRow(qPrintable(QStringLiteral("code %1, +2.50").arg(code)))
            << code << 24 << "+2.50" << "+2.50" << "0" << "0" << (matta || arnold ? -1 : 1);
    }
}

void TestReferral::criterionCode()
{
    thresholds();
}

// The age is the calendar month difference, moved by one when the days of the month differ by 15
// or more. From 20 January 2020 to 5 February 2021 it is 13 months less 15 days, hence 12; from
// the 19th it is 14 days short and stays 13.
void TestReferral::age_data()
{
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("months");
    QTest::newRow("15 days short") << QDate(2020, 1, 20) << QDate(2021, 2, 5) << 12;
    QTest::newRow("14 days short") << QDate(2020, 1, 19) << QDate(2021, 2, 5) << 13;
    QTest::newRow("15 days over") << QDate(2020, 1, 1) << QDate(2020, 3, 16) << 3;
    QTest::newRow("14 days over") << QDate(2020, 1, 1) << QDate(2020, 3, 15) << 2;
    QTest::newRow("same day") << QDate(2019, 6, 10) << QDate(2024, 6, 10) << 60;
    // One calendar month, but 20 days short, so the age drops to 0 although the year has changed.
    QTest::newRow("year wrap, day short") << QDate(2020, 12, 25) << QDate(2021, 1, 5) << 0;
    QTest::newRow("year wrap, day over") << QDate(2020, 12, 1) << QDate(2021, 1, 20) << 2;
    QTest::newRow("month end") << QDate(2020, 1, 31) << QDate(2020, 2, 29) << 1;
    QTest::newRow("birthday ahead") << QDate(2025, 3, 1) << QDate(2025, 1, 1) << -2;
    // The rounding works the same below zero: two months ahead, with the day 19 over, gives -1.
    QTest::newRow("birthday ahead, day over") << QDate(2025, 3, 1) << QDate(2025, 1, 20) << -1;
}

void TestReferral::age()
{
    QFETCH(QDate, birthday);
    QFETCH(QDate, today);
    QFETCH(int, months);
    GData data;
    data.m_dateBirthday = birthday;
    QCOMPARE(data.getMonthofAge(today), months);
}

void TestReferral::ageOnTheShownDate_data()
{
    // The process's own zone (TZ); the device's clock runs in UTC.
    QTest::addColumn<bool>("processInUtc");
    QTest::newRow("process clock in UTC, as on the device") << true;
    QTest::newRow("process clock on the other side of UTC") << false;
}

// The age counts from the date the device shows (its clock plus the
// configured zone), not from the date of the process's clock.
void TestReferral::ageOnTheShownDate()
{
    QFETCH(bool, processInUtc);
    const QByteArray oldTz = qgetenv("TZ");
    // An unset TZ and an empty one both read as an empty array but mean different things, so this
    // is remembered separately.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // A failing check returns from the test at once; the guard puts the zone back on that path
    // too, so later tests run in the original one.
    auto restore = qScopeGuard([&] {
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        tzset();
    });
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A zone 14 hours from UTC puts the shown date a day from the UTC date
        // at every hour: ahead in the afternoon, behind in the morning.
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        // At 13:00 UTC, 14 hours ahead is 03:00 the next day; at 11:00 UTC, 14 hours behind is
        // 21:00 the day before. The other direction would not leave the UTC date at each of these
        // hours.
        const bool ahead = utc.time().hour() >= 12;
        const QString zone = ahead ? QStringLiteral("14") : QStringLiteral("-14");
        // POSIX TZ counts hours west of UTC.
        qputenv("TZ", processInUtc ? QByteArray("UTC0") : QByteArray(ahead ? "XYZ14" : "XYZ-14"));
        // The C library takes over a changed TZ here, before any local time is read for this
        // attempt.
        tzset();
        GData data;
        data.m_strTimeZone = zone;
        const QDate shown = data.getLocalTime().date();
        // If the dates were the same, the test could not tell which one the age was counted from.
        QVERIFY(shown != utc.date() && shown != QDate::currentDate());

        // A birthday whose age is 72 months or less on one of the two dates
        // and more on the other: Arnold refers CL -1.50 only above 72.
        const QDate process = QDate::currentDate();
        QDate birthday;
        // Searches day by day for a birthday on which the two dates disagree. With 20 June 2024
        // shown and 19 June in the process, 5 June 2018 is 15 days over 72 months on one and 14 on
        // the other, so 73 against 72.
        for (int d = -45; d <= 45 && !birthday.isValid(); ++d) {
            const QDate b = shown.addMonths(-73).addDays(d);
            data.m_dateBirthday = b;
            if ((data.getMonthofAge(shown) > 72) != (data.getMonthofAge(process) > 72))
                birthday = b;
        }
        QVERIFY(birthday.isValid());
        data.m_dateBirthday = birthday;
        data.m_nReferral = ReferralArnold;
        data.m_strOsCyl = QStringLiteral("-1.50");
        // Called without a date, so GData has to pick the day itself; that choice is what the test
        // is about.
        const int months = data.getMonthofAge();
        const int outcome = data.calculateReferral();
        // Results taken across midnight may mix two days, so they are dropped before anything is
        // compared.
        if (data.getLocalTime().date() != shown || QDateTime::currentDateTimeUtc().date() != utc.date())
            continue;  // a date turned over meanwhile: once more
        QCOMPARE(months, data.getMonthofAge(shown));
        // The expected outcome follows from the age just checked: -1.50 refers in Arnold's oldest
        // band and passes in the one below.
        QCOMPARE(outcome, months > 72 ? -1 : 1);
        return;
    }
    QFAIL("the date kept turning over");
}

QTEST_GUILESS_MAIN(TestReferral)
#include "tst_referral.moc"
