#pragma once

#include <QDialog>

class Ui_TimeDlg;

// Pop-up picker of an idle time: 1, 5, 10, 30 minutes, 1 hour or never.
class TimeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TimeDlg(QWidget* parent = nullptr);
    ~TimeDlg() override;

    // Untranslated label of the chosen button; empty when nothing was chosen.
    QString m_strSelected;
    // Chosen minutes; -1 for "Never" and when nothing was chosen.
    int m_nMinutes = -1;

public slots:
    bool eventFilter(QObject* obj, QEvent* event) override;

private slots:
    void on_button1M_clicked();
    void on_button5M_clicked();
    void on_button10M_clicked();
    void on_button30M_clicked();
    void on_button1H_clicked();
    void on_buttonNever_clicked();

private:
    void choose(const char* label, int minutes);

    bool m_bZOrderSeen = false;
    Ui_TimeDlg* ui;
};
