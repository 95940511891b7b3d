// The hub's network time: one SNTP exchange per attempt until the clock is set.
#include "core/gdata.h"

#include "core/devicesettings.h"
#include "core/timing.h"
#include "network/networktime.h"

#include <QDebug>

bool GData::updateTimeFromeWeb()
{
    qDebug("updateTimeFromeWeb");
    return NetworkTime::update(DeviceSettings::timeHost(), DeviceSettings::timePort(), Timing::timeServerMs);
}

void GData::timerInternetTime()
{
    if (m_bTimeSynced)
        return;
    if (updateTimeFromeWeb())
        m_bTimeSynced = true;
}
