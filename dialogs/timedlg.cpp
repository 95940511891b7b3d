/*
 * Turns a tap on a duration button into a label and a number of minutes, then closes; choose sets
 * both together, so they stay a matching pair such as "1 Hour" and 60.
 */
#include "dialogs/timedlg.h"

#include "dialogs/dialogwindow.h"
#include "ui_timedlg.h"

TimeDlg::TimeDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TimeDlg)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Popup);
}

TimeDlg::~TimeDlg()
{
    delete ui;
}

bool TimeDlg::eventFilter(QObject* obj, QEvent* event)
{
    DialogWindow::zOrderClose(this, obj, event, m_bZOrderSeen);
    // False lets the filtered event go on to its receiver.
    return false;
}

void TimeDlg::choose(const char* label, int minutes)
{
    m_strSelected = QString::fromLatin1(label);
    m_nMinutes = minutes;
    close();
}

void TimeDlg::on_button1M_clicked() { choose("1 Minute", 1); }
void TimeDlg::on_button5M_clicked() { choose("5 Minutes", 5); }
void TimeDlg::on_button10M_clicked() { choose("10 Minutes", 10); }
void TimeDlg::on_button30M_clicked() { choose("30 Minutes", 30); }
void TimeDlg::on_button1H_clicked() { choose("1 Hour", 60); }
void TimeDlg::on_buttonNever_clicked() { choose("Never", -1); }
