/*
 * Fills the message box and reports the button tapped. Init chooses the labels and one of three
 * button layouts, and setFitted shrinks or cuts each text to its label. The button slots go
 * through finish, so the caller reads m_nResult once exec has returned.
 */
#include "dialogs/msgdialog.h"

#include "dialogs/dialogwindow.h"
#include "ui_msgdialog.h"

#include <QFontMetrics>

namespace {

// Smallest size a long text shrinks to before its end is elided.
constexpr int kMinPoints = 12;

bool fitsIn(const QFont& font, const QRect& area, int flags, const QString& text)
{
    // Wrapped text can outgrow the area in height, or in width when a single word is wider than a
    // line, so both are compared.
    const QRect laid = QFontMetrics(font).boundingRect(area, flags, text);
    return laid.width() <= area.width() && laid.height() <= area.height();
}

} // namespace

MsgDialog::MsgDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_MsgDialog)
{
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Plain, DialogWindow::NoFilter);
    for (int i = 0; i < 3; ++i) {
        textLabel(i)->setWordWrap(true);
        // Kept before any text is fitted, so setFitted can go back to the form's own font.
        m_labelSheets[i] = textLabel(i)->styleSheet();
    }
}

QLabel* MsgDialog::textLabel(int index) const
{
    QLabel* labels[] = {ui->labelTitle, ui->labelMsg, ui->labelTitleMsg};
    return labels[index];
}

// A text that does not fit its label on one line wraps; one still too large
// takes smaller sizes, and below the smallest its end is elided.
void MsgDialog::setFitted(int index, const QString& text)
{
    QLabel* label = textLabel(index);
    // An earlier call may have appended a smaller size; without this reset the next text would
    // start from it.
    if (label->styleSheet() != m_labelSheets[index])
        label->setStyleSheet(m_labelSheets[index]);
    // Applies the style sheet now, so that font() below returns the size it sets.
    label->ensurePolished();
    QFont font = label->font();
    const QRect area = label->contentsRect();
    const int flags = int(label->alignment()) | Qt::TextWordWrap;
    int points = font.pointSize();
    while (points > kMinPoints && !fitsIn(font, area, flags, text)) {
        // Steps of two that stop at the minimum: 15 goes to 13, then to 12.
        points = qMax(kMinPoints, points - 2);
        font.setPointSize(points);
    }
    QString shown = text;
    if (!fitsIn(font, area, flags, shown)) {
        const QString ellipsis(QChar(0x2026));
        int lo = 0;
        int hi = shown.size();
        // The longest start of the text that fits with the ellipsis.
        while (lo < hi) {
            // Rounding up keeps mid above lo, so the search ends. With 10 characters of which 6
            // fit, mid 5 fits, 8 does not, 6 fits, 7 does not, and lo stays 6. If none fits, the
            // ellipsis stands alone.
            const int mid = (lo + hi + 1) / 2;
            if (fitsIn(font, area, flags, text.left(mid) + ellipsis))
                lo = mid;
            else
                hi = mid - 1;
        }
        shown = text.left(lo) + ellipsis;
    }
    // The label still has the form's size here. The smaller one is appended to its sheet, where
    // the later font rule wins.
    if (points != label->font().pointSize())
        label->setStyleSheet(m_labelSheets[index] + QStringLiteral("\nfont: %1pt;").arg(points));
    label->setText(shown);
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
        setFitted(2, title);
    } else {
        setFitted(0, title);
        setFitted(1, message);
    }
    ui->labelTitleMsg->setVisible(titleOnly);
    ui->labelTitle->setVisible(!titleOnly);
    ui->labelMsg->setVisible(!titleOnly);

    // "Yes", "" and "No" give two buttons; "", "OK" and "" give one. Without a left text the right
    // one is not shown.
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
    // Stored before closing, because close() ends exec and the caller then reads it.
    m_nResult = result;
    close();
}

void MsgDialog::on_buttonLeft_clicked() { finish(ResultLeft); }
void MsgDialog::on_buttonLeft1_clicked() { finish(ResultLeft); }
void MsgDialog::on_buttonMiddle_clicked() { finish(ResultMiddle); }
void MsgDialog::on_buttonMiddle1_clicked() { finish(ResultMiddle); }
void MsgDialog::on_buttonRight_clicked() { finish(ResultRight); }
void MsgDialog::on_buttonRight1_clicked() { finish(ResultRight); }
