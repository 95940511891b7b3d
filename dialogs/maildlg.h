#pragma once

#include <QDialog>

class Ui_MailDlg;

// Asks for the address a history export is mailed to.
class MailDlg : public QDialog
{
    Q_OBJECT
public:
    explicit MailDlg(QWidget* parent = nullptr);
    ~MailDlg() override;

    bool eventFilter(QObject* obj, QEvent* event) override;

    // The field's text when Send was tapped, as typed.
    QString m_strEmail;
    bool m_bSend = false;

private slots:
    void on_buttonSend_clicked();
    void on_buttonCancel_clicked();

private:
    Ui_MailDlg* ui;
};
