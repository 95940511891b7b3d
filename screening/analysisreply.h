#pragma once

#include <QString>

// The result values of a screening, as texts.
struct ResultValues
{
    QString osSph;
    QString odSph;
    QString osCyl;
    QString odCyl;
    QString pd;
    QString osAxis;
    QString odAxis;
};

// A reply of the analysis service, read once (and logged): "" is no reply;
// a reply whose values are all short numbers is a result; anything else is a
// message of the service.
class AnalysisReply
{
public:
    explicit AnalysisReply(const QString& reply);

    bool answered() const { return m_answered; }
    bool hasResult() const { return m_hasResult; }
    // The reply as the result page shows it ("No Response" for none).
    QString text() const { return m_text; }
    // The values as received (trimmed), only with hasResult(); shown()
    // gives them as the result page shows them.
    const ResultValues& values() const { return m_values; }

    // A dioptre as shown: a sign and two decimals ("-0.00" for none).
    static QString opticFloat(const QString& text);
    // The values as shown: dioptres through opticFloat, each axis adjusted
    // to its cylinder; the pd stays.
    static ResultValues shown(ResultValues values);

private:
    QString m_text;
    bool m_answered = false;
    bool m_hasResult = false;
    ResultValues m_values;
};
