// Every visible label, button and field text of every page and dialog, in
// the three languages at the device's 72 DPI, must lie inside its widget.
// Each page and dialog is rendered to <build>/page-renderings/<locale>/.

#include "core/application.h"
#include "dialogs/btlistdlg.h"
#include "dialogs/keypaddlg.h"
#include "dialogs/maildlg.h"
#include "dialogs/msgdialog.h"
#include "dialogs/numkeypaddlg.h"
#include "dialogs/progressdlg.h"
#include "dialogs/timedlg.h"
#include "dialogs/uploaddlg.h"
#include "dialogs/versiondlg.h"
#include "dialogs/wifipwddlg.h"
#include "dialogs/zonedlg.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "tests/i18n/tsfile.h"
#include "tests/mainwindow/hub.h"
#include "ui_maindialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

#include <climits>
#include <functional>

namespace {

// The device's font DPI (a point is a pixel), also when the program is run by
// hand: set before main() makes the application.
const bool g_deviceDpi = qputenv("QT_FONT_DPI", "72");

// Where a widget draws its text, the alignment and the text as drawn.
struct TextArea
{
    // In the widget's own coordinates, which lets misfit() compare the laid out text with the
    // widget's height.
    QRect rect;
    // Qt alignment and text flags joined in one int, the form in which QFontMetrics::boundingRect
    // takes them.
    int flags = 0;
    QString text;
};

// Fills area and returns true for a label, push button or line edit that shows text. Returns
// false, with area untouched, for an empty one and for widgets of other classes, which misfit()
// then counts as fitting.
bool textAreaOf(QWidget* w, TextArea* area)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label holds either a pixmap or a text, so one showing a pixmap has nothing to measure.
        if (label->pixmap(Qt::ReturnByValue).isNull() == false || label->text().isEmpty())
            return false;
        const int m = label->margin();
        // The margin comes off on all four sides: a contents rectangle of 100 x 30 with a margin
        // of 4 leaves 92 x 22 for the text.
        area->rect = label->contentsRect().adjusted(m, m, -m, -m);
        // Without the wrap flag the metrics would lay a wrapping label out on one line and report
        // it as too wide.
        area->flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        area->text = label->text();
        return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty())
            return false;
        // The style computes the contents rectangle from this option, so it must carry what the
        // button would paint with. initFrom() knows only what a plain QWidget has; text, icon and
        // the flat feature are added by hand.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        area->rect = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        area->flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        area->text = button->text();
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // An empty field shows its placeholder. displayText() follows the echo mode, so a password
        // field is measured by its mask characters.
        const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
        if (text.isEmpty())
            return false;
        QStyleOptionFrame option;
        option.initFrom(edit);
        // A field without a frame gets a line width of zero, so that the style takes no frame
        // pixels off the contents.
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QMargins margins = edit->textMargins();
        // QLineEdit keeps two pixels free on either side of its text.
        area->rect = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                         .marginsRemoved(margins)
                         .adjusted(2, 0, -2, 0);
        area->flags = int(edit->alignment());
        area->text = text;
        return true;
    }
    return false;
}

// Why a widget's text does not fit, or an empty text when it does.
QString misfit(QWidget* w)
{
    TextArea area;
    // Polishing applies the style sheet's font. Before it, font() could still give the default,
    // and the text would be measured in the wrong size.
    w->ensurePolished();
    if (!textAreaOf(w, &area))
        return QString();
    const QFontMetrics fm(w->font());
    QString drawn = area.text;
    // Takes the mnemonic markers out as the button does when drawing: "Save && &Exit" becomes
    // "Save & Exit". The doubled ampersand is parked as character 1 so that removing the single
    // ones doesn't take it too.
    if (area.flags & Qt::TextShowMnemonic)
        drawn.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    // The text is laid out in the area without clipping, so the result grows past the area when
    // the text needs more room. The mnemonic flag is masked out because the markers are already
    // gone from drawn.
    const QRect laid = fm.boundingRect(area.rect, area.flags & ~Qt::TextShowMnemonic, drawn);
    // Ink of the first and the last line: the line box may stick out where
    // nothing is drawn.
    const QString flat = QString(drawn).replace(QLatin1Char('\n'), QString());
    // Relative to the baseline, so top() is negative for ink above it. Joining the lines gives the
    // highest and lowest ink of the whole text, which then serves for the first and the last line
    // alike.
    const QRect ink = fm.tightBoundingRect(flat);
    // laid.top() + ascent is the first baseline, laid.bottom() + 1 - descent the last. For a
    // single line laid out from y 5 to 23 with ascent 15 and descent 4 both are 20; ink from -11
    // to 3 then covers y 9 to 23.
    const int inkTop = laid.top() + fm.ascent() + ink.top();
    const int inkBottom = laid.bottom() + 1 - fm.descent() + ink.bottom();
    QStringList faults;
    if (laid.width() > area.rect.width())
        faults << QStringLiteral("%1 px wide in %2").arg(laid.width()).arg(area.rect.width());
    // Vertically the limit is the whole widget and not the text area: ink may run into the margin
    // but must not be cut off at the widget's edge. The width above is held to the area.
    if (inkTop < 0 || inkBottom > w->height())
        faults << QStringLiteral("drawn from y %1 to %2 in a height of %3").arg(inkTop).arg(inkBottom).arg(w->height());
    if (faults.isEmpty())
        return QString();
    return QStringLiteral("%1 (%2) \"%3\": %4")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), area.text, faults.join(", "));
}

// Cells of a table whose text does not fit its cell. A text of a column in
// elided may be longer when the view elides it with a visible mark.
QStringList cellMisfits(QTableView* view, const QSet<int>& elided)
{
    QStringList out;
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data().toString();
            if (text.isEmpty() || view->isColumnHidden(c))
                continue;
            // The item view keeps its focus-frame margin and a pixel free on
            // either side of a cell's text.
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            // With a focus margin of 2, margin is 3, and a cell 100 px wide leaves 94 px for its
            // text.
            const QRect area = view->visualRect(index).adjusted(margin, 0, -margin, 0);
            // The model may give a cell its own font, which the view then uses in place of its
            // general one.
            const QVariant font = index.data(Qt::FontRole);
            const int width = QFontMetrics(font.isValid() ? font.value<QFont>() : view->font()).horizontalAdvance(text);
            if (width <= area.width())
                continue;
            // Being listed in elided is not enough: with ElideNone the text would be cut without a
            // mark, so it still counts as a fault.
            if (elided.contains(c) && view->textElideMode() != Qt::ElideNone)
                continue;
            out << QStringLiteral("%1 row %2 column %3 \"%4\": %5 px wide in %6")
                       .arg(view->objectName())
                       .arg(r)
                       .arg(c)
                       .arg(text)
                       .arg(width)
                       .arg(area.width());
        }
    return out;
}

// A label showing a long text: the whole text, or its start with a visible
// ellipsis.
QString elisionFault(QLabel* label, const QString& given)
{
    const QString shown = label->text();
    if (shown == given)
        return QString();
    // For a given "Maximiliana" the label text "Maxi…" passes, since "Maxi" is its start. The size
    // check rejects a lone ellipsis, because the empty string before it is a prefix of every text.
    if (shown.endsWith(QChar(0x2026)) && shown.size() > 1 && given.startsWith(shown.chopped(1)))
        return QString();
    return QStringLiteral("%1 shows \"%2\" for \"%3\"").arg(label->objectName(), shown, given);
}

// Misfits of every visible text widget under root.
QStringList misfitsUnder(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the widget would show if root did, so this also works for a
        // dialog that was not shown. Pages that a QStackedWidget isn't displaying are hidden and
        // drop out here, which is why the page must be selected before the call.
        if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0)
            continue;
        const QString fault = misfit(w);
        if (!fault.isEmpty())
            out << fault;
    }
    return out;
}

QString renderDir(const QString& locale)
{
    // Without the environment variable the renderings go under the current directory. The
    // directory must exist before an image is saved, as saving doesn't create it; mkpath() also
    // succeeds when it is there already.
    const QString dir = qEnvironmentVariable("PELORIN_BINARY_DIR", QDir::currentPath()) + "/page-renderings/" + locale;
    QDir().mkpath(dir);
    return dir;
}

// Leaf pages of the form with the stack positions that show them.
struct PagePath
{
    // Object name of the page, used for the image file and in the fault texts.
    QString name;
    // Pairs of stack and index, from the outermost stack inwards.
    QList<QPair<QStackedWidget*, int>> steps;
};

// Walks the stacks depth first and adds one entry for each page without a stack of its own. steps
// is passed by value and copied again for each page, so the positions of one branch don't leak
// into its siblings.
void collectPages(QStackedWidget* stack, QList<QPair<QStackedWidget*, int>> steps, QList<PagePath>& out)
{
    for (int i = 0; i < stack->count(); ++i) {
        QWidget* page = stack->widget(i);
        auto here = steps;
        here.append({stack, i});
        // Only a stack that is a direct child of the page is followed, and only the first one. A
        // page that has one isn't listed itself; its inner pages stand for it.
        const auto inner = page->findChildren<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (inner.isEmpty())
            out.append({page->objectName(), here});
        else
            collectPages(inner.first(), here, out);
    }
}

// Shows a dialog without running it (a wait dialog would start its
// operation: it is only laid out), checks and renders it.
QStringList checkDialog(QDialog* dialog, const QString& locale, const QString& name, bool show = true)
{
    // With show false the dialog isn't put on screen; misfitsUnder() and grab() both work on a
    // hidden widget.
    if (show) {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return {name + ": not exposed"};
    }
    QStringList faults = misfitsUnder(dialog);
    dialog->grab().save(renderDir(locale) + "/" + name + ".png");
    // Hidden again so that the caller can change its state and check it once more.
    dialog->hide();
    for (QString& fault : faults)
        fault.prepend(name + " ");
    return faults;
}

// The translation of a source text, a version number in place of "%1".
QString translated(const char* context, const QString& source)
{
    // translate() returns the source when the translator has nothing for it, so an entry left
    // empty is measured in English. arg() is called only when a marker is present: "Version: %1"
    // gives "Version: 2.7.5".
    const QString text = QCoreApplication::translate(context, source.toUtf8().constData());
    return text.contains(QLatin1String("%1")) ? text.arg(QStringLiteral("2.7.5")) : text;
}

// The source texts of a context.
QStringList textsOf(const QList<TsMessage>& sources, const QString& context)
{
    QStringList out;
    for (const TsMessage& m : sources)
        if (m.context == context)
            out << m.source;
    return out;
}

// The arguments of the message-box call (title, message, left, middle,
// right) that a text of the code stands in, when it stands in one; each
// argument as the program passes it, translated. Calls are found in the
// source: runMessageBox(...), box.Init(...) and the update dialog's
// showMessage(title, left, middle, right).
QList<QStringList> messageBoxCalls(const TsMessage& m)
{
    // Source files split into lines, kept across calls because many texts can come from one file.
    // A file that can't be opened isn't stored, and its locations are skipped.
    static QHash<QString, QStringList> files;
    QList<QStringList> calls;
    for (const QString& location : m.locations) {
        // Split at the last colon only, so that a path with a colon of its own stays whole:
        // "C:/src/a.cpp:120" gives "C:/src/a.cpp" and 120.
        const QString file = location.section(QLatin1Char(':'), 0, -2);
        const int line = location.section(QLatin1Char(':'), -1).toInt();
        // Locations in forms and headers are left out. toInt() gives 0 for something that isn't a
        // number, and line numbers start at 1.
        if (!file.endsWith(QLatin1String(".cpp")) || line <= 0)
            continue;
        if (!files.contains(file)) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            files.insert(file, QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')));
        }
        const QStringList& lines = files[file];
        // From the start of the statement to a few lines past the text.
        int first = line - 1;
        while (first > 0) {
            const QString prev = lines[first - 1].trimmed();
            if (prev.endsWith(QLatin1Char(';')) || prev.endsWith(QLatin1Char('{')) || prev.endsWith(QLatin1Char('}')))
                break;
            --first;
        }
        const QString code = lines.mid(first, line - first + 4).join(QLatin1Char(' '));
        // A part of a box that a rule fills: "box.title = ..." and the like.
        static const QRegularExpression part(QStringLiteral("\\b(title|message|left|middle|right)\\s*=[^=]"));
        // Looked for on the statement's first line only. The [^=] keeps a comparison with == from
        // counting as an assignment.
        const QRegularExpressionMatch assigned = part.match(lines[first]);
        if (assigned.hasMatch()) {
            const QString text = translated(qPrintable(m.context), m.source);
            const QString role = assigned.captured(1);
            // The role decides the place of the text, and the other places get short fillers or
            // stay empty. A button text stands in all three button places at once.
            if (role == QLatin1String("title"))
                calls << QStringList{text, QString(), QString(), QStringLiteral("OK"), QString()};
            else if (role == QLatin1String("message"))
                calls << QStringList{QStringLiteral("Error"), text, QString(), QStringLiteral("OK"), QString()};
            else
                calls << QStringList{QStringLiteral("Title"), QString(), text, text, text};
            continue;
        }
        static const QRegularExpression callStart(QStringLiteral("(runMessageBox|\\.Init|showMessage)\\("));
        // Only the first call in the joined lines is read.
        const QRegularExpressionMatch call = callStart.match(code);
        if (!call.hasMatch())
            continue;
        // Top-level arguments of the call.
        QStringList args;
        QString arg;
        // Arguments can hold calls of their own, so brackets are counted. Reading begins after the
        // call's opening bracket, where depth is 0. In tr("No"), QString()) the bracket of tr
        // raises it to 1 and its partner brings it back to 0; the comma then ends the first
        // argument, and the last bracket, met at depth 0, ends the call.
        int depth = 0;
        bool inString = false;
        for (int i = call.capturedEnd(); i < code.size(); ++i) {
            const QChar c = code[i];
            // Brackets and commas within a string literal are plain text. After a backslash the
            // next character is copied without a look at it, so an escaped quote doesn't end the
            // string.
            if (inString) {
                arg += c;
                if (c == QLatin1Char('\\') && i + 1 < code.size())
                    arg += code[++i];
                else if (c == QLatin1Char('"'))
                    inString = false;
                continue;
            }
            if (c == QLatin1Char('"'))
                inString = true;
            if (c == QLatin1Char('('))
                ++depth;
            // The comparison comes before the decrement: at 0 this is the call's own closing
            // bracket, otherwise an inner one that stays part of the argument. If the lines run
            // out first, the last argument is left out.
            if (c == QLatin1Char(')') && depth-- == 0) {
                args << arg.trimmed();
                break;
            }
            if (c == QLatin1Char(',') && depth == 0) {
                args << arg.trimmed();
                arg.clear();
                continue;
            }
            arg += c;
        }
        // Anchored at the start only, so a tr("...") followed by .arg(...) counts too. The group
        // takes the literal as written in the code, escapes included.
        static const QRegularExpression trCall(QStringLiteral("^tr\\(\"((?:[^\"\\\\]|\\\\.)*)\"\\)"));
        QStringList texts;
        for (const QString& a : args) {
            const QRegularExpressionMatch t = trCall.match(a);
            if (t.hasMatch()) {
                QString source = t.captured(1);
                // Translations are looked up by the real text, so the escaped quotes and newlines
                // of the literal are turned back into characters.
                source.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                texts << translated(qPrintable(m.context), source);
            } else if (a == QLatin1String("QString()")) {
                texts << QString();
            } else {
                // A text from elsewhere (a reply, a variable): a short one.
                texts << QStringLiteral("Error");
            }
        }
        // The four-argument showMessage has no message. An empty one at index 1 moves its buttons
        // to the positions they have in the other two calls.
        if (call.captured(1) == QLatin1String("showMessage") && texts.size() == 4)
            texts.insert(1, QString());
        // textsFit() reads entries 0 to 4, so a list of another length is dropped. A call is met
        // once for each of its texts that has a location, so the same one can come back several
        // times.
        if (texts.size() == 5)
            calls << texts;
    }
    return calls;
}

}  // namespace

// A data row is one locale and one surface. QtTest runs initTestCase() once, then textsFit() and
// cleanup() for each row. The hub and the source texts are shared by the rows, while the
// translator is made anew for each.
class TestTextFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textsFit_data();
    void textsFit();
    void cleanup();

private:
    // Started before the first window is made. Its root takes files that the program is to read,
    // as the history row does.
    MainWindowHub m_hub;
    QList<TsMessage> m_sources;
    std::unique_ptr<QTranslator> m_translator;
};

void TestTextFit::initTestCase()
{
    // All measurements depend on this value, so the run stops here if something has replaced it.
    QCOMPARE(qgetenv("QT_FONT_DPI"), QByteArray("72"));
    m_hub.start();
    QString error;
    m_sources = TsFile::sourceTexts(&error);
    // An empty list means that reading the sources failed, and error says why.
    QVERIFY2(!m_sources.isEmpty(), qPrintable(error));
}

void TestTextFit::cleanup()
{
    // QtTest calls this after a failed row as well, so the texts of one locale don't reach the
    // next row.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

void TestTextFit::textsFit_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("surface");
    // textsFit() compares these names one by one, and a name without a branch there would pass
    // with nothing checked. The 14 surfaces in three locales make 42 rows.
    const QStringList surfaces{"pages",     "message boxes", "MsgDialog",  "UploadDlg", "KeypadDlg",
                               "NumKeypadDlg", "TimeDlg",    "ZoneDlg",    "MailDlg",   "WifiPwdDlg",
                               "BtListDlg", "versiondlg",    "ProgressDlg", "history tables"};
    for (const QString& locale : TsFile::locales())
        for (const QString& surface : surfaces)
            QTest::newRow(qPrintable(locale + " " + surface)) << locale << surface;
}

void TestTextFit::textsFit()
{
    QFETCH(QString, locale);
    QFETCH(QString, surface);
    // Installed before a window is made, because a form generated from a .ui file fetches its
    // texts while it is set up.
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(QStringLiteral(":/i18n/app_%1.qm").arg(locale)));
    QCoreApplication::installTranslator(m_translator.get());

    // Gathered over the whole row and reported together at the end, so that one run shows more
    // than the first misfit.
    QStringList faults;
    if (surface == QLatin1String("pages")) {
        // A freshly made window: the form's own texts.
        MainDialog dialog(nullptr);
        // Stopped so that its timeouts can't change the window between the checks.
        dialog.findChild<QTimer*>()->stop();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QList<PagePath> pages;
        collectPages(dialog.ui()->stackedWidgetBase, {}, pages);
        // Guards the walk: a page that collectPages() doesn't reach would otherwise go unchecked.
        // Adding or removing a leaf page means changing this number.
        QCOMPARE(pages.size(), 16);
        // A widget seen on several pages would give the same fault each time; it is reported once,
        // under the first page that shows it.
        QSet<QString> seen;
        for (const PagePath& page : pages) {
            for (const auto& step : page.steps)
                step.first->setCurrentIndex(step.second);
            const QImage image = dialog.grab().toImage();
            QCOMPARE(image.size(), QSize(1024, 600));
            QVERIFY(image.save(renderDir(locale) + "/" + page.name + ".png"));
            // Not a blank screen: the page draws something besides its background.
            const QRgb corner = image.pixel(1023, 599);
            // Every seventh pixel both ways gives 86 rows of 147 samples, 12642 in all. More than
            // 20 must differ from the bottom right corner, which stands for the background.
            int differing = 0;
            for (int y = 0; y < 600; y += 7)
                for (int x = 0; x < 1024; x += 7)
                    differing += image.pixel(x, y) != corner;
            QVERIFY2(differing > 20, qPrintable(page.name));
            for (const QString& fault : misfitsUnder(&dialog))
                if (!seen.contains(fault)) {
                    seen << fault;
                    faults << page.name + " " + fault;
                }
        }
        // Then the texts the screens put on the form's widgets (a text
        // starting with "=" is shown as it is, untranslated).
        QStringList zones;
        for (const QString& text : textsOf(m_sources, "MainDialog"))
            if (text.startsWith(QLatin1String("UTC")))
                zones << text;
        // An exact count, so that a zone added to the code, or one the "UTC" prefix no longer
        // catches, doesn't go unnoticed.
        QVERIFY(zones.size() == 25);
        const QStringList timeouts{"1 Minute", "5 Minutes", "10 Minutes", "30 Minutes", "1 Hour", "Never"};
        struct Shown
        {
            const char* widget;
            QStringList sources;
        };
        const Shown shown[] = {
            {"buttonFocusAuto", {"AUTO ON", "AUTO OFF"}},
            {"labelParamEmailAddressValue", {"Please Input Email"}},
            {"labelClockScreenValue", timeouts},
            {"labelClockShutdownValue", timeouts},
            {"labelTimeZoneZoneValue", zones},
            {"buttonPrintPrompt", {"BT Printer", "WiFi Printer"}},
            {"editPrinterID", {"Please enter printer ID", "=00:11:22:33:44:55"}},
            {"labelMachineIDSWVersion", {"Version: %1"}},
            {"labelTime", {"=2024-12-31 23:59"}},
            {"labelTimeZoneTimeValue", {"=2024-12-31 23:59"}},
            {"labelReferral", {"Arnold", "Matta", "Arthur2"}},
        };
        for (const Shown& s : shown) {
            auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(s.widget));
            QVERIFY2(w, s.widget);
            for (const QString& source : s.sources) {
                if (source.startsWith(QLatin1Char('='))) {
                    // Setting the property by name serves labels, buttons and line edits alike, as
                    // all three have a text property.
                    w->setProperty("text", source.mid(1));
                } else {
                    // Without this check a text reworded in the code would still be measured here
                    // in its old wording, untranslated, and could pass.
                    QVERIFY2(textsOf(m_sources, "MainDialog").contains(source), qPrintable(source));
                    w->setProperty("text", translated("MainDialog", source));
                }
                // misfit() is called directly because the widget may be on a page that isn't
                // current, where misfitsUnder() would skip it.
                const QString fault = misfit(w);
                if (!fault.isEmpty())
                    faults << fault;
            }
        }
        dialog.hide();
    } else if (surface == QLatin1String("message boxes")) {
        // Every message-box call of the code as the program makes it, and
        // every text of the code as a box's message.
        int calls = 0;
        QSet<QString> seen;
        // One box serves all the texts: Init() gives it new contents, and misfitsUnder() measures
        // what its widgets hold at that moment.
        MsgDialog box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (const TsMessage& m : m_sources) {
            // Texts found only in forms are not tried as messages; the filter wants a location
            // that ends in .cpp and a line number.
            if (!m.locations.filter(QRegularExpression(QStringLiteral("\\.cpp:\\d+$"))).isEmpty()) {
                box.Init(QStringLiteral("Error"), translated(qPrintable(m.context), m.source),
                         QString(), QStringLiteral("OK"), QString());
                for (const QString& fault : misfitsUnder(&box))
                    if (!seen.contains(fault)) {
                        seen << fault;
                        faults << m.context + " message " + fault;
                    }
            }
            for (const QStringList& t : messageBoxCalls(m)) {
                ++calls;
                box.Init(t[0], t[1], t[2], t[3], t[4]);
                for (const QString& fault : misfitsUnder(&box))
                    if (!seen.contains(fault)) {
                        seen << fault;
                        faults << m.context + " box " + fault;
                    }
            }
        }
        // A floor against an empty pass: if messageBoxCalls() stopped recognising the calls, the
        // loop above would have nothing to check. Repeats of one call count too.
        QVERIFY2(calls >= 20, qPrintable(QString::number(calls)));
    } else if (surface == QLatin1String("MsgDialog")) {
        MsgDialog box(nullptr);
        // The notice has one button in the middle place, the confirmation below two at the sides.
        box.Init(translated("MainDialog", "Low Battery"), translated("MainDialog", "20% battery remaining"), QString(),
                 translated("MainDialog", "OK"), QString());
        faults << checkDialog(&box, locale, "MsgDialog-notice");
        box.Init(translated("MainDialog", "Power Off"), QString(), translated("MainDialog", "Yes"), QString(), translated("MainDialog", "No"));
        faults << checkDialog(&box, locale, "MsgDialog-confirmation");
    } else if (surface == QLatin1String("UploadDlg")) {
        UploadDlg wait(nullptr);
        QLabel* label = wait.findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(label);
        faults << checkDialog(&wait, locale, "UploadDlg", false);
        // The texts go through the same label in turn. The image name doesn't change, so the file
        // left at the end shows the last text.
        for (const QString& text : textsOf(m_sources, "UploadDlg")) {
            label->setText(translated("UploadDlg", text));
            faults << checkDialog(&wait, locale, "UploadDlg-waiting", false);
        }
    } else if (surface == QLatin1String("KeypadDlg")) {
        KeypadDlg keypad(nullptr);
        keypad.move(0, 350);
        auto* number = keypad.findChild<QPushButton*>(QStringLiteral("buttonNumber"));
        auto* shift = keypad.findChild<QPushButton*>(QStringLiteral("buttonShift"));
        faults << checkDialog(&keypad, locale, "KeypadDlg-lower");
        // Each click moves on from the state before, so the order matters: shift gives capitals,
        // number then gives digits, and shift pressed there gives symbols. click() works although
        // checkDialog() has hidden the keypad.
        shift->click();
        faults << checkDialog(&keypad, locale, "KeypadDlg-upper");
        number->click();
        faults << checkDialog(&keypad, locale, "KeypadDlg-digits");
        shift->click();
        faults << checkDialog(&keypad, locale, "KeypadDlg-symbols");
    } else if (surface == QLatin1String("NumKeypadDlg")) {
        NumKeypadDlg pad(nullptr);
        faults << checkDialog(&pad, locale, "NumKeypadDlg");
    } else if (surface == QLatin1String("TimeDlg")) {
        TimeDlg picker(nullptr);
        faults << checkDialog(&picker, locale, "TimeDlg");
    } else if (surface == QLatin1String("ZoneDlg")) {
        ZoneDlg picker(nullptr);
        faults << checkDialog(&picker, locale, "ZoneDlg");
    } else if (surface == QLatin1String("MailDlg")) {
        MailDlg mail(nullptr);
        faults << checkDialog(&mail, locale, "MailDlg");
    } else if (surface == QLatin1String("WifiPwdDlg")) {
        WifiPwdDlg password(nullptr);
        faults << checkDialog(&password, locale, "WifiPwdDlg");
    } else if (surface == QLatin1String("BtListDlg")) {
        BtListDlg list(nullptr);
        BtDevice printer;
        printer.mac = QStringLiteral("00:11:22:33:44:55");
        printer.name = QStringLiteral("BT-Printer");
        printer.rssi = -67;
        BtDevice silent;
        silent.mac = QStringLiteral("66:77:88:99:AA:BB");
        silent.name = QStringLiteral("Printer 2");
        // The lowest int, beside the ordinary -67, so that the list is laid out with both.
        silent.rssi = INT_MIN;
        list.Init({printer, silent});
        faults << checkDialog(&list, locale, "BtListDlg");
    } else if (surface == QLatin1String("versiondlg")) {
        versiondlg versions(nullptr);
        faults << checkDialog(&versions, locale, "versiondlg");
    } else if (surface == QLatin1String("history tables")) {
        // The person list, one child's tests and the result page with real
        // rows: two tests of one day and a long name.
        const QString longName = QStringLiteral("Maximiliana Konstantinopoulou-Wolkenstein");
        // Written before the window is made and the history opened. The first two records share
        // name, sex and birth date and form one person with two tests; Ann is the second person.
        // Hence the two rows expected in each table.
        m_hub.root->write("/root/CAMCFG/result.txt",
                          (longName + ",Female,2019-05-04|2024-12-31 08:05,-1.25,-0.50,180,+10.00,-10.00,90,63,Refer\n"
                           + longName + ",Female,2019-05-04|2024-12-31 23:59,+0.25,-0.00,5,-0.75,-1.25,175,58,Pass\n"
                           "Ann,Female,2019-01-01|2024-01-02 10:00,+1.00,-0.25,10,+0.50,-0.50,170,60\n")
                              .toUtf8());
        MainDialog dialog(nullptr);
        dialog.findChild<QTimer*>()->stop();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Ui_MainDialog* ui = dialog.ui();
        ui->stackedWidgetBase->setCurrentIndex(MainPages::BaseMain);
        ui->buttonHistory->click();
        QTableView* persons = ui->tableViewSearchResult;
        QCOMPARE(persons->model()->rowCount(), 2);
        // Column 1 holds the names and may be elided; in the other visible columns the text must
        // fit.
        faults << cellMisfits(persons, {1});
        dialog.grab().save(renderDir(locale) + "/history-list.png");
        // The row is searched by name, so the test doesn't depend on the order of the list.
        const QModelIndex longRow = persons->model()->match(persons->model()->index(0, 1), Qt::DisplayRole, longName).value(0);
        QVERIFY(longRow.isValid());
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the view.
        QTest::mouseClick(persons->viewport(), Qt::LeftButton, Qt::NoModifier, persons->visualRect(longRow).center());
        QCOMPARE(ui->tableViewUserDetail->model()->rowCount(), 2);
        faults << cellMisfits(ui->tableViewUserDetail, {});
        faults << misfitsUnder(ui->pageUserDetail);
        // A shortened name that fits is no misfit; this checks that the shortening carries its
        // mark.
        const QString detailName = elisionFault(ui->labelUserDetailName, longName);
        if (!detailName.isEmpty())
            faults << detailName;
        dialog.grab().save(renderDir(locale) + "/history-detail.png");

        // Set before pageResultShow(), after which the name label must show this name or a marked
        // start of it.
        g_pData->m_strName = longName;
        dialog.pageResultShow();
        faults << misfitsUnder(ui->pageResult);
        const QString resultName = elisionFault(ui->labelUserName, longName);
        if (!resultName.isEmpty())
            faults << resultName;
        dialog.grab().save(renderDir(locale) + "/result-long-name.png");
        dialog.hide();
    } else if (surface == QLatin1String("ProgressDlg")) {
        ProgressDlg progress(nullptr, translated("MainDialog", "Please wait"));
        faults << checkDialog(&progress, locale, "ProgressDlg");
        progress.startProgress(translated("MainDialog", "File is downloading, Please wait..."));
        // startProgress() has shown the dialog; stopping hides it, so that checkDialog() starts
        // from a hidden one.
        progress.stopProgress();
        faults << checkDialog(&progress, locale, "ProgressDlg-download");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join('\n')));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
