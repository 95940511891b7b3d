#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Ui_KeypadDlg;

// On-screen text keyboard that edits its target while it is on screen.
class KeypadDlg : public QDialog
{
    Q_OBJECT
public:
    explicit KeypadDlg(QWidget* parent = nullptr);
    ~KeypadDlg() override;

    QLineEdit* m_pLineEdit = nullptr;
    // When set, the keys edit this object's "text" property instead.
    QObject* m_pObject = nullptr;

    // For dialogs with a text field: a press on edit opens the keyboard for it
    // and is consumed (true); every other event is passed on (false).
    static bool openForPress(QObject* obj, QEvent* event, QLineEdit* edit);

    void LineEditAppendString(QString text);
    void UpdateKeypad();

public slots:
    bool eventFilter(QObject* obj, QEvent* event) override;

private slots:
    void on_buttonQ_clicked();
    void on_buttonW_clicked();
    void on_buttonE_clicked();
    void on_buttonR_clicked();
    void on_buttonT_clicked();
    void on_buttonY_clicked();
    void on_buttonU_clicked();
    void on_buttonI_clicked();
    void on_buttonO_clicked();
    void on_buttonP_clicked();
    void on_buttonA_clicked();
    void on_buttonS_clicked();
    void on_buttonD_clicked();
    void on_buttonF_clicked();
    void on_buttonG_clicked();
    void on_buttonH_clicked();
    void on_buttonJ_clicked();
    void on_buttonK_clicked();
    void on_buttonL_clicked();
    void on_buttonZ_clicked();
    void on_buttonX_clicked();
    void on_buttonC_clicked();
    void on_buttonV_clicked();
    void on_buttonB_clicked();
    void on_buttonN_clicked();
    void on_buttonM_clicked();
    void on_buttonSpace_clicked();
    void on_buttonDel_clicked();
    void on_buttonShift_clicked();
    void on_buttonNumber_clicked();
    void on_buttonEnter_clicked();
    void on_buttonCloseKeypad_clicked();

private:
    void typeKey(char key);
    QString targetText() const;
    void setTargetText(const QString& text);
    QPushButton* letterButton(char key) const;

    int m_nMode = 0;
    bool m_bZOrderSeen = false;
    Ui_KeypadDlg* ui;
};
