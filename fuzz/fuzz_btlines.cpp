// Output of bluetoothctl: scan lines and the text of a pairing.
#include "report/btprintermanager.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    const QByteArray text = Fuzz::bytes(data, size);

    QMap<QString, BtDevice> devices;
    for (const QByteArray& line : text.split('\n'))
        BtPrinterManager::readScanLine(line, &devices);
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it.key() != it.value().mac || it.key().size() != 17)
            Fuzz::fail("device kept under another address");
    }
    BtPrinterManager::pairingSucceeded(text);
    return 0;
}
