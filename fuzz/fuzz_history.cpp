// The history file: the reader and the readers of its records (history
// screens, report mail).
#include "core/gdata.h"
#include "mainwindow/historysearch.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    static GData* const hub = new GData;
    Fuzz::writeFile(QStringLiteral("/root/CAMCFG/result.txt"), Fuzz::bytes(data, size));

    const QString history = hub->readTestResult();
    const QStringList keys = HistorySearch::keys(history, QString());
    for (int i = 0; i < keys.size() && i < 8; ++i) {
        const QStringList k = HistorySearch::keyColumns(keys.at(i));
        if (k.size() != 3)
            Fuzz::fail("person row without three columns");
        for (const QString& values : HistorySearch::detailValues(history, k.at(0), k.at(1), k.at(2))) {
            const QStringList cells = HistorySearch::valueCells(values, QStringLiteral("N/A"));
            if (!cells.isEmpty() && cells.size() != 9)
                Fuzz::fail("detail row without nine cells");
        }
    }
    // A delete keeps every other person, each line ended.
    const QStringList removed = keys.mid(0, 1);
    const QString kept = HistorySearch::withoutKeys(history, removed);
    if (!kept.isEmpty() && !kept.endsWith(QLatin1Char('\n')))
        Fuzz::fail("kept history does not end a line");
    for (const QString& key : HistorySearch::keys(kept, QString())) {
        if (removed.contains(key))
            Fuzz::fail("a deleted person is still listed");
    }
    HistorySearch::exportTable(history, keys.mid(0, 2));

    // No recipient is set up: the report is built from the last record and
    // refused before anything is sent.
    hub->m_pCamCfg = nullptr;
    hub->smtpSendVideoReport(QString());
    return 0;
}
