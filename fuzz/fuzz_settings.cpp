// The settings line as read from CAMCFG/config.txt, and the typed values the
// hub takes from it.
#include "core/camcfg.h"
#include "core/devicepath.h"
#include "core/gdata.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    Fuzz::writeFile(QStringLiteral("/root/CAMCFG/config.txt"), Fuzz::bytes(data, size));

    CamCfg cfg;
    cfg.m_strAppDir = DevicePath::appDir();
    cfg.m_strCurrentCFG = cfg.readCFG4File();
    cfg.parseCurrentCFG();

    // The line written back holds every entry, each readable again as it was
    // (less what would break the line).
    CamCfg again;
    again.m_strCurrentCFG = cfg.dogenCurrentCFG();
    if (again.m_strCurrentCFG.count(QLatin1Char('|')) != CamCfg::EntryCount - 1)
        Fuzz::fail("written line does not hold every entry");
    if (!again.parseCurrentCFG().isEmpty())
        Fuzz::fail("written line reads as incomplete");
    for (int p = 0; p < CamCfg::EntryCount; ++p) {
        if (*again.entry(p) != CamCfg::sanitized(*cfg.entry(p)))
            Fuzz::fail("entry changed on the way through the file");
    }

    static GData* const hub = new GData;
    hub->m_pCamCfg = &cfg;
    hub->InitConfigParameter();
    GData::localTimeFor(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), hub->m_strTimeZone);
    hub->m_pCamCfg = nullptr;
    return 0;
}
