/*
 * Declares a picker that hands its choice back as text, so the half-hour zone fits the same field
 * as the whole hours. Each button has its own slot, which passes a fixed offset to choose.
 */
#pragma once

#include <QDialog>

class Ui_ZoneDlg;

// Pop-up picker of the time zone: UTC-11 to UTC+12 and UTC+5.5.
class ZoneDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ZoneDlg(QWidget* parent = nullptr);
    ~ZoneDlg() override;

    // Chosen offset in hours as text ("5.5", "-3"); empty when nothing was chosen.
    QString m_strZone;

public slots:
    bool eventFilter(QObject* obj, QEvent* event) override;

private slots:
    // Qt links these slots to the form's buttons by name, so renaming a slot or a button breaks
    // the link without a compile error.
    void on_buttonZone0_clicked();
    void on_buttonZone1_clicked();
    void on_buttonZone2_clicked();
    void on_buttonZone3_clicked();
    void on_buttonZone4_clicked();
    void on_buttonZone5_clicked();
    void on_buttonZone6_clicked();
    void on_buttonZone7_clicked();
    void on_buttonZone8_clicked();
    void on_buttonZone9_clicked();
    void on_buttonZone10_clicked();
    void on_buttonZone11_clicked();
    void on_buttonZone12_clicked();
    void on_buttonZone13_clicked();
    void on_buttonZone14_clicked();
    void on_buttonZone15_clicked();
    void on_buttonZone16_clicked();
    void on_buttonZone17_clicked();
    void on_buttonZone18_clicked();
    void on_buttonZone19_clicked();
    void on_buttonZone20_clicked();
    void on_buttonZone21_clicked();
    void on_buttonZone22_clicked();
    void on_buttonZone23_clicked();
    void on_buttonZone24_clicked();

private:
    void choose(const char* zone);

    // Passed to DialogWindow::zOrderClose with each filtered event, so its state lasts between
    // events.
    bool m_bZOrderSeen = false;
    // Owned: created in the constructor and deleted in the destructor.
    Ui_ZoneDlg* ui;
};
