#pragma once

#include <QApplication>

class QTranslator;

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool switchLanguage(const QString& locale);
    // Locale for the settings' language value; "" when none applies.
    static QString localeForLanguage(const QString& language);

    QTranslator* m_pTranslator = nullptr;
};
