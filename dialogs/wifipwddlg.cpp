/*
 * Collects a passphrase through the on-screen keyboard and leaves it in public fields together
 * with the Connect or Cancel choice; Cancel does not touch m_strPassword.
 */
#include "dialogs/wifipwddlg.h"

#include "dialogs/dialogwindow.h"
#include "dialogs/keypaddlg.h"
#include "ui_wifipwddlg.h"

WifiPwdDlg::WifiPwdDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_WifiPwdDlg)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Plain);
}

WifiPwdDlg::~WifiPwdDlg()
{
    delete ui;
}

bool WifiPwdDlg::eventFilter(QObject* obj, QEvent* event)
{
    return KeypadDlg::openForPress(obj, event, ui->editPassword);
}

void WifiPwdDlg::on_buttonConnect_clicked()
{
    m_bConnect = true;
    m_strPassword = ui->editPassword->text();
    close();
}

void WifiPwdDlg::on_buttonCancel_clicked()
{
    m_bConnect = false;
    close();
}

void WifiPwdDlg::on_buttonHide_clicked()
{
    // Flag, echo mode and icon change together. The form has to start in Password mode to match
    // the flag's initial false, or the first tap would not change how the text is shown. The echo
    // mode affects only the display; text() still returns what was typed.
    m_bShowPassword = !m_bShowPassword;
    ui->editPassword->setEchoMode(m_bShowPassword ? QLineEdit::Normal : QLineEdit::Password);
    ui->buttonHide->setIcon(QIcon(m_bShowPassword ? QStringLiteral(":/pic/pwdshow.jpg")
                                                  : QStringLiteral(":/pic/pwdhide.jpg")));
}
