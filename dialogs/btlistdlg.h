#pragma once

#include "report/btdevice.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>

class QTableWidget;

struct BtListDlgWidgets
{
    QTableWidget* tableWidgetBtList = nullptr;
};

// Pop-up list of the devices of the last printer scan; returns the tapped row.
class BtListDlg : public QDialog
{
    Q_OBJECT
public:
    explicit BtListDlg(QWidget* parent = nullptr);
    ~BtListDlg() override;

    void Init(const QList<BtDevice>& devices);

    // Tapped row; -1 when none.
    int m_nSelectedIndex = -1;

public slots:
    bool eventFilter(QObject* obj, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_tableWidgetBtList_clicked(QModelIndex index);

private:
    bool m_bZOrderSeen = false;
    BtListDlgWidgets* m_pWidgets;
};
