// The status row of the main page: Wi-Fi signal, local time, battery.
#include "mainwindow/maindialog.h"

#include "core/gdata.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/statusrow.h"
#include "ui_maindialog.h"

#include <QPixmap>

using namespace MainPages;

// Refreshes the signal, time and battery widgets from the shared g_pData on a divided timer tick,
// and only while the main page is in front. The page test comes first, so ticks on other pages do
// not reach the counter in m_nMainPageTicks. The battery step goes back into g_pData and the
// warning flag into the window, because batteryStep takes both as its previous state on the next
// due tick.
void MainDialog::timerPageMain()
{
    if (m_pUi->stackedWidgetBase->currentIndex() != BaseMain)
        return;
    if (!StatusRow::tickDue(m_nMainPageTicks, 5))
        return;
    labelWirelessShow();
    labelTimeShow();
    labelBatteryShow();
}

void MainDialog::labelWirelessShow()
{
    const QString picture = StatusRow::signalPicture(g_pData->m_nRSSI);
    m_pUi->labelMainSignal->setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(picture));
}

void MainDialog::labelTimeShow()
{
    // Until the clock is synced, both time labels keep the text they had.
    if (!g_pData->m_bTimeSynced)
        return;
    const QString now = g_pData->getLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    m_pUi->labelTime->setText(now);
    m_pUi->labelTimeZoneTimeValue->setText(now);
}

void MainDialog::labelBatteryShow()
{
    const int percent = g_pData->getBatteryPercent();
    const bool charging = g_pData->getUSBPresentState() == 1;
    const StatusRow::Battery b = StatusRow::batteryStep(percent, charging, g_pData->m_nBatteryStep, m_bLowBatteryWarn);
    g_pData->m_nBatteryStep = b.step;
    m_bLowBatteryWarn = b.armed;
    // The box opens once this tick has returned, so the tick keeps running under it.
    if (b.warn)
        postLowBatteryWarning();
    m_pUi->labelBattery->setPixmap(QPixmap(StatusRow::batteryPicture(b.step)));
}
