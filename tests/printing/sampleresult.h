#pragma once

#include "core/camcfg.h"
#include "core/common.h"
#include "core/gdata.h"
#include "tests/support/screeningresult.h"
#include "tests/support/testroot.h"

#include <QDateTime>

// A screening result with a Chinese name, and a fixed print time.
inline const QDateTime kPrintTime(QDate(2026, 12, 18), QTime(17, 5, 42));

inline void fillSampleResult(GData& d)
{
    fillScreeningResult(d, {QString::fromUtf8("\xe5\xbc\xa0\xe4\xb8\x89 Lee"), true, QDate(2019, 3, 7),
                            QStringLiteral("-1.25"), QStringLiteral("-0.50"), QStringLiteral("90"),
                            QStringLiteral("+0.75"), QStringLiteral("-1.00"), QStringLiteral("180"),
                            QStringLiteral("58"), QStringLiteral("Refer")});
    d.m_dtTestTime = QDateTime(QDate(2026, 12, 18), QTime(9, 5));
}

// A device root and a hub with settings and HTTP helpers, as g_pData. The
// settings object is lent to the hub, which frees the HTTP helpers.
struct PrintHub
{
    TestRoot root;
    CamCfg cfg;
    GData data;

    PrintHub()
    {
        data.m_pCamCfg = &cfg;
        data.m_pCommon = new common(&data);
        g_pData = &data;
    }
    ~PrintHub()
    {
        data.m_pCamCfg = nullptr;
        g_pData = nullptr;
    }
};
