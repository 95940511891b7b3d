#pragma once

#include "core/gdata.h"
#include "screening/historyfile.h"

// The fields a finished screening leaves in the hub, as test fixtures set
// them: those of its history line.
using ScreeningResult = HistoryEntry;

inline void fillScreeningResult(GData& d, const ScreeningResult& r)
{
    d.m_strName = r.name;
    d.m_bMale = r.male;
    d.m_dateBirthday = r.birthday;
    d.m_strOdSph = r.odSph;
    d.m_strOdCyl = r.odCyl;
    d.m_strOdAxis = r.odAxis;
    d.m_strOsSph = r.osSph;
    d.m_strOsCyl = r.osCyl;
    d.m_strOsAxis = r.osAxis;
    d.m_strPd = r.pd;
    d.m_strScreeningResult = r.result;
}
