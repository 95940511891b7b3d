#pragma once

#include <QDialog>

class QLineEdit;
class Ui_NumKeypadDlg;

// On-screen digit pad for a masked field such as "____-__-__".
class NumKeypadDlg : public QDialog
{
    Q_OBJECT
public:
    explicit NumKeypadDlg(QWidget* parent = nullptr);
    ~NumKeypadDlg() override;

    QLineEdit* m_pLineEdit = nullptr;
    // Only the first m_nMaxLen characters of the field are edited.
    int m_nMaxLen = 0;

    // Puts the digit into the first "_" placeholder.
    void on_number_input(int digit);

public slots:
    bool eventFilter(QObject* obj, QEvent* event) override;

private slots:
    void on_button0_clicked();
    void on_button1_clicked();
    void on_button2_clicked();
    void on_button3_clicked();
    void on_button4_clicked();
    void on_button5_clicked();
    void on_button6_clicked();
    void on_button7_clicked();
    void on_button8_clicked();
    void on_button9_clicked();
    void on_buttonDel_clicked();
    void on_buttonEnter_clicked();

private:
    bool m_bZOrderSeen = false;
    Ui_NumKeypadDlg* ui;
};
