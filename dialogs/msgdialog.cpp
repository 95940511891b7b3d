/*
 * Shows one of several label and button arrangements that all exist in the form: Init fills the
 * widgets of the arrangement it picks and hides the others. A click goes through finish, which
 * stores the result before closing, so m_nResult keeps its earlier value, at first -1, when the
 * dialog is closed some other way.
 */
#include "dialogs/msgdialog.h"

#include "dialogs/dialogwindow.h"
#include "ui_msgdialog.h"

MsgDialog::MsgDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_MsgDialog)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Plain, DialogWindow::NoFilter);
}

MsgDialog::~MsgDialog()
{
    delete ui;
}

void MsgDialog::Init(QString title, QString message, QString left, QString middle, QString right)
{
    // The labels are plain text: messages often come from services or programs.
    const bool titleOnly = message.isEmpty();
    if (titleOnly) {
        ui->labelTitleMsg->setText(title);
    } else {
        ui->labelTitle->setText(title);
        ui->labelMsg->setText(message);
    }
    ui->labelTitleMsg->setVisible(titleOnly);
    ui->labelTitle->setVisible(!titleOnly);
    ui->labelMsg->setVisible(!titleOnly);

    // An empty left text decides first: ("", "OK", "") shows only buttonMiddle1 and ignores right,
    // ("Yes", "", "No") shows buttonLeft1 and buttonRight1, and three texts show the row of three.
    const bool one = left.isEmpty();
    const bool three = !one && !middle.isEmpty();
    const bool two = !one && !three;
    if (one) {
        ui->buttonMiddle1->setText(middle);
    } else if (three) {
        ui->buttonLeft->setText(left);
        ui->buttonMiddle->setText(middle);
        ui->buttonRight->setText(right);
    } else {
        ui->buttonLeft1->setText(left);
        ui->buttonRight1->setText(right);
    }
    ui->buttonMiddle1->setVisible(one);
    ui->buttonLeft->setVisible(three);
    ui->buttonMiddle->setVisible(three);
    ui->buttonRight->setVisible(three);
    ui->buttonLeft1->setVisible(two);
    ui->buttonRight1->setVisible(two);
}

void MsgDialog::finish(int result)
{
    m_nResult = result;
    close();
}

// The buttons of the two-button and three-button rows share result values, so the result does not
// tell which row was shown.
void MsgDialog::on_buttonLeft_clicked() { finish(ResultLeft); }
void MsgDialog::on_buttonLeft1_clicked() { finish(ResultLeft); }
void MsgDialog::on_buttonMiddle_clicked() { finish(ResultMiddle); }
void MsgDialog::on_buttonMiddle1_clicked() { finish(ResultMiddle); }
void MsgDialog::on_buttonRight_clicked() { finish(ResultRight); }
void MsgDialog::on_buttonRight1_clicked() { finish(ResultRight); }
