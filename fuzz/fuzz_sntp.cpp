// Replies of a network time server. The first four bytes are the transmit
// seconds of the request; the rest is split into datagrams at "\n--\n".
#include "network/sntp.h"
#include "fuzz/fuzzsupport.h"

#include <QList>
#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const quint32 sent = qFromBigEndian<quint32>(data);
    const QByteArray request = Sntp::request(sent);
    const QByteArray rest = Fuzz::bytes(data + 4, size - 4);

    QList<QByteArray> datagrams;
    int from = 0;
    for (;;) {
        // An input that ends in a separator gives a last, empty datagram, and an empty rest gives
        // one empty datagram.
        const int at = rest.indexOf("\n--\n", from);
        datagrams << rest.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + 4;
    }

    const Sntp::Window window = Sntp::plausibleWindow();
    // last and any are worked out one datagram at a time, as the expected answer for pickReply
    // over the whole list.
    qint64 last = 0;
    bool any = false;
    for (const QByteArray& d : qAsConst(datagrams)) {
        qint64 t = 0;
        if (!Sntp::parseReply(d, request, &t))
            continue;
        // A reply's originate time (bytes 24 to 31) must repeat the request's transmit time (bytes
        // 40 to 47), which ties it to this request.
        if (d.size() < 48 || d.mid(24, 8) != request.mid(40, 8))
            Fuzz::fail("reply accepted that does not answer the request");
        // NTP seconds map to 1968-01-20 .. 2104-02-26.
        if (t < -61505152LL || t >= 4233462144LL)
            Fuzz::fail("time out of the NTP range");
        if (!Sntp::inWindow(t, window))
            continue;
        last = t;
        any = true;
    }
    qint64 picked = 0;
    // picked is compared only when some reply was acceptable; otherwise a false return is all that
    // is asked.
    if (Sntp::pickReply(datagrams, request, &picked, window) != any || (any && picked != last))
        Fuzz::fail("picked reply is not the last acceptable one");
    if (any && (picked < window.from || picked > window.to))
        Fuzz::fail("picked time outside the window");
    return 0;
}
