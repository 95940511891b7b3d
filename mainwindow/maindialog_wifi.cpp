// The Wi-Fi page: the table of networks in range, its refresh and the row taps.
#include "mainwindow/maindialog.h"

#include "core/devicesettings.h"
#include "core/gdata.h"
#include "dialogs/versiondlg.h"
#include "dialogs/wifipwddlg.h"
#include "mainwindow/formstyle.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/statusrow.h"
#include "mainwindow/wifirows.h"
#include "ui_maindialog.h"

#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QStandardItemModel>

using namespace MainPages;

namespace {

// Fills the Wi-Fi table from the network list in g_pData and turns a row tap into a connect,
// delete or join. Each row has four visible columns and four of zero width; the hidden flags let
// the tap handler decide from the model alone. New data is asked for by setting m_bWifiRefresh on
// entry, on a timer and after a successful change, and device_thread_slot redraws the table if the
// page is in front. tableViewWIFIInit has to run first, since it creates the model the others use.
const int kColumnWidths[WifiRows::ColumnCount] = {125, 425, 100, 100, 0, 0, 0, 0};

void setColumnWidths(QTableView* table)
{
    for (int c = 0; c < WifiRows::ColumnCount; ++c)
        table->setColumnWidth(c, kColumnWidths[c]);
}

void setHeaders(QStandardItemModel* model)
{
    model->setHorizontalHeaderLabels({QStringLiteral("status"), QStringLiteral("ssid"), QStringLiteral("mode"),
                                      QStringLiteral("signal"), QStringLiteral("information"),
                                      QStringLiteral("statusnumber"), QStringLiteral("modenumber"),
                                      QStringLiteral("informationnumber")});
}

// The icon item has no text. When nothing is to be shown an empty item still fills the cell, so
// the later items of the row stay in their columns.
QStandardItem* iconItem(bool show, const QString& icon)
{
    return show ? new QStandardItem(QIcon(icon), QString()) : new QStandardItem(QString());
}

// The flag is kept as text because the tap handler reads it back as a string and passes it to
// tapBranch in that form.
QStandardItem* flagItem(bool on)
{
    return new QStandardItem(on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

void MainDialog::tableViewWIFIInit()
{
    // Owned by the window, like the history models.
    m_pModelWifi = new QStandardItemModel(0, WifiRows::ColumnCount, this);
    setHeaders(m_pModelWifi);
    QTableView* table = m_pUi->tableViewWireless;
    table->setModel(m_pModelWifi);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(50);
    table->setShowGrid(false);
    setColumnWidths(table);
    FormLooks::setSheet(table, QStringLiteral(
        "QScrollBar:vertical { background: #1E1E1E; }"
        "QScrollBar::handle:vertical { background: #313035; border-radius: 3px; min-height: 80px; }"
        "QTableView::item { border: 0px; }"
        "#tableViewWireless { background-color: black; selection-background-color: rgb(30, 30, 30);"
        " color: rgb(243, 243, 243); }"));
}

void MainDialog::tableViewWIFIShow()
{
    // clear() removes the columns along with the rows, so the count is set again here and the
    // widths, which are lost with the columns, at the end.
    m_pModelWifi->clear();
    m_pModelWifi->setColumnCount(WifiRows::ColumnCount);
    const QList<WifiRows::Row> rows = WifiRows::rows(g_pData->wifiLists());
    for (const WifiRows::Row& r : rows) {
        QList<QStandardItem*> items;
        // appendRow assigns columns by position in the list, so this order has to match the
        // WifiRows column constants that the tap handler reads with.
        items << iconItem(r.connected, QStringLiteral(":/pic/wifi_select.jpg")) << new QStandardItem(r.ssid)
              << iconItem(r.secured, QStringLiteral(":/pic/wifi_lock.jpg")) << iconItem(true, r.signalIcon)
              << new QStandardItem(QString()) << flagItem(r.connected) << flagItem(r.secured) << flagItem(r.saved);
        m_pModelWifi->appendRow(items);
    }
    setColumnWidths(m_pUi->tableViewWireless);
}

// The argument is ignored: a call while the page is in front rebuilds the whole table from
// g_pData.
void MainDialog::device_thread_slot(QString)
{
    if (m_pUi->stackedWidgetBase->currentIndex() == BaseWifi)
        tableViewWIFIShow();
}

void MainDialog::timerPageWifi()
{
    // Tested before the counter, so ticks on other pages leave m_nWifiPageTicks alone.
    if (m_pUi->stackedWidgetBase->currentIndex() != BaseWifi)
        return;
    if (StatusRow::tickDue(m_nWifiPageTicks, 25))
        g_pData->m_bWifiRefresh = true;
}

void MainDialog::on_buttonWIFI_clicked()
{
    m_pUi->stackedWidgetBase->setCurrentIndex(BaseWifi);
    // Raised on entry, so that a new list does not have to wait for the page timer.
    g_pData->m_bWifiRefresh = true;
}

void MainDialog::on_tableViewWireless_clicked(const QModelIndex& index)
{
    const int r = index.row();
    const QString secured = m_pModelWifi->index(r, WifiRows::ColumnModeNumber).data().toString();
    const QString saved = m_pModelWifi->index(r, WifiRows::ColumnInformationNumber).data().toString();
    const QString ssid = m_pModelWifi->index(r, WifiRows::ColumnSsid).data().toString();
    qDebug("ontableViewWirelessClicked %d %s %s %s", r, qUtf8Printable(ssid), qUtf8Printable(secured),
           qUtf8Printable(saved));

    switch (WifiRows::tapBranch(secured, saved)) {
    case WifiRows::Tap::SavedNetwork: {
        const int answer = runMessageBox(tr("Connect to Network"), ssid, tr("Cancel"), tr("Delete"), tr("Connect"));
        if (answer == MessageBoxRight) {
            if (g_pData->switchWIFI(ssid))
                g_pData->m_bWifiRefresh = true;
            else
                showNotice(tr("Connect Failed!"));
        } else if (answer == MessageBoxMiddle) {
            if (g_pData->deleteWIFI(ssid))
                g_pData->m_bWifiRefresh = true;
            else
                showNotice(tr("Delete Failed!"));
        }
        break;
    }
    case WifiRows::Tap::SecuredNetwork:
        joinSecuredNetwork(ssid);
        break;
    case WifiRows::Tap::OpenNetwork:
        if (runMessageBox(tr("Connect to the unsafe network?"), ssid, tr("Cancel"), QString(), tr("Connect"))
            == MessageBoxRight) {
            if (g_pData->addWIFI(ssid, QString()))
                g_pData->m_bWifiRefresh = true;
            else
                showNotice(tr("Connect Failed!"));
        }
        break;
    }
}

void MainDialog::joinSecuredNetwork(const QString& ssid)
{
    WifiPwdDlg passwordDialog(nullptr);
    passwordDialog.exec();
    if (!passwordDialog.m_bConnect)
        return;
    const QString password = passwordDialog.m_strPassword;
    switch (WifiRows::passwordBranch(password, DeviceSettings::serviceAccessCodeHash())) {
    case WifiRows::Password::ServiceAccess:
        if (g_pData->versionListGet() > 0) {
            versiondlg switchDialog(nullptr);
            switchDialog.exec();
        } else {
            showNotice(tr("Version List File Download Failed!"));
        }
        break;
    case WifiRows::Password::Empty:
        showNotice(tr("Wrong Password!"));
        break;
    case WifiRows::Password::Join:
        if (g_pData->addWIFI(ssid, password))
            g_pData->m_bWifiRefresh = true;
        else
            showNotice(tr("Wrong Password!"));
        break;
    }
}
