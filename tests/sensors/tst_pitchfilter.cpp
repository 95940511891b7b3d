/*
 * Checks PitchFilter bit for bit against a second implementation in Python, then by hand-computed
 * values, then through GData::getDOF. The golden test feeds one list of readings to both sides and
 * compares the integer sum, the smoothed angle, the variance and the result after each reading.
 * Filter state carries over from reading to reading, so the order of samples matters and a first
 * mismatch would spread to later ones.
 */
#include "capture/sensors_pitchfilter.h"
#include "core/gdata.h"
#include "tests/support/testroot.h"

#include <QtTest>

#include <cstring>

// The filter computed again in Python: every single-precision step rounded
// with struct, the fused step exactly with fractions.
static const char kReference[] = R"PY(
import math, struct, sys
from fractions import Fraction

def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

def f32_exact(q):
    if q == 0:
        return 0.0
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    scaled = a / Fraction(2) ** (e - 23)
    m = math.floor(scaled)
    rem = scaled - m
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and m % 2 == 1):
        m += 1
    return sign * float(m * Fraction(2) ** (e - 23))

def bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]

pi = struct.unpack('<f', struct.pack('<I', 0x40490FDA))[0]
aaxs = [0.0] * 8
a_x = [0.0] * 10
Px, agx, gxo = 1.0, 0.0, 0
for line in sys.stdin:
    ax, ay, az, gx, gy, gz, dt = (int(v) for v in line.split())
    t = 0.001 if dt == 0 else f32(dt / 1000.0)
    y = f32(ay / 1000.0)
    z = f32(az / 1000.0)
    raw = f32(f32(f32(math.atan2(y, z)) * -180.0) / pi)
    s = 0
    for i in range(1, 8):
        s = int(f32_exact(Fraction(aaxs[i]) * i + s))
        aaxs[i - 1] = aaxs[i]
    s = int(f32(f32(s) + f32(raw * 8)))
    aaxs[7] = raw
    aax = f32(s / 44.0 * 9 / 7)
    a_x = a_x[1:] + [aax]
    acc = 0.0
    for v in a_x:
        acc = f32(acc + v)
    Sx = f32(acc / 10)
    sq = 0.0
    for v in a_x:
        d = f32(v - Sx)
        sq = f32(sq + f32(d * d))
    Rx = f32(sq / 9)
    pred = f32(agx + f32(f32(float(gxo - gx) / 1000) * t))
    P = f32(Px + 0.0025)
    K = f32(P / f32(Rx + P))
    agx = f32(pred + f32(K * f32(aax - pred)))
    Px = f32(f32(1 - K) * P)
    print(s, '%08x' % bits(aax), '%08x' % bits(Rx), '%08x' % bits(agx))
)PY";

// Comparing bit patterns leaves no tolerance and tells -0 from 0. memcpy is the defined way to
// reach them; a pointer cast would break the aliasing rules.
static quint32 bitsOf(float f)
{
    quint32 b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class TestPitchFilter : public QObject
{
    Q_OBJECT
private slots:
    void goldenSequence();
    void levelAndHeldTilt();
    void hubReadings();
};

void TestPitchFilter::goldenSequence()
{
    // Level, a window where fusing decides the sum, a held tilt, rates, a zero interval and a noisy stretch.
    QList<MotionSample> samples;
    // Takes plain ints and narrows them to the field types, so values passed here must fit 16
    // bits. The other two gyro axes are not set; the Python input gets zeros for them, and the
    // script does not use them.
    auto add = [&](int ax, int ay, int az, int gx, int interval) {
        MotionSample s;
        s.accX = int16_t(ax);
        s.accY = int16_t(ay);
        s.accZ = int16_t(az);
        s.gyroX = int16_t(gx);
        s.intervalMs = uint16_t(interval);
        samples << s;
    };
    for (int i = 0; i < 5; ++i)
        add(0, 0, 1000, 0, 10);
    // 3 x 51.666668 is 155.0000038, whose nearest float is 155: with the
    // -156 of the entry before, only the fused step keeps the sum above -1.
    add(0, 960, 200, 0, 10);
    // The sum is cut to an integer after each entry: -156 + 155.0000038 is just above -1 and
    // becomes 0, while -156 + 155 stays -1. The seven level readings that follow move this entry
    // down to weight 3, reached on the fifth, where the two results part.
    add(0, -989, 782, 0, 10);
    for (int i = 0; i < 7; ++i)
        add(0, 0, 1000, 0, 10);
    // Twelve equal readings are more than the eight entries of the angle window, so the sum
    // settles before the rates begin.
    for (int i = 0; i < 12; ++i)
        add(0, 1000, 1000, 0, 10);
    for (int i = 0; i < 6; ++i)
        add(3, -173, 985, 250 - 100 * i, 0);
    // A fixed seed and unsigned wrap-around give the same noise on each run. accY spans -600..599,
    // accZ 800..1199, the rate -2000..2000 and the interval 0..59, so zero intervals can occur
    // here as well.
    quint32 seed = 12345;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int ay = int((seed >> 8) % 1200) - 600;
        const int az = 800 + int((seed >> 20) % 400);
        const int gx = int((seed >> 4) % 4001) - 2000;
        add(int(seed % 50), ay, az, gx, int((seed >> 12) % 60));
    }
    // The last two readings use the limits of the 16-bit fields, including an interval of 65535
    // ms, or 65.535 s.
    add(0, -32768, 1, 32767, 65535);
    add(0, 32767, -32768, -32768, 1);

    // One line per reading, in the order the script unpacks it: three accelerations, three rates,
    // interval.
    QByteArray input;
    for (const MotionSample& s : samples)
        input += QByteArray::number(s.accX) + ' ' + QByteArray::number(s.accY) + ' ' + QByteArray::number(s.accZ)
            + ' ' + QByteArray::number(s.gyroX) + " 0 0 " + QByteArray::number(s.intervalMs) + '\n';
    int exitCode = -1;
    const QList<QByteArray> expected = runPython(QString::fromLatin1(kReference), {}, input, &exitCode).split('\n');
    // Checked before the readings, so that a script that failed is reported as such and not as a
    // wrong angle.
    QCOMPARE(exitCode, 0);

    PitchFilter filter;
    for (int i = 0; i < samples.size(); ++i) {
        const float angle = filter.update(samples[i]);
        const PitchFilter::State& st = filter.state();
        // Same layout as the script's print: the sum in decimal, then three floats as eight
        // lower-case hex digits, zero-padded like %08x.
        const QByteArray got = QByteArray::number(st.aax_sum) + ' '
            + QByteArray::number(bitsOf(st.aax), 16).rightJustified(8, '0') + ' '
            + QByteArray::number(bitsOf(st.Rx), 16).rightJustified(8, '0') + ' '
            + QByteArray::number(bitsOf(angle), 16).rightJustified(8, '0');
        // value(i) gives an empty array past the end of the list, so missing output lines fail the
        // comparison instead of reading out of range.
        QVERIFY2(got == expected.value(i), qPrintable(QStringLiteral("reading %1: %2 vs %3")
                                                          .arg(i).arg(QString::fromLatin1(got),
                                                                      QString::fromLatin1(expected.value(i)))));
    }
}

void TestPitchFilter::levelAndHeldTilt()
{
    PitchFilter filter;
    MotionSample level;
    level.accZ = 1000;
    level.intervalMs = 10;
    QCOMPARE(filter.update(level), 0.0f);
    QCOMPARE(filter.state().aax, 0.0f);
    QCOMPARE(filter.state().g_timeVal, 0.01f);

    MotionSample tilt;
    tilt.accY = 1000;
    tilt.accZ = 1000;
    // The output lags behind the tilt, so it must fall with each reading and still lie above the
    // smoothed angle after eight of them.
    float previous = 0;
    for (int i = 0; i < 8; ++i) {
        const float angle = filter.update(tilt);
        QCOMPARE(filter.state().aaxs[7], -45.0f);
        QVERIFY(angle < previous);
        previous = angle;
    }
    // Window full of -45: weights 0..7 on the old entries plus 8 on the newest.
    QCOMPARE(filter.state().aax_sum, -45 * 36);
    // -45 * 36 = -1620, and -1620 / 44 * 9 / 7 is about -47.34, so a held -45 settles slightly
    // beyond itself. The expression runs in double and is rounded to float once, at the end.
    QCOMPARE(filter.state().aax, float(-45.0 * 36 / 44 * 9 / 7));
    QVERIFY(previous > filter.state().aax);

    // A zero interval is replaced by 1 ms, which keeps the time step above zero.
    tilt.intervalMs = 0;
    filter.update(tilt);
    QCOMPARE(filter.state().g_timeVal, 0.001f);
}

void TestPitchFilter::hubReadings()
{
    TestRoot root;
    GData data;
    data.m_nPitchOffset = 3;

    root.write(QStringLiteral("/standin/qmi8658.script"), "absent\n");
    // A copy, not a reference, so the state from before the failed reads remains available for the
    // comparison.
    const PitchFilter before = hubPitchFilter();
    QCOMPARE(data.getDOF(), -1);

    // A failed read is -1 and leaves the filter as it was.
    root.write(QStringLiteral("/standin/qmi8658.script"), "fail\n0 0 1000 0 0 0 10\n");
    QCOMPARE(data.getDOF(), -1);
    QVERIFY(std::memcmp(&before.state(), &hubPitchFilter().state(), sizeof(PitchFilter::State)) == 0);

    // Readings continue the hub's filter: truncated angle plus the offset.
    root.write(QStringLiteral("/standin/qmi8658.script"), "0 900 1000 40 0 0 20\n0 -900 1000 0 0 0 20\n");
    // getDOF feeds a filter that may already hold earlier readings, so the model starts as a copy
    // of it and is given the same samples. A fresh PitchFilter could give other angles.
    PitchFilter model = hubPitchFilter();
    MotionSample s;
    s.accY = 900;
    s.accZ = 1000;
    s.gyroX = 40;
    s.intervalMs = 20;
    // The cast drops the fraction toward zero before the offset is added: an angle of -2.7 would
    // give -2 + 3 = 1.
    QCOMPARE(data.getDOF(), int(model.update(s)) + 3);
    s.accY = -900;
    s.gyroX = 0;
    QCOMPARE(data.getDOF(), int(model.update(s)) + 3);
    // The last reading holds.
    QCOMPARE(root.read(QStringLiteral("/standin/qmi8658.script")), QByteArray("0 -900 1000 0 0 0 20\n"));
}

QTEST_GUILESS_MAIN(TestPitchFilter)
#include "tst_pitchfilter.moc"
