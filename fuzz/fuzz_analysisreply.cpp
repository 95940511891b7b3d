// The analysis service's reply and the result values taken from it.
#include "core/gdata.h"
#include "fuzz/fuzzsupport.h"

#include <QRegularExpression>

namespace {

// A dioptre text: a sign and two decimals.
bool isDioptre(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-][0-9]+\\.[0-9]{2}$"));
    return re.match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::setUp();
    static GData* const hub = new GData;
    const QString reply = QString::fromUtf8(Fuzz::bytes(data, size));

    if (!isDioptre(hub->toOpticFloat(reply)))
        Fuzz::fail("toOpticFloat gave no dioptre text");
    if (hub->readAnalysisReply(reply) == 1) {
        for (const QString* v : {&hub->m_strOsSph, &hub->m_strOdSph, &hub->m_strOsCyl, &hub->m_strOdCyl}) {
            if (!isDioptre(*v))
                Fuzz::fail("result value is no dioptre text");
        }
    }
    return 0;
}
