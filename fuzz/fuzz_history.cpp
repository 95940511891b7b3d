// The history file: the reader and the readers of its records.
#include "core/gdata.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    static GData* const hub = new GData;
    Fuzz::writeFile(QStringLiteral("/root/CAMCFG/result.txt"), Fuzz::bytes(data, size));

    hub->readTestResult();
    // No recipient is set up: the report is built from the last record and
    // refused before anything is sent.
    hub->m_pCamCfg = nullptr;
    hub->smtpSendVideoReport(QString());
    return 0;
}
