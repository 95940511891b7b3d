// The machine-ID page: QR code of the MAC address, model and version, and the
// printer settings (kind, ID, Bluetooth printer choice).
#include "mainwindow/maindialog.h"

#include "core/camcfg.h"
#include "core/common.h"
#include "core/gdata.h"
#include "dialogs/btlistdlg.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/printerpage.h"
#include "mainwindow/qrimage.h"
#include "ui_maindialog.h"

#include <QDebug>
#include <QPixmap>

using namespace MainPages;

// Shows the machine's identity and lets the operator choose the printer kind and device. Opening
// the page starts a printer scan whose devices arrive in onBtScanResult, which keeps them for the
// choice list and may reveal the select button. Changes go into the camera settings, are saved at
// once, and a chosen Bluetooth printer is also requested for binding.
void MainDialog::on_buttonMachineID_clicked()
{
    startPrinterScan(3000);
    pageMachineIDShow();
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuMachineID);
}

void MainDialog::pageMachineIDShow()
{
    const CamCfg* cfg = g_pData->m_pCamCfg;
    const QString& kind = cfg->m_strPrinterType;
    m_pUi->buttonPrintPrompt->setText(PrinterPage::kindCaption(kind));
    // The device list may come from an earlier scan, so the button can be visible before the new
    // scan reports.
    m_pUi->buttonPrinterSelect->setVisible(PrinterPage::choiceVisible(kind, !m_listBtDevices.isEmpty()));
    m_pUi->editPrinterID->setText(PrinterPage::shownId(kind, cfg->m_strBtPrinterID, cfg->m_strNetPrinterID));
    labelMachineIDShow();
    m_pUi->labelMachineIDSWVersion->setText(tr("Version: %1").arg(g_pData->m_strVersion));
}

void MainDialog::labelMachineIDShow()
{
    QLabel* label = m_pUi->labelMachineIDBarcode;
    // The image is rendered to the label's current size.
    const QByteArray mac = g_pData->m_pCommon->GetETNetMACAddress().toLatin1();
    label->setPixmap(QPixmap::fromImage(QrImage::render(mac, label->size())));
}

// Stores the new kind first, since caption, button and ID are all derived from it. Both printer
// IDs stay in the settings, so switching back shows the earlier one again.
void MainDialog::on_buttonPrintPrompt_clicked()
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    cfg->m_strPrinterType = PrinterPage::toggledKind(cfg->m_strPrinterType);
    m_pUi->buttonPrintPrompt->setText(PrinterPage::kindCaption(cfg->m_strPrinterType));
    m_pUi->buttonPrinterSelect->setVisible(
        PrinterPage::choiceVisible(cfg->m_strPrinterType, !m_listBtDevices.isEmpty()));
    m_pUi->editPrinterID->setText(
        PrinterPage::shownId(cfg->m_strPrinterType, cfg->m_strBtPrinterID, cfg->m_strNetPrinterID));
    saveSettings();
}

void MainDialog::onBtScanResult(QList<BtDevice> devices)
{
    for (const QString& line : PrinterPage::scanLines(devices))
        qDebug("%s", qUtf8Printable(line));
    // An empty scan keeps the devices found before, so the choice stays usable.
    if (devices.isEmpty())
        return;
    m_listBtDevices = devices;
    // With the other kind set, the devices are only remembered; the button can appear when the
    // kind is toggled.
    if (PrinterPage::isBluetooth(g_pData->m_pCamCfg->m_strPrinterType))
        m_pUi->buttonPrinterSelect->setVisible(true);
}

void MainDialog::on_buttonPrinterSelect_clicked()
{
    if (m_listBtDevices.isEmpty()) {
        qDebug("No bluetooth found");
        return;
    }
    // A scan that ends while the list is open replaces m_listBtDevices; the
    // tapped row belongs to the list the operator saw.
    const QList<BtDevice> shown = m_listBtDevices;
    BtListDlg list(nullptr);
    list.Init(shown);
    list.move(272, 270);
    list.exec();
    const int index = list.m_nSelectedIndex;
    qDebug("Selected index %d", index);
    // With three devices only 0 to 2 are accepted; -1 or 3 leaves the settings and the binding
    // unchanged.
    if (index < 0 || index >= shown.size())
        return;
    // The address serves as displayed ID, saved setting and binding target alike.
    const QString mac = shown.at(index).mac;
    m_pUi->editPrinterID->setText(mac);
    g_pData->m_pCamCfg->m_strBtPrinterID = mac;
    saveSettings();
    emit bindBtPrinterRequest(mac, 1);
}
