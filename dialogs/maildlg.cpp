/*
 * Collects an address through the on-screen keyboard and leaves it in public fields together with
 * the Send or Cancel choice; Cancel closes the dialog without touching m_strEmail.
 */
#include "dialogs/maildlg.h"

#include "dialogs/dialogwindow.h"
#include "dialogs/keypaddlg.h"
#include "ui_maildlg.h"

MailDlg::MailDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_MailDlg)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Plain);
}

MailDlg::~MailDlg()
{
    delete ui;
}

bool MailDlg::eventFilter(QObject* obj, QEvent* event)
{
    return KeypadDlg::openForPress(obj, event, ui->editEmail);
}

void MailDlg::on_buttonSend_clicked()
{
    m_bSend = true;
    m_strEmail = ui->editEmail->text();
    close();
}

void MailDlg::on_buttonCancel_clicked()
{
    m_bSend = false;
    close();
}
