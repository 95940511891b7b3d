// The translation files: in step with the texts of the code, complete in
// Chinese and Spanish, the entries that must read a given way, and what
// lrelease reports when it compiles them.

#include "tests/i18n/tsfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

using Key = QPair<QString, QString>;  // context, source

// Entries whose translation stays empty, so that the source shows: three in
// both files, and the texts the Spanish file leaves in English.
QSet<Key> intendedEmpty(const QString& locale)
{
    // Keyed by context and source. These three hold for each locale passed in; Spanish adds 14 of
    // the MainDialog context and so has 17.
    QSet<Key> keys{
        {"MainDialog", "Please wait"},
        {"FirmwareUpgrader", "Current version is up to date"},
        {"FirmwareUpgrader", "New version available: %1"},
    };
    if (locale == QLatin1String("es_ES")) {
        // These must match the sources to the character, trailing spaces included, such as the one
        // after "so that": the lookups compare whole strings.
        const char* const english[] = {
            "AUTO OFF",
            "AUTO ON",
            "false referrals.",
            "Connect to the unsafe network?",
            "Network is not ready!",
            "Camera Open Failed!",
            "Auto-Poweroff",
            "Message",
            "Delete Failed!",
            "In regions/countries where these is universal healthcare, you can choose",
            "the \"Matta/Silbert\". It may be beneficial to optimise sensitivity, so that ",
            "more children enter into optometry care and few problems are missed.",
            "Arnold is best at maximizing sensitivity and specificity for the latest AAPOS ",
            "referral criteria.You can choose “Arnold” for routine check.",
        };
        for (const char* source : english)
            keys.insert({QStringLiteral("MainDialog"), QString::fromUtf8(source)});
    }
    return keys;
}

QString describe(const TsMessage& m)
{
    return QStringLiteral("%1 \"%2\"").arg(m.context, m.source);
}

}  // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void filesInStepWithTheCode();
    void everyTextTranslated_data();
    void everyTextTranslated();
    void tellingEntries_data();
    void tellingEntries();
    void lreleaseReportsOnlyTheIntendedUntranslated_data();
    void lreleaseReportsOnlyTheIntendedUntranslated();

private:
    // Filled once in initTestCase(); the tests only read it.
    QList<TsMessage> m_sources;
};

void TestTranslations::initTestCase()
{
    QString error;
    m_sources = TsFile::sourceTexts(&error);
    // When initTestCase() fails, QtTest doesn't run the test functions, so none of them works on
    // an empty list.
    QVERIFY2(!m_sources.isEmpty(), qPrintable(error));
    QSet<QString> contexts;
    for (const TsMessage& m : m_sources)
        contexts << m.context;
    // The form, the dialogs and the classes whose texts the device shows.
    const QStringList expected{"MainDialog", "KeypadDlg", "ZoneDlg",   "NumKeypadDlg", "versiondlg",
                               "UploadDlg",  "GData",     "TimeDlg",   "MsgDialog",    "BtListDlg",
                               "MailDlg",    "WifiPwdDlg", "ProgressDlg", "FirmwareUpgrader"};
    // Checks one way: the expected contexts must occur, further ones are allowed. Without it, a
    // class whose texts weren't collected would simply have no row in everyTextTranslated().
    for (const QString& context : expected)
        QVERIFY2(contexts.contains(context), qPrintable(context));
}

void TestTranslations::filesInStepWithTheCode()
{
    // lupdate run on copies of the files changes nothing: no text of the
    // code is missing and none is left that the code no longer has.
    QTemporaryDir dir;
    // lupdate rewrites the files it is given, so it gets copies and the committed files stay as
    // they are.
    QStringList copies;
    for (const QString& locale : TsFile::locales()) {
        const QString copy = dir.filePath(QStringLiteral("app_%1.ts").arg(locale));
        QVERIFY(QFile::copy(TsFile::committedPath(locale), copy));
        copies << copy;
    }
    QString output;
    // The two arguments keep line numbers out of the copies; the comparison below doesn't look at
    // locations.
    QVERIFY2(TsFile::runLupdate(copies, {QStringLiteral("-locations"), QStringLiteral("none")}, &output),
             qPrintable(output));
    for (int i = 0; i < copies.size(); ++i) {
        QString error;
        // The copies were made in the order of locales(), so index i stands for the same locale in
        // both lists.
        const QList<TsMessage> before = TsFile::read(TsFile::committedPath(TsFile::locales()[i]), &error);
        const QList<TsMessage> after = TsFile::read(copies[i], &error);
        // Only the copy is checked for being empty. A committed file that couldn't be read gives
        // an empty before, and its texts then show up below as new.
        QVERIFY2(!after.isEmpty(), qPrintable(error));
        QStringList changes;
        // Indexed by context and source, so that the order of the entries in the two files doesn't
        // matter.
        QHash<Key, TsMessage> old;
        for (const TsMessage& m : before)
            old.insert({m.context, m.source}, m);
        for (const TsMessage& m : after) {
            // An entry that lupdate marks as vanished is still in the file, but with another type.
            // It is therefore found here as a change and not by the count below.
            const auto it = old.constFind({m.context, m.source});
            if (it == old.constEnd())
                changes << QStringLiteral("new text %1").arg(describe(m));
            else if (it->type != m.type || it->translation != m.translation)
                changes << QStringLiteral("%1 becomes %2").arg(describe(m), m.type.isEmpty() ? "finished" : m.type);
        }
        // The loop goes over the entries after the run and can't see one that was dropped. With
        // 300 before and 299 after, this adds "300 entries become 299".
        if (before.size() != after.size())
            changes << QStringLiteral("%1 entries become %2").arg(before.size()).arg(after.size());
        QVERIFY2(changes.isEmpty(), qPrintable(TsFile::locales()[i] + ": " + changes.join("; ")
                                               + " (run cmake --build build --target lupdate)"));
    }
}

void TestTranslations::everyTextTranslated_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("context");
    // Each context once, in the order in which the sources first mention it.
    QStringList contexts;
    for (const TsMessage& m : m_sources)
        if (!contexts.contains(m.context))
            contexts << m.context;
    // English has no rows here: apart from two messages its entries are left untranslated and show
    // their source.
    for (const QString& locale : {QStringLiteral("zh_CN"), QStringLiteral("es_ES")})
        for (const QString& context : contexts)
            QTest::newRow(qPrintable(locale + " " + context)) << locale << context;
}

void TestTranslations::everyTextTranslated()
{
    QFETCH(QString, locale);
    QFETCH(QString, context);
    QString error;
    const QList<TsMessage> file = TsFile::read(TsFile::committedPath(locale), &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    // Vanished and obsolete entries go in as well; active() tells them apart below.
    QHash<Key, TsMessage> entries;
    for (const TsMessage& m : file)
        entries.insert({m.context, m.source}, m);
    const QSet<Key> empty = intendedEmpty(locale);
    QStringList faults;
    // Goes from the code to the file, so a text that the file lacks is noticed. Entries that only
    // the file has are a matter for filesInStepWithTheCode().
    for (const TsMessage& source : m_sources) {
        if (source.context != context)
            continue;
        const Key key{source.context, source.source};
        // The order of the branches below matters: an intended empty entry is settled before the
        // test for empty ones, which would report it, and before the test for unfinished ones.
        const auto it = entries.constFind(key);
        if (it == entries.constEnd() || !it->active()) {
            faults << QStringLiteral("missing: ") + describe(source);
        } else if (empty.contains(key)) {
            if (!it->translation.isEmpty())
                faults << QStringLiteral("should stay empty: ") + describe(source);
        } else if (it->translation.isEmpty()) {
            faults << QStringLiteral("empty: ") + describe(source);
        } else if (!it->finished()) {
            faults << QStringLiteral("unfinished: ") + describe(source);
        } else if (it->translation.count(QStringLiteral("%1")) != source.source.count(QStringLiteral("%1"))) {
            // The number of "%1" must agree: "Version: %1" needs one in its translation too, or
            // arg() has no place to put the value.
            faults << QStringLiteral("place marker lost: ") + describe(source);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// A row gives a text and what the user sees for it. For an entry left empty that is the source
// itself, so source and shown are equal there.
void TestTranslations::tellingEntries_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shown");
    struct Row
    {
        const char* name;
        const char* locale;
        const char* context;
        const char* source;
        const char* shown;
    };
    // The blank expected for "false referrals." in Chinese is a single space and not an empty
    // text; an empty one would fall back to the English source. Newlines in the last column are
    // part of the translation and set where the text breaks.
    const Row rows[] = {
        {"en: brightness message wraps after ambient", "en_US", "MainDialog",
         "Please lower the ambient brightness to below 20", "Please lower the ambient \nbrightness to below 20"},
        {"en: cross message wraps after cross", "en_US", "MainDialog", "Please move the cross sign to the center",
         "Please move the cross \nsign to the center"},
        {"en: every other text shows its source", "en_US", "MainDialog", "Yes", "Yes"},
        {"en: hub texts show their source", "en_US", "GData", "Fail", "Fail"},
        {"zh: brightness message", "zh_CN", "MainDialog", "Please lower the ambient brightness to below 20",
         "请将环境亮度\n调低至20以下"},
        {"es: brightness message", "es_ES", "MainDialog", "Please lower the ambient brightness to below 20",
         "Baja el brillo a <20"},
        {"zh: cross message", "zh_CN", "MainDialog", "Please move the cross sign to the center",
         "请将十字标志\n移至中心位置"},
        {"es: cross message", "es_ES", "MainDialog", "Please move the cross sign to the center",
         "Mueve la cruz al centro"},
        {"zh: automatic start off", "zh_CN", "MainDialog", "AUTO OFF", "手动"},
        {"zh: automatic start on", "zh_CN", "MainDialog", "AUTO ON", "自动"},
        {"es: automatic start off unchanged", "es_ES", "MainDialog", "AUTO OFF", "AUTO OFF"},
        {"es: automatic start on unchanged", "es_ES", "MainDialog", "AUTO ON", "AUTO ON"},
        {"zh: screening results on one line", "zh_CN", "MainDialog", "Screening\nresults", "筛查结果"},
        {"es: screening results on two lines", "es_ES", "MainDialog", "Screening\nresults",
         "Resultados\nde cribado"},
        {"zh: product model", "zh_CN", "MainDialog", "Product Model: 7T-Q52", "产品型号： 7T-Q52"},
        {"es: product model", "es_ES", "MainDialog", "Product Model: 7T-Q52", "Modelo: 7T-Q52"},
        {"zh: yes", "zh_CN", "MainDialog", "Yes", "确认"},
        {"zh: no", "zh_CN", "MainDialog", "No", "取消"},
        {"es: yes", "es_ES", "MainDialog", "Yes", "Sí"},
        {"es: no", "es_ES", "MainDialog", "No", "No"},
        {"zh: pass", "zh_CN", "MainDialog", "Pass", "通过"},
        {"zh: refer", "zh_CN", "MainDialog", "Refer", "转诊"},
        {"es: pass", "es_ES", "MainDialog", "Pass", "Aprobado"},
        {"es: refer", "es_ES", "MainDialog", "Refer", "Derivar"},
        {"zh: not available", "zh_CN", "MainDialog", "N/A", "N/A"},
        {"es: not available", "es_ES", "MainDialog", "N/A", "N/D"},
        {"zh: last Arthur2 line is a blank", "zh_CN", "MainDialog", "false referrals.", " "},
        {"es: last Arthur2 line unchanged", "es_ES", "MainDialog", "false referrals.", "false referrals."},
        {"zh: please wait stays empty", "zh_CN", "MainDialog", "Please wait", "Please wait"},
        {"es: please wait stays empty", "es_ES", "MainDialog", "Please wait", "Please wait"},
        {"zh: upgrader up to date stays empty", "zh_CN", "FirmwareUpgrader", "Current version is up to date",
         "Current version is up to date"},
        {"es: upgrader new version stays empty", "es_ES", "FirmwareUpgrader", "New version available: %1",
         "New version available: %1"},
        {"zh: criterion names", "zh_CN", "MainDialog", "Matta/Silbert", "Matta/Silbert"},
        {"es: criterion names", "es_ES", "MainDialog", "Arthur2", "Arthur2"},
        {"zh: value captions", "zh_CN", "MainDialog", "AXIS", "AXIS"},
        {"es: value captions", "es_ES", "MainDialog", "IPD", "IPD"},
        {"zh: keys type latin letters", "zh_CN", "KeypadDlg", "q", "q"},
        {"es: digits", "es_ES", "NumKeypadDlg", "7", "7"},
        {"es: power-off caption stays English", "es_ES", "MainDialog", "Auto-Poweroff", "Auto-Poweroff"},
        {"es: unsafe network question stays English", "es_ES", "MainDialog", "Connect to the unsafe network?",
         "Connect to the unsafe network?"},
        {"es: network not ready stays English", "es_ES", "MainDialog", "Network is not ready!", "Network is not ready!"},
        {"es: camera failure stays English", "es_ES", "MainDialog", "Camera Open Failed!", "Camera Open Failed!"},
        {"es: message title stays English", "es_ES", "MainDialog", "Message", "Message"},
        {"es: delete failure stays English", "es_ES", "MainDialog", "Delete Failed!", "Delete Failed!"},
        {"zh: the same messages translated", "zh_CN", "MainDialog", "Connect to the unsafe network?",
         "连接到不安全的网络？"},
        {"es: Matta/Silbert prose stays English", "es_ES", "MainDialog",
         "more children enter into optometry care and few problems are missed.",
         "more children enter into optometry care and few problems are missed."},
        {"zh: mail host failure", "zh_CN", "GData", "Failed to connect to host!", "连接主机失败！"},
        {"es: mail host failure", "es_ES", "GData", "Failed to connect to host!", "Error al conectar al servidor"},
        {"zh: mail login failure", "zh_CN", "GData", "Failed to login!", "登陆失败！"},
        {"es: mail login failure", "es_ES", "GData", "Failed to login!", "Error al iniciar sesión"},
        {"zh: mail send failure", "zh_CN", "GData", "Failed to send mail!", "发送邮件失败！"},
        {"es: mail send failure", "es_ES", "GData", "Failed to send mail!", "Error al enviar correo"},
        {"zh: attachment failure", "zh_CN", "GData", "Failed to open attachment file", "打开附件文件失败"},
        {"es: attachment failure", "es_ES", "GData", "Failed to open attachment file", "Error al abrir el adjunto"},
        {"zh: video mail failure", "zh_CN", "GData", "Fail", "失败"},
        {"es: video mail failure", "es_ES", "GData", "Fail", "Error"},
        {"zh: printer open failure", "zh_CN", "GData", "Open printer failed", "打开打印机失败"},
        {"es: printer open failure", "es_ES", "GData", "Open printer failed", "No se pudo abrir la impresora"},
        {"zh: printer init failure", "zh_CN", "GData", "Printer init failed", "打印机初始化失败"},
        {"es: printer init failure", "es_ES", "GData", "Printer init failed", "Error al inicializar la impresora"},
        {"es: Arnold prose stays English", "es_ES", "MainDialog",
         "referral criteria.You can choose “Arnold” for routine check.",
         "referral criteria.You can choose “Arnold” for routine check."},
    };
    // Source and shown are converted as UTF-8, which the Chinese texts, the accented letters and
    // the curly quotes need.
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.locale << r.context << QString::fromUtf8(r.source) << QString::fromUtf8(r.shown);
}

void TestTranslations::tellingEntries()
{
    QFETCH(QString, locale);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, shown);
    // As the program shows it: the compiled file, an empty translation
    // falling back to the source.
    QTranslator translator;
    // Loaded but not installed: the translator is asked directly, so a row leaves nothing behind
    // for the next one.
    QVERIFY(translator.load(QStringLiteral(":/i18n/app_%1.qm").arg(locale)));
    QString text = translator.translate(qPrintable(context), source.toUtf8().constData());
    // QTranslator gives an empty string for a text it doesn't have, whereas
    // QCoreApplication::translate() returns the source. This step does the same for the direct
    // call.
    if (text.isEmpty())
        text = source;
    QCOMPARE(text, shown);
}

void TestTranslations::lreleaseReportsOnlyTheIntendedUntranslated_data()
{
    QTest::addColumn<QString>("locale");
    for (const QString& locale : TsFile::locales())
        QTest::newRow(qPrintable(locale)) << locale;
}

void TestTranslations::lreleaseReportsOnlyTheIntendedUntranslated()
{
    QFETCH(QString, locale);
    QString error;
    const QList<TsMessage> file = TsFile::read(TsFile::committedPath(locale), &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    // active counts the entries that take part in the compilation, untranslated those that
    // lrelease should leave out. Its report is checked against both.
    int active = 0;
    int untranslated = 0;
    QStringList translated;
    const QSet<Key> empty = intendedEmpty(locale);
    for (const TsMessage& m : file) {
        // Vanished and obsolete entries don't go into the compiled file, so they must not enter
        // the counts.
        if (!m.active())
            continue;
        ++active;
        if (!m.translation.isEmpty())
            translated << m.source;
        // Adds 1 for an intended empty entry without looking at its translation. A further entry
        // left empty by mistake isn't counted here, so the figures in the report then disagree.
        untranslated += empty.contains({m.context, m.source});
    }
    // English holds only the two aiming messages; the others only leave
    // the intended entries untranslated.
    if (locale == QLatin1String("en_US"))
        untranslated = active - 2;
    // With 300 active entries untranslated is now 298, which leaves two to be generated. The list
    // is compared in file order, so these two must also stand in this order in the file.
    if (locale == QLatin1String("en_US"))
        QCOMPARE(translated, (QStringList{"Please lower the ambient brightness to below 20",
                                          "Please move the cross sign to the center"}));

    QTemporaryDir dir;
    QString report;
    // The compiled file goes to the temporary directory and disappears with it; only the report is
    // used.
    QVERIFY2(TsFile::runLrelease(TsFile::committedPath(locale), dir.filePath("out.qm"), &report), qPrintable(report));
    // Captures the total, the finished and the unfinished count. A report worded differently fails
    // the match below instead of passing unread.
    const QRegularExpression generated(QStringLiteral("Generated (\\d+) translation\\(s\\) \\((\\d+) finished and (\\d+) unfinished\\)"));
    const QRegularExpressionMatch g = generated.match(report);
    QVERIFY2(g.hasMatch(), qPrintable(report));
    // lrelease also compiles a translation still marked unfinished and counts it here, so the
    // figure must be 0.
    QCOMPARE(g.captured(3).toInt(), 0);
    // For Spanish with 300 active entries, 17 of them intended to be empty, 283 must be generated.
    QCOMPARE(g.captured(1).toInt(), active - untranslated);
    const QRegularExpressionMatch ignored
        = QRegularExpression(QStringLiteral("Ignored (\\d+) untranslated source text")).match(report);
    // The line about ignored texts may be absent when there are none, so no match counts as 0.
    QCOMPARE(ignored.hasMatch() ? ignored.captured(1).toInt() : 0, untranslated);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
