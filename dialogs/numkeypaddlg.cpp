/*
 * Edits a masked text field in place, with underscores as free positions: digits fill them from
 * the left and Del restores them from the right. The field and its editable length must be set
 * first; without a field the keys do nothing, and with a length of 0 the text stays as it is.
 */
#include "dialogs/numkeypaddlg.h"

#include "dialogs/dialogwindow.h"
#include "ui_numkeypaddlg.h"

#include <QLineEdit>

NumKeypadDlg::NumKeypadDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_NumKeypadDlg)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Popup);
}

NumKeypadDlg::~NumKeypadDlg()
{
    delete ui;
}

bool NumKeypadDlg::eventFilter(QObject* obj, QEvent* event)
{
    DialogWindow::zOrderClose(this, obj, event, m_bZOrderSeen);
    return false;
}

void NumKeypadDlg::on_number_input(int digit)
{
    if (!m_pLineEdit)
        return;
    QString text = m_pLineEdit->text();
    // Keeps the index inside both the limit and the text. With "20__-__-__" and a limit of 10,
    // digit 2 gives "202_-__-__"; a mask without a free position is left unchanged.
    const int end = qMin(m_nMaxLen, text.size());
    for (int i = 0; i < end; ++i) {
        if (text.at(i) == QLatin1Char('_')) {
            text[i] = QLatin1Char(char('0' + digit));
            break;
        }
    }
    m_pLineEdit->setText(text);
}

void NumKeypadDlg::on_buttonDel_clicked()
{
    if (!m_pLineEdit)
        return;
    QString text = m_pLineEdit->text();
    // Looks backwards for the last character that is neither a dash nor an underscore, so
    // separators survive: "2024-0_-__" becomes "2024-__-__".
    for (int i = m_nMaxLen - 1; i >= 0; --i) {
        if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('_')))
            continue;
        if (i >= text.size())
            text = text.leftJustified(i + 1, QLatin1Char(' '));
        text[i] = QLatin1Char('_');
        break;
    }
    m_pLineEdit->setText(text);
}

void NumKeypadDlg::on_buttonEnter_clicked()
{
    close();
}

void NumKeypadDlg::on_button0_clicked() { on_number_input(0); }
void NumKeypadDlg::on_button1_clicked() { on_number_input(1); }
void NumKeypadDlg::on_button2_clicked() { on_number_input(2); }
void NumKeypadDlg::on_button3_clicked() { on_number_input(3); }
void NumKeypadDlg::on_button4_clicked() { on_number_input(4); }
void NumKeypadDlg::on_button5_clicked() { on_number_input(5); }
void NumKeypadDlg::on_button6_clicked() { on_number_input(6); }
void NumKeypadDlg::on_button7_clicked() { on_number_input(7); }
void NumKeypadDlg::on_button8_clicked() { on_number_input(8); }
void NumKeypadDlg::on_button9_clicked() { on_number_input(9); }
