#pragma once

#include <QDialog>

class QLabel;
class Ui_MsgDialog;

// The message box: a title, an optional message and one, two or three buttons.
class MsgDialog : public QDialog
{
    Q_OBJECT
public:
    enum { ResultLeft = 0, ResultMiddle = 1, ResultRight = 2 };

    explicit MsgDialog(QWidget* parent = nullptr);
    ~MsgDialog() override;

    // Texts and layout: an empty message shows the title alone; an empty left
    // text gives one wide button (middle), left and middle give three buttons,
    // left without middle gives two (left, right).
    void Init(QString title, QString message, QString left, QString middle, QString right);

    int m_nResult = -1;

private slots:
    void on_buttonLeft_clicked();
    void on_buttonLeft1_clicked();
    void on_buttonMiddle_clicked();
    void on_buttonMiddle1_clicked();
    void on_buttonRight_clicked();
    void on_buttonRight1_clicked();
    void on_buttonLeft_pressed() {}
    void on_buttonLeft_released() {}
    void on_buttonLeft1_pressed() {}
    void on_buttonLeft1_released() {}
    void on_buttonMiddle_pressed() {}
    void on_buttonMiddle_released() {}
    void on_buttonMiddle1_pressed() {}
    void on_buttonMiddle1_released() {}
    void on_buttonRight_pressed() {}
    void on_buttonRight_released() {}
    void on_buttonRight1_pressed() {}
    void on_buttonRight1_released() {}

private:
    void finish(int result);
    // The title, message and title-only labels by index 0, 1, 2.
    QLabel* textLabel(int index) const;
    void setFitted(int index, const QString& text);

    Ui_MsgDialog* ui;
    // Style sheets of the title, message and title-only labels as the form sets them.
    QString m_labelSheets[3];
};
