// Requests arriving on the Wi-Fi service's "ConnectServer" socket, read in
// pieces of the sizes the input picks (at most a line's worth at a time, as
// the service reads them).
#include "network/wifiservice/wifiobject.h"
#include "fuzz/fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QByteArray buffer;
    while (in.remaining_bytes() > 0) {
        const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 4098);
        const std::string bytes = in.ConsumeBytesAsString(piece);
        buffer.append(bytes.data(), int(bytes.size()));
        QList<QByteArray> lines;
        const bool fits = WifiObject::takeRequestLines(buffer, &lines);
        for (const QByteArray& line : qAsConst(lines)) {
            if (line.contains('\n'))
                Fuzz::fail("request line holds a line feed");
        }
        if (!fits) {
            // The service ends this connection; the next one starts empty.
            buffer.clear();
            continue;
        }
        if (buffer.contains('\n'))
            Fuzz::fail("a complete line was left in the buffer");
    }
    return 0;
}
