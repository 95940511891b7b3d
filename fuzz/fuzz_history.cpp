// The history file: the reader and the readers of its records (history
// screens, report mail).
#include "core/gdata.h"
#include "mainwindow/historysearch.h"
#include "screening/historyrecords.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    static GData* const hub = new GData;
    Fuzz::writeFile(QStringLiteral("/root/CAMCFG/result.txt"), Fuzz::bytes(data, size));

    const QByteArray history = hub->readTestRecords();
    const HistorySearch::Persons persons = HistorySearch::keys(history, QString());
    for (int i = 0; i < persons.size() && i < 8; ++i) {
        for (int part = 0; part < 3; ++part)
            if (persons.column(i, part).size() > HistoryRecords::kFieldBytes)
                Fuzz::fail("person column beyond the field bound");
        for (const QByteArray& values : HistorySearch::detailValues(history, persons.key(i))) {
            const QStringList cells = HistorySearch::valueCells(values, QStringLiteral("N/A"));
            if (!cells.isEmpty() && cells.size() != 9)
                Fuzz::fail("detail row without nine cells");
        }
    }
    // A delete keeps every other person, each line ended.
    const QList<QByteArray> removed = persons.size() > 0 ? QList<QByteArray>{persons.key(0)} : QList<QByteArray>{};
    const QByteArray kept = HistorySearch::withoutKeys(history, removed);
    if (!kept.isEmpty() && !kept.endsWith('\n'))
        Fuzz::fail("kept history does not end a line");
    const HistorySearch::Persons left = HistorySearch::keys(kept, QString());
    for (int i = 0; i < left.size(); ++i) {
        if (removed.contains(left.key(i)))
            Fuzz::fail("a deleted person is still listed");
    }
    QList<QByteArray> chosen;
    for (int i = 0; i < persons.size() && i < 2; ++i)
        chosen << persons.key(i);
    HistorySearch::exportTable(history, chosen);

    // No recipient is set up: the report is built from the last record and
    // refused before anything is sent.
    hub->m_pCamCfg = nullptr;
    hub->smtpSendVideoReport(QString());
    return 0;
}
