/*
 * An on-screen keyboard that edits a text target belonging to someone else. openForPress runs it
 * modally for a press on a line edit; the letter and space keys end in LineEditAppendString, which
 * reads the target's whole text and writes it back longer, so the target is up to date after each
 * tap. m_nMode selects the column of kKeyMap for both labels and typing, and the two agree only
 * because each mode change is followed by UpdateKeypad.
 */
#include "dialogs/keypaddlg.h"

#include "dialogs/dialogwindow.h"
#include "ui_keypaddlg.h"

#include <QDebug>
#include <QLineEdit>
#include <QVariant>

namespace {

// What each letter key types in modes 0 to 3 (lower, upper, punctuation, symbols).
struct KeyRow
{
    // Also the last letter of the button's object name: 'Q' belongs to buttonQ.
    char key;
    const char* chars[4];
};

// Each row needs a button of the matching name in the form, since UpdateKeypad sets a label for
// every row. The strings are read as Latin-1.
const KeyRow kKeyMap[] = {
    {'Q', {"q", "Q", "1", "1"}}, {'W', {"w", "W", "2", "2"}}, {'E', {"e", "E", "3", "3"}},
    {'R', {"r", "R", "4", "4"}}, {'T', {"t", "T", "5", "5"}}, {'Y', {"y", "Y", "6", "6"}},
    {'U', {"u", "U", "7", "7"}}, {'I', {"i", "I", "8", "8"}}, {'O', {"o", "O", "9", "9"}},
    {'P', {"p", "P", "0", "0"}}, {'A', {"a", "A", "~", "%"}}, {'S', {"s", "S", "/", "$"}},
    {'D', {"d", "D", ":", "^"}}, {'F', {"f", "F", ";", "&"}}, {'G', {"g", "G", "(", "*"}},
    {'H', {"h", "H", ")", "<"}}, {'J', {"j", "J", "@", ">"}}, {'K', {"k", "K", "\"", "+"}},
    {'L', {"l", "L", "'", "="}}, {'Z', {"z", "Z", "-", "{"}}, {'X', {"x", "X", "_", "}"}},
    {'C', {"c", "C", "#", "["}}, {'V', {"v", "V", "?", "]"}}, {'B', {"b", "B", "!", "|"}},
    {'N', {"n", "N", ",", ","}}, {'M', {"m", "M", ".", "."}},
};

// Null for a key outside the table; typeKey uses the result directly, so it must be given an
// upper-case letter from the table.
const KeyRow* keyRow(char key)
{
    for (const KeyRow& row : kKeyMap) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

}  // namespace

KeypadDlg::KeypadDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_KeypadDlg)
{
    qDebug("KeypadDlg Init");
    ui->setupUi(this);
    DialogWindow::setup(this, DialogWindow::Popup);
}

KeypadDlg::~KeypadDlg()
{
    delete ui;
}

// The keypad's second stacking change closes it, which also ends the exec() in openForPress.
bool KeypadDlg::eventFilter(QObject* obj, QEvent* event)
{
    DialogWindow::zOrderClose(this, obj, event, m_bZOrderSeen);
    return false;
}

// False means the event was not a press on this line edit and nothing happened. True comes only
// once the keypad has closed, because exec() runs its own event loop until then; the line edit has
// to live that long.
bool KeypadDlg::openForPress(QObject* obj, QEvent* event, QLineEdit* edit)
{
    if (obj != edit || event->type() != QEvent::MouseButtonPress)
        return false;
    KeypadDlg keypad(nullptr);
    // Must follow the constructor, whose window set-up centres the dialog.
    keypad.move(0, 350);
    keypad.m_pLineEdit = edit;
    keypad.exec();
    return true;
}

// m_pObject takes precedence over m_pLineEdit, here and in setTargetText, so reading and writing
// meet the same target. With neither set, the text is empty and writing does nothing.
QString KeypadDlg::targetText() const
{
    if (m_pObject)
        return m_pObject->property("text").toString();
    return m_pLineEdit ? m_pLineEdit->text() : QString();
}

void KeypadDlg::setTargetText(const QString& text)
{
    if (m_pObject)
        m_pObject->setProperty("text", text);
    else if (m_pLineEdit)
        m_pLineEdit->setText(text);
}

// Adds at the end of the text, wherever the target's cursor stands.
void KeypadDlg::LineEditAppendString(QString text)
{
    setTargetText(targetText() + text);
}

QPushButton* KeypadDlg::letterButton(char key) const
{
    return findChild<QPushButton*>(QLatin1String("button") + QLatin1Char(key));
}

void KeypadDlg::UpdateKeypad()
{
    for (const KeyRow& row : kKeyMap) {
        // In mode 3 the F key holds "&": its label becomes "&&" and shows one "&", while typeKey
        // enters the single character from the table.
        const QString ch = QString::fromLatin1(row.chars[m_nMode]);
        // A single '&' would be taken as a mnemonic marker.
        letterButton(row.key)->setText(ch == QLatin1String("&") ? QStringLiteral("&&") : ch);
    }
    // The label names where the key leads: to the punctuation from modes 0 and 1, back to the
    // letters from 2 and 3.
    ui->buttonNumber->setText(m_nMode < 2 ? QStringLiteral(".?123") : QStringLiteral("abc"));
}

void KeypadDlg::typeKey(char key)
{
    LineEditAppendString(QString::fromLatin1(keyRow(key)->chars[m_nMode]));
}

void KeypadDlg::on_buttonQ_clicked() { typeKey('Q'); }
void KeypadDlg::on_buttonW_clicked() { typeKey('W'); }
void KeypadDlg::on_buttonE_clicked() { typeKey('E'); }
void KeypadDlg::on_buttonR_clicked() { typeKey('R'); }
void KeypadDlg::on_buttonT_clicked() { typeKey('T'); }
void KeypadDlg::on_buttonY_clicked() { typeKey('Y'); }
void KeypadDlg::on_buttonU_clicked() { typeKey('U'); }
void KeypadDlg::on_buttonI_clicked() { typeKey('I'); }
void KeypadDlg::on_buttonO_clicked() { typeKey('O'); }
void KeypadDlg::on_buttonP_clicked() { typeKey('P'); }
void KeypadDlg::on_buttonA_clicked() { typeKey('A'); }
void KeypadDlg::on_buttonS_clicked() { typeKey('S'); }
void KeypadDlg::on_buttonD_clicked() { typeKey('D'); }
void KeypadDlg::on_buttonF_clicked() { typeKey('F'); }
void KeypadDlg::on_buttonG_clicked() { typeKey('G'); }
void KeypadDlg::on_buttonH_clicked() { typeKey('H'); }
void KeypadDlg::on_buttonJ_clicked() { typeKey('J'); }
void KeypadDlg::on_buttonK_clicked() { typeKey('K'); }
void KeypadDlg::on_buttonL_clicked() { typeKey('L'); }
void KeypadDlg::on_buttonZ_clicked() { typeKey('Z'); }
void KeypadDlg::on_buttonX_clicked() { typeKey('X'); }
void KeypadDlg::on_buttonC_clicked() { typeKey('C'); }
void KeypadDlg::on_buttonV_clicked() { typeKey('V'); }
void KeypadDlg::on_buttonB_clicked() { typeKey('B'); }
void KeypadDlg::on_buttonN_clicked() { typeKey('N'); }
void KeypadDlg::on_buttonM_clicked() { typeKey('M'); }

void KeypadDlg::on_buttonSpace_clicked()
{
    LineEditAppendString(QStringLiteral(" "));
}

void KeypadDlg::on_buttonDel_clicked()
{
    // Removes the last character, not the one at the cursor; an empty text is written back
    // unchanged.
    QString text = targetText();
    if (!text.isEmpty())
        text.chop(1);
    setTargetText(text);
}

void KeypadDlg::on_buttonShift_clicked()
{
    // 0 <-> 1, 2 <-> 3
    m_nMode ^= 1;
    UpdateKeypad();
}

void KeypadDlg::on_buttonNumber_clicked()
{
    // The way back always ends in lower case, so an earlier shift is forgotten: 1 goes to 2, then
    // to 0.
    m_nMode = m_nMode < 2 ? 2 : 0;
    UpdateKeypad();
}

void KeypadDlg::on_buttonEnter_clicked() {}

void KeypadDlg::on_buttonCloseKeypad_clicked()
{
    close();
}
