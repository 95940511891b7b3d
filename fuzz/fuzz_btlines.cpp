// Output of bluetoothctl, read in pieces of the sizes the input picks: scan
// lines and the dialogue of a pairing.
#include "report/btctltext.h"
#include "fuzz/fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Checks one raw line stage by stage: its length, the plain text without control characters, and
// the scan record, whose address must be valid and in upper case unless the kind is None. The
// plain line then goes to the judge, which is shared by the lines of one input.
void readLine(const QByteArray& raw, BtctlText::PairingJudge* judge)
{
    if (raw.size() > BtctlText::kMaxLineBytes)
        Fuzz::fail("line longer than the bound");
    const QString plain = BtctlText::plainLine(raw);
    for (const QChar c : plain) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            Fuzz::fail("control character left in a plain line");
    }
    const BtctlText::ScanRecord r = BtctlText::parseScanLine(plain);
    if (r.kind != BtctlText::ScanRecord::None
        && (!BtctlText::isValidMac(r.mac) || r.mac != r.mac.toUpper()))
        Fuzz::fail("record without a valid address");
    judge->feed(plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    FuzzedDataProvider in(data, size);
    BtctlText::LineSplitter lines;
    BtctlText::PairingJudge judge(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    while (in.remaining_bytes() > 0) {
        // Pieces of 1 to 8192 bytes can split a line between two appends; the last piece is
        // shorter when the input runs out.
        const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 8192);
        const std::string bytes = in.ConsumeBytesAsString(piece);
        lines.append(QByteArray(bytes.data(), int(bytes.size())));
        QByteArray line;
        while (lines.takeLine(&line))
            readLine(line, &judge);
    }
    // Text left without a line end passes the same checks.
    readLine(lines.takeRest(), &judge);
    judge.paired();
    return 0;
}
