/*
 * Turns a tap on a zone button into an offset text, stored in m_strZone before the dialog closes.
 * The number in a button's name is an index and not always the offset: 0 to 12 match it, 13 to 23
 * give -1 to -11, and 24 gives 5.5.
 */
#include "dialogs/zonedlg.h"

#include "dialogs/dialogwindow.h"
#include "ui_zonedlg.h"

ZoneDlg::ZoneDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_ZoneDlg)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Popup);
}

ZoneDlg::~ZoneDlg()
{
    delete ui;
}

bool ZoneDlg::eventFilter(QObject* obj, QEvent* event)
{
    DialogWindow::zOrderClose(this, obj, event, m_bZOrderSeen);
    // False lets the filtered event go on to its receiver.
    return false;
}

// Positive offsets carry no plus sign and the half-hour zone uses a decimal point, so code that
// turns the text into a number must accept a fraction.
void ZoneDlg::choose(const char* zone)
{
    m_strZone = QString::fromLatin1(zone);
    close();
}

void ZoneDlg::on_buttonZone0_clicked() { choose("0"); }
void ZoneDlg::on_buttonZone1_clicked() { choose("1"); }
void ZoneDlg::on_buttonZone2_clicked() { choose("2"); }
void ZoneDlg::on_buttonZone3_clicked() { choose("3"); }
void ZoneDlg::on_buttonZone4_clicked() { choose("4"); }
void ZoneDlg::on_buttonZone5_clicked() { choose("5"); }
void ZoneDlg::on_buttonZone6_clicked() { choose("6"); }
void ZoneDlg::on_buttonZone7_clicked() { choose("7"); }
void ZoneDlg::on_buttonZone8_clicked() { choose("8"); }
void ZoneDlg::on_buttonZone9_clicked() { choose("9"); }
void ZoneDlg::on_buttonZone10_clicked() { choose("10"); }
void ZoneDlg::on_buttonZone11_clicked() { choose("11"); }
void ZoneDlg::on_buttonZone12_clicked() { choose("12"); }
// From here to button 23 the offset is 12 minus the index: 13 gives -1 and 23 gives -11.
void ZoneDlg::on_buttonZone13_clicked() { choose("-1"); }
void ZoneDlg::on_buttonZone14_clicked() { choose("-2"); }
void ZoneDlg::on_buttonZone15_clicked() { choose("-3"); }
void ZoneDlg::on_buttonZone16_clicked() { choose("-4"); }
void ZoneDlg::on_buttonZone17_clicked() { choose("-5"); }
void ZoneDlg::on_buttonZone18_clicked() { choose("-6"); }
void ZoneDlg::on_buttonZone19_clicked() { choose("-7"); }
void ZoneDlg::on_buttonZone20_clicked() { choose("-8"); }
void ZoneDlg::on_buttonZone21_clicked() { choose("-9"); }
void ZoneDlg::on_buttonZone22_clicked() { choose("-10"); }
void ZoneDlg::on_buttonZone23_clicked() { choose("-11"); }
void ZoneDlg::on_buttonZone24_clicked() { choose("5.5"); }
