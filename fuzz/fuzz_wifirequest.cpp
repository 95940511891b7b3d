// Requests arriving on the Wi-Fi service's "ConnectServer" socket: each read
// is one request, of the sizes the input picks (up to one byte over the
// limit, as the service reads them).
#include "network/wifiservice/wifiobject.h"
#include "fuzz/fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    while (in.remaining_bytes() > 0) {
        const size_t piece = in.ConsumeIntegralInRange<size_t>(1, WifiObject::kMaxRequest + 1);
        const std::string bytes = in.ConsumeBytesAsString(piece);
        const QByteArray message(bytes.data(), int(bytes.size()));
        WifiObject::Request r;
        if (!WifiObject::readRequest(message, &r))
            continue;
        if (message.size() > WifiObject::kMaxRequest)
            Fuzz::fail("request over the limit accepted");
        if (r.op.contains('|') || r.ssid.contains('|') || r.argument.contains('|'))
            Fuzz::fail("a field holds the separator");
        if (!message.startsWith(r.op + '|' + r.ssid + '|' + r.argument))
            Fuzz::fail("fields are not the request's own bytes");
    }
    return 0;
}
