#pragma once

#include <QDialog>

class Ui_WifiPwdDlg;

// Asks for the passphrase of a secured Wi-Fi network.
class WifiPwdDlg : public QDialog
{
    Q_OBJECT
public:
    explicit WifiPwdDlg(QWidget* parent = nullptr);
    ~WifiPwdDlg() override;

    bool eventFilter(QObject* obj, QEvent* event) override;

    // The field's text when Connect was tapped, as typed.
    QString m_strPassword;
    bool m_bConnect = false;

private slots:
    void on_buttonConnect_clicked();
    void on_buttonCancel_clicked();
    void on_buttonHide_clicked();

private:
    bool m_bShowPassword = false;
    Ui_WifiPwdDlg* ui;
};
