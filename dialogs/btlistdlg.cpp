/*
 * Shows a list of devices as a three-column table in a frameless pop-up and records which row was
 * tapped. The constructor builds the table without a form file, Init fills it, and a tap stores
 * the row in m_nSelectedIndex and closes the dialog, after which the caller can read it. The
 * filter that the window set-up installs sees the application's events but acts only on stacking
 * changes of this dialog.
 */
#include "dialogs/btlistdlg.h"

#include "dialogs/dialogwindow.h"

#include <QDebug>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <QTableWidget>

#include <climits>

BtListDlg::BtListDlg(QWidget* parent)
    : QDialog(parent)
    , m_pWidgets(new BtListDlgWidgets)
{
    setObjectName(QStringLiteral("BtListDlg"));
    resize(480, 300);
    setWindowTitle(tr("Dialog"));
    setStyleSheet(QStringLiteral("color: rgb(136, 138, 133);\n"
                                 "background-color: rgb(36,36,36);\n"
                                 "font: 24pt;\n"
                                 "border-top-left-radius:8px;\n"
                                 "border-top-right-radius:8px;\n"
                                 "border-bottom-left-radius:8px;\n"
                                 "border-bottom-right-radius:8px;"));

    QTableWidget* table = new QTableWidget(this);
    m_pWidgets->tableWidgetBtList = table;
    table->setObjectName(QStringLiteral("tableWidgetBtList"));
    table->setGeometry(0, 0, 480, 300);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({tr("Name"), tr("MAC"), tr("RSSI")});
    table->horizontalHeader()->setVisible(true);
    table->verticalHeader()->setVisible(false);
    table->viewport()->setProperty("cursor", QVariant::fromValue(QCursor(Qt::BlankCursor)));
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { background: transparent; border: none; }\n"
        "QTableWidget::item { color: rgb(220,220,220); }\n"
        "QTableView { gridline-color: rgb(80,80,80); }\n"
        "QHeaderView::section { background: transparent; color: rgb(180,180,180); border: none; }\n"
        "QTableCornerButton::section { background: transparent; border: none; }"));

    DialogWindow::setup(this, DialogWindow::Popup);
    // Connects the table's clicked signal to on_tableWidgetBtList_clicked through the object name,
    // so the table must exist and be named before this call.
    QMetaObject::connectSlotsByName(this);
}

BtListDlg::~BtListDlg()
{
    // Frees only the holder struct; the table is a child of the dialog and is deleted with it.
    delete m_pWidgets;
}

void BtListDlg::paintEvent(QPaintEvent*)
{
    // The dark rounded panel of the style sheet: a translucent window draws
    // no background of its own, and the list above the panel is transparent.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

bool BtListDlg::eventFilter(QObject* obj, QEvent* event)
{
    DialogWindow::zOrderClose(this, obj, event, m_bZOrderSeen);
    return false;
}

// Rows keep the order of the list, so a tapped row is also the index into devices. The table owns
// its items and deletes those that setItem replaces, so a second call is possible;
// m_nSelectedIndex is not reset by it.
void BtListDlg::Init(const QList<BtDevice>& devices)
{
    QTableWidget* table = m_pWidgets->tableWidgetBtList;
    table->viewport()->setAutoFillBackground(false);
    table->setRowCount(devices.size());
    for (int i = 0; i < devices.size(); ++i) {
        const BtDevice& device = devices.at(i);
        table->setItem(i, 0, new QTableWidgetItem(device.name));
        table->setItem(i, 1, new QTableWidgetItem(device.mac));
        // INT_MIN marks a missing signal strength and shows as "--"; a value of -60 shows as
        // "-60".
        table->setItem(i, 2, new QTableWidgetItem(device.rssi == INT_MIN ? QStringLiteral("--")
                                                                         : QString::number(device.rssi)));
    }
    // No row looks chosen before the first tap.
    table->setCurrentItem(nullptr);
    table->clearSelection();
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
}

void BtListDlg::on_tableWidgetBtList_clicked(QModelIndex index)
{
    QTableWidget* table = m_pWidgets->tableWidgetBtList;
    if (table->item(index.row(), index.column()))
        qDebug("clicked row: %d, col: %d", index.row(), index.column());
    // Stored before close(), so the index is in place when the dialog ends. A cell without an item
    // is merely left out of the log; its row still counts.
    m_nSelectedIndex = index.row();
    table->selectRow(index.row());
    close();
}
