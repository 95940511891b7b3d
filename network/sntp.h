#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The SNTP client exchange: one 48-byte request, one checked reply.
namespace Sntp {

// Seconds from 1900-01-01 to 1970-01-01.
constexpr qint64 kNtpToUnix = 2208988800LL;

// NTP seconds (low 32 bits) of a Unix time.
quint32 ntpSeconds(qint64 unixSeconds);

// Unix time of NTP seconds: values with the top bit clear lie after
// 2036-02-07 (the next NTP era).
qint64 unixSeconds(quint32 ntpSeconds);

// The request: leap 0, version 3, client mode, poll 2^4 s, precision 2^-6 s,
// root delay and dispersion 1.0 s, transmit time as given.
QByteArray request(quint32 transmitSeconds, quint32 transmitFraction = 0);

// The fraction of a transmit time: the milliseconds of the second down to
// the precision of 2^-6 s, the bits below it from noise, so that a reply
// can only echo it when it has seen the request.
quint32 transmitFraction(int milliseconds, quint32 noise);

// Checks a reply against the request it answers. Accepted: at least 48 bytes,
// leap indicator 0-2, version 1-4, mode 4 (server) or 5 (broadcast), stratum
// 1-15, originate timestamp equal to the request's transmit timestamp and a
// non-zero transmit timestamp. *unixTime gets the server's transmit seconds.
bool parseReply(const QByteArray& reply, const QByteArray& sentRequest, qint64* unixTime);

// Times a reply may set: from the program's release date to 20 years after it.
// Anything outside is a lying or broken server, whatever its format.
struct Window
{
    qint64 from = 0;
    qint64 to = 0;
};
Window plausibleWindow();
bool inWindow(qint64 unixTime, const Window& window);

// Of several datagrams read at once, the last acceptable one with a time in
// the window answers.
bool pickReply(const QList<QByteArray>& datagrams, const QByteArray& sentRequest, qint64* unixTime,
               const Window& window = plausibleWindow());

} // namespace Sntp
