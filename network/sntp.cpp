#include "network/sntp.h"

#include <QtEndian>

namespace Sntp {

quint32 ntpSeconds(qint64 unixSeconds)
{
    // The sum wraps at 32 bits: Unix time 2085978496 gives 4294967296, which becomes 0.
    return quint32(quint64(unixSeconds + kNtpToUnix) & 0xffffffffULL);
}

qint64 unixSeconds(quint32 ntpSeconds)
{
    // Value 0 is read as 2^32 and gives 2085978496; 0x80000000 is taken as it is and gives
    // -61505152.
    qint64 s = qint64(ntpSeconds);
    if ((ntpSeconds & 0x80000000U) == 0)
        s += qint64(1) << 32;
    return s - kNtpToUnix;
}

quint32 transmitFraction(int milliseconds, quint32 noise)
{
    constexpr quint32 kBelowPrecision = (1U << 26) - 1;
    const quint32 fraction = quint32((quint64(qBound(0, milliseconds, 999)) << 32) / 1000);
    return (fraction & ~kBelowPrecision) | (noise & kBelowPrecision);
}

QByteArray request(quint32 transmitSeconds, quint32 transmitFraction)
{
    QByteArray r(48, '\0');
    r[0] = char(0x1B);
    r[2] = char(0x04);
    r[3] = char(0xFA);
    r[5] = char(0x01);
    r[9] = char(0x01);
    qToBigEndian<quint32>(transmitSeconds, r.data() + 40);
    qToBigEndian<quint32>(transmitFraction, r.data() + 44);
    return r;
}

bool parseReply(const QByteArray& reply, const QByteArray& sentRequest, qint64* unixTime)
{
    if (reply.size() < 48 || sentRequest.size() < 48)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(reply.constData());
    // The first byte packs three fields: 0x1C splits into leap 0, version 3 and mode 4.
    const int leap = b[0] >> 6;
    const int version = (b[0] >> 3) & 7;
    const int mode = b[0] & 7;
    const int stratum = b[1];
    if (leap == 3 || version < 1 || version > 4 || (mode != 4 && mode != 5) || stratum < 1 || stratum > 15)
        return false;
    // A server copies our transmit timestamp into its originate timestamp.
    if (reply.mid(24, 8) != sentRequest.mid(40, 8))
        return false;
    const quint32 seconds = qFromBigEndian<quint32>(b + 40);
    if (seconds == 0)
        return false;
    if (unixTime)
        *unixTime = unixSeconds(seconds);
    return true;
}

Window plausibleWindow()
{
    // The release date of this version, 2026-12-01 00:00 UTC, fixed in the
    // source so that a build reproduces itself.
    constexpr qint64 kReleaseDate = 1796083200;
    // 20 years of 365.25 days.
    constexpr qint64 kTwentyYears = 20LL * 36525 * 86400 / 100;
    return Window{kReleaseDate, kReleaseDate + kTwentyYears};
}

bool inWindow(qint64 unixTime, const Window& window)
{
    return unixTime >= window.from && unixTime <= window.to;
}

bool pickReply(const QList<QByteArray>& datagrams, const QByteArray& sentRequest, qint64* unixTime,
               const Window& window)
{
    // Goes from newest to oldest, so a rejected late datagram does not hide a good earlier one.
    // *unixTime is untouched when none passes.
    for (auto it = datagrams.crbegin(); it != datagrams.crend(); ++it) {
        qint64 t = 0;
        if (parseReply(*it, sentRequest, &t) && inWindow(t, window)) {
            if (unixTime)
                *unixTime = t;
            return true;
        }
    }
    return false;
}

} // namespace Sntp
