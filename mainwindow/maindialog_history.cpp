// The history: person list with selection marks, one child's tests, delete,
// a new test for a child of the list and the mailed export.
#include "mainwindow/maindialog.h"

#include "core/gdata.h"
#include "dialogs/maildlg.h"
#include "dialogs/uploaddlg.h"
#include "mainwindow/formstyle.h"
#include "mainwindow/fittext.h"
#include "mainwindow/historysearch.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/personlistmodel.h"
#include "mainwindow/rowsmodel.h"
#include "ui_maindialog.h"

#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItem>
#include <QTableView>

using namespace MainPages;

namespace {

// Lists the persons found in the stored test records and lets the operator mark, view, retest,
// delete or export them. on_buttonSearch_clicked rebuilds the list, and strFlag then holds "0" or
// "1" for each row of m_pModelHistory, so the two must change together. Detail, delete and export
// turn rows into keys and read the records again, so they work on the stored data rather than on
// the displayed cells. Any new search drops the marks.
const char kTableLook[] =
    "QScrollBar:vertical{background:#1E1E1E;padding-top:0px;padding-bottom:0px;padding-left:0px;"
    "padding-right:0px;border-left:0px solid #d7d7d7;}QScrollBar::handle:vertical{background:#313035;"
    "border-radius:3px;min-height:80px;}QScrollBar::handle:vertical:hover{background:#313035;}"
    "QScrollBar::add-line:vertical{background:url(:/images/resource/images/checkout/down.png) center no-repeat;}"
    "QScrollBar::sub-line:vertical{background:url(:/images/resource/images/checkout/up.png) center no-repeat;}"
    "QTableView::Item{border:0px solid rgb(63, 61, 72);border-bottom:0px solid rgb(63, 61, 72);}"
    "#tableViewSearchResult {background-color: rgb(0, 0, 0);selection-background-color: rgb(30, 30, 30);"
    "color: rgb(243, 243, 243);}";

// Lets both tables share one sheet by swapping the view name in the selector:
// "tableViewUserDetail" yields "#tableViewUserDetail". kTableLook must keep the searched name
// literally, otherwise the colours would not reach the second table.
QString tableLook(const char* viewName)
{
    return QString::fromLatin1(kTableLook).replace(QStringLiteral("#tableViewSearchResult"),
                                                   QLatin1Char('#') + QLatin1String(viewName));
}

// Called once per view, when its model is created. Column widths are set by the callers
// afterwards, because the header has no sections to size before a model with columns is attached.
void setUpTable(QTableView* view, QAbstractItemModel* model)
{
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(50);
    // Rows never change height: the view need not measure them.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// Smallest font a detail cell shrinks to.
constexpr int kMinCellPixels = 16;

} // namespace

// Returns a heap item without an owner; the caller has to pass it on, as showPersonDetail does
// through replaceRows. The alignment is stored as an int because the role value travels in a
// QVariant.
QStandardItem* newAlignCenterQStandardItem(QString text)
{
    auto* item = new QStandardItem(text);
    item->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
    return item;
}

// Brings the list page to its empty state. It runs before every search, so icons and model are
// created on the first call only and reused later.
void MainDialog::pageSearchInit()
{
    Ui_MainDialog* ui = m_pUi;
    // Must come before the model is created, since its constructor receives both icons.
    if (m_iconMarkOn.isNull()) {
        m_iconMarkOn = QIcon(QStringLiteral(":/pic/checkon.jpg"));
        m_iconMarkOff = QIcon(QStringLiteral(":/pic/checkoff.jpg"));
    }
    // A fresh list has no marks, so the select-all state and its icon start off as well.
    m_bSelectAll = false;
    ui->buttonSelectAll->setIcon(m_iconMarkOff);

    QTableView* view = ui->tableViewSearchResult;
    if (!m_pModelHistory) {
        // Freed with the window (on the device it lives as long as the process).
        m_pModelHistory = new PersonListModel(m_iconMarkOn, m_iconMarkOff, this);
        setUpTable(view, m_pModelHistory);
        view->setShowGrid(false);
    }
    const int widths[] = {60, 250, 125, 180};
    for (int c = 0; c < 4; ++c)
        view->setColumnWidth(c, widths[c]);
    view->setIconSize(QSize(33, 26));

    // Model and flags are emptied together, so a click cannot find a flag for a row that is gone.
    m_pModelHistory->setPersons({});
    strFlag.clear();
    FormLooks::setSheet(view, tableLook("tableViewSearchResult"));
}

// Prepares the nine columns, 220 + 6 x 90 + 60 + 120 = 940 pixels wide in total. showPersonDetail
// measures its texts against these widths, so this has to run first.
void MainDialog::pageUserDetailInit()
{
    QTableView* view = m_pUi->tableViewUserDetail;
    if (!m_pModelDetail) {
        m_pModelDetail = new RowsModel(0, 9, this);
        setUpTable(view, m_pModelDetail);
    }
    view->setColumnWidth(0, 220);
    for (int c = 1; c <= 6; ++c)
        view->setColumnWidth(c, 90);
    view->setColumnWidth(7, 60);
    view->setColumnWidth(8, 120);
    // The cast holds because m_pModelDetail is created above as a RowsModel. Emptying it removes
    // the tests of the person shown before.
    static_cast<RowsModel*>(m_pModelDetail)->replaceRows({});
    FormLooks::setSheet(view, tableLook("tableViewUserDetail"));
}

// The search uses whatever text is still in the search field, so an earlier filter applies again.
void MainDialog::on_buttonHistory_clicked()
{
    m_pUi->stackedWidgetMain->setCurrentIndex(MainNoMenu);
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuHistory);
    on_buttonSearch_clicked();
}

void MainDialog::on_buttonSearch_clicked()
{
    pageSearchInit();
    HistorySearch::Persons persons = HistorySearch::keys(g_pData->readTestRecords(), m_pUi->editSearch->text());
    // The count is taken first because the list is moved into the model on the next line. Three
    // persons give three "0" flags.
    const int rows = persons.size();
    m_pModelHistory->setPersons(std::move(persons));
    strFlag = QVector<QString>(rows, QStringLiteral("0")).toList();
}

// Writes the same mark to the flags, which later actions read, and to the model, which draws them.
// A change to only one would make the display differ from what is deleted or exported.
void MainDialog::on_buttonSelectAll_clicked()
{
    m_bSelectAll = !m_bSelectAll;
    m_pUi->buttonSelectAll->setIcon(m_bSelectAll ? m_iconMarkOn : m_iconMarkOff);
    const QString flag = m_bSelectAll ? QStringLiteral("1") : QStringLiteral("0");
    for (QString& entry : strFlag)
        entry = flag;
    m_pModelHistory->setAllMarks(m_bSelectAll);
}

void MainDialog::on_tableViewSearchResult_clicked(const QModelIndex& index)
{
    const int row = index.row();
    // Guards the strFlag accesses below; an invalid index has row -1 and ends here.
    if (row < 0 || row >= strFlag.size())
        return;
    // Only the mark column toggles; a tap on any other column opens the person's tests and leaves
    // the marks alone.
    if (index.column() != 0) {
        showPersonDetail(row);
        return;
    }
    qDebug("strFlag[%d]=%s", row, qUtf8Printable(strFlag[row]));
    // A flag of "0" makes selected true and is stored as "1"; the next tap turns it back.
    const bool selected = strFlag[row] == QLatin1String("0");
    strFlag[row] = selected ? QStringLiteral("1") : QStringLiteral("0");
    m_pModelHistory->setMark(row, selected);
    // Evaluated after the flag has changed, since the answer depends on the new set of marks. The
    // icon is touched only when the answer differs from the current state.
    const bool all = HistorySelection::selectAllAfterToggle(m_bSelectAll, strFlag);
    if (all != m_bSelectAll) {
        m_bSelectAll = all;
        m_pUi->buttonSelectAll->setIcon(all ? m_iconMarkOn : m_iconMarkOff);
    }
}

void MainDialog::showPersonDetail(int row)
{
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuUserDetail);
    FitText::setElided(m_pUi->labelUserDetailName, m_pModelHistory->index(row, 1).data().toString());
    pageUserDetailInit();

    // A cell whose text is wider than its column takes a smaller font, so the
    // test time and the values show whole.
    QTableView* view = m_pUi->tableViewUserDetail;
    // Applies any pending style now, so that view->font() is the font the cells will really use
    // when their widths are measured.
    view->ensurePolished();
    const QString na = tr("N/A");
    const QList<QByteArray> tests = HistorySearch::detailValues(g_pData->readTestRecords(), m_pModelHistory->key(row));
    QVector<QList<QStandardItem*>> rows;
    rows.reserve(tests.size());
    for (const QByteArray& values : tests) {
        QList<QStandardItem*> cells;
        for (const QString& cell : HistorySearch::valueCells(values, na)) {
            QStandardItem* item = newAlignCenterQStandardItem(cell);
            // cells.size() is the column of the cell about to be added: 0 for the first, measured
            // against 220 pixels, 1 for the second, against 90. The append must therefore stay
            // after the measuring.
            const int width = FitText::cellTextWidth(view, view->columnWidth(cells.size()));
            if (QFontMetrics(view->font()).horizontalAdvance(cell) > width)
                item->setFont(FitText::shrunkToFit(view->font(), cell, width, kMinCellPixels));
            cells.append(item);
        }
        rows.append(cells);
    }
    static_cast<RowsModel*>(m_pModelDetail)->replaceRows(rows);
}

// Does not search again, so the list comes back with its marks as they were.
void MainDialog::on_buttonUserDetailReturn_clicked()
{
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuHistory);
}

// Translates marked rows into record keys, which remain valid when the records are read again.
// Without marks the list is empty, which callers report as no selection.
QList<QByteArray> MainDialog::selectedKeys() const
{
    QList<QByteArray> keys;
    for (int row : HistorySelection::selectedRows(strFlag))
        keys.append(m_pModelHistory->key(row));
    return keys;
}

void MainDialog::on_buttonHistoryDelete_clicked()
{
    const QList<QByteArray> keys = selectedKeys();
    if (keys.isEmpty()) {
        showNotice(tr("No Record Selected"));
        return;
    }
    // Anything but the left button, here "Yes", cancels the deletion.
    if (runMessageBox(tr("Delete Records"), QString(), tr("Yes"), QString(), tr("No")) != MessageBoxLeft)
        return;
    QByteArray history = g_pData->readTestRecords();
    // An empty read is treated as a failure and stops here, before a save could replace the
    // records.
    if (history.isEmpty()) {
        showNotice(tr("Open File Error"));
        return;
    }
    const QByteArray kept = HistorySearch::withoutKeys(std::move(history), keys);
    qDebug("%s", kept.constData());
    // After a successful save the search runs again, so the list follows the stored records. If
    // saving fails, the list and its marks stay for another try.
    if (g_pData->saveDeleteResult(kept))
        on_buttonSearch_clicked();
    else
        showNotice(tr("Save File Error"));
}

// Starts a test for an already listed child. It needs exactly one marked row and a synchronised
// time, and writes to g_pData only after all checks have passed.
void MainDialog::on_buttonHistoryPhoto_clicked()
{
    const QList<int> rows = HistorySelection::selectedRows(strFlag);
    if (rows.isEmpty()) {
        showNotice(tr("No Record Selected"));
        return;
    }
    if (rows.size() > 1) {
        showNotice(tr("Please select ONE record"));
        return;
    }
    if (!g_pData->m_bTimeSynced) {
        showNotice(tr("Error"), tr("Network is not ready!"));
        return;
    }
    const int row = rows.first();
    // Columns 1 to 3 supply name, sex and birthday. Any text other than "Male" sets m_bMale to
    // false, and a date not written like 2019-03-05 gives an invalid QDate.
    g_pData->m_strName = m_pModelHistory->index(row, 1).data().toString();
    g_pData->m_bMale = m_pModelHistory->index(row, 2).data().toString() == QLatin1String("Male");
    g_pData->m_dateBirthday =
        QDate::fromString(m_pModelHistory->index(row, 3).data().toString(), QStringLiteral("yyyy-MM-dd"));
    openCameraPage();
}

void MainDialog::on_buttonHistoryExport_clicked()
{
    const QList<QByteArray> keys = selectedKeys();
    if (keys.isEmpty()) {
        showNotice(tr("No Record Selected"));
        return;
    }
    QByteArray history = g_pData->readTestRecords();
    if (history.isEmpty()) {
        showNotice(tr("Open File Error"));
        return;
    }
    // Built before the mail dialog opens, so the table reflects the records and marks at the time
    // of the tap.
    const QString html = HistorySearch::exportTable(std::move(history), keys);

    MailDlg mail(nullptr);
    mail.exec();
    // Leaving without sending changes nothing in g_pData.
    if (!mail.m_bSend)
        return;
    // Address and table go through g_pData, so both must be in place before the send dialog runs;
    // the dialog itself is told only the type.
    g_pData->m_strReportEmail = mail.m_strEmail;
    g_pData->m_strReportHtml = html;
    UploadDlg send(nullptr);
    send.m_nType = UploadDlg::TypeSendReport;
    send.exec();
    // Any result other than "OK" is shown to the operator as the error text.
    if (send.m_strResult == QLatin1String("OK"))
        showNotice(tr("Success"));
    else
        showNotice(send.m_strResult);
}
