// Texts printed by the Wi-Fi client: scan results, status, network list,
// signal poll and replies, and the names in them.
#include "network/wifitext.h"
#include "fuzz/fuzzsupport.h"

namespace {

// What is handed back to the Wi-Fi client as a name value cannot end the
// value early or start a new line.
void checkSsidValue(const QString& ssid)
{
    const QString v = WifiText::ssidValue(ssid);
    if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) || v.contains(QChar(0)))
        Fuzz::fail("name value breaks the line");
    if (v.startsWith(QLatin1Char('"'))) {
        if (v.size() < 2 || !v.endsWith(QLatin1Char('"')) || v.mid(1, v.size() - 2).contains(QLatin1Char('"')))
            Fuzz::fail("quoted name value ends early");
    } else if (QByteArray::fromHex(v.toLatin1()) != ssid.toUtf8()) {
        Fuzz::fail("hex name value does not give the name back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));

    for (const WifiText::ScanEntry& e : WifiText::parseScanResults(text)) {
        if (e.ssid.isEmpty())
            Fuzz::fail("scan entry without a name");
        if (WifiText::shownNameBytes(e.ssid) != e.raw)
            Fuzz::fail("shown name does not spell its bytes");
        checkSsidValue(e.ssid);
    }
    const WifiText::Status status = WifiText::parseStatus(text);
    checkSsidValue(status.ssid);
    for (const WifiText::SavedNetwork& n : WifiText::parseNetworkList(text))
        checkSsidValue(n.ssid);
    WifiText::findNetworkId(text, status.ssid);
    WifiText::parseRssi(text);
    WifiText::lastState(text);
    WifiText::isOk(text);
    WifiText::passphraseAcceptable(text);
    checkSsidValue(WifiText::decodeName(text));
    checkSsidValue(text);
    return 0;
}
