// Requests arriving on the Wi-Fi service's "ConnectServer" socket, read in
// pieces of the sizes the input picks.
#include "network/wifiservice/wifiobject.h"
#include "fuzz/fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QByteArray buffer;
    while (in.remaining_bytes() > 0) {
        const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 8192);
        const std::string bytes = in.ConsumeBytesAsString(piece);
        buffer.append(bytes.data(), int(bytes.size()));
        for (const QString& line : WifiObject::takeRequestLines(buffer)) {
            if (line.contains(QLatin1Char('\n')))
                Fuzz::fail("request line holds a line feed");
            WifiObject::Request r;
            if (WifiObject::parseRequest(line, &r)
                && (r.op.contains(QLatin1Char('|')) || r.ssid.contains(QLatin1Char('|'))))
                Fuzz::fail("request field holds a separator");
        }
        if (buffer.contains('\n'))
            Fuzz::fail("a complete line was left in the buffer");
    }
    return 0;
}
