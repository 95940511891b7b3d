// Member lists of a downloaded package (tar) before it is unpacked.
//
// A mutated header almost never keeps a valid checksum, so the reader would
// refuse nearly every input at its first block. Inputs of even length get the
// checksum of each header block set right first (headers found the way a tar
// reader walks them); odd lengths are read exactly as given.
#include "update/firmwareupgrader.h"
#include "fuzz/fuzzsupport.h"

#include <cstdio>
#include <cstring>

namespace {

qint64 sizeField(const char* block)
{
    const auto* b = reinterpret_cast<const unsigned char*>(block + 124);
    if (b[0] & 0x80) {
        quint64 v = 0;
        for (int i = 4; i < 12; ++i)
            v = (v << 8) | b[i];
        return qint64(v & 0x7fffffffffffffffULL);
    }
    char text[13] = {};
    std::memcpy(text, b, 12);
    return qint64(std::strtoull(text, nullptr, 8) & 0x7fffffffffffffffULL);
}

void fixChecksums(QByteArray& archive)
{
    qint64 pos = 0;
    while (pos + 512 <= archive.size()) {
        char* block = archive.data() + pos;
        if (QByteArray::fromRawData(block, 512).count('\0') == 512)
            return;
        std::memset(block + 148, ' ', 8);
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += static_cast<unsigned char>(block[i]);
        char text[8];
        std::snprintf(text, sizeof(text), "%06o", sum & 0777777);
        std::memcpy(block + 148, text, 7);
        const char type = block[156];
        const bool data = type == '0' || type == '\0' || type == '7' || type == 'L' || type == 'K' || type == 'x'
            || type == 'g';
        const qint64 size = data ? sizeField(block) : 0;
        if (size > archive.size())
            return;
        pos += 512 + (size + 511) / 512 * 512;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    QByteArray archive = Fuzz::bytes(data, size);
    if (size % 2 == 0)
        fixChecksums(archive);
    const QString file = QStringLiteral("/tmp/package.tar");
    Fuzz::writeFile(file, archive);
    QString reason;
    if (!FirmwareUpgrader::inspectArchive(Fuzz::path(file), &reason) && reason.isEmpty())
        Fuzz::fail("archive refused without a reason");
    return 0;
}
