/*
 * Turns the settings' language value into a locale name and swaps the installed translator for the
 * one embedded under that name.
 */
#include "core/application.h"

#include <QLocale>
#include <QTranslator>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

QString Application::localeForLanguage(const QString& language)
{
    if (language == QLatin1String("English"))
        return QStringLiteral("en_US");
    if (language == QLatin1String("Chinese"))
        return QStringLiteral("zh_CN");
    if (language == QLatin1String("Spanish"))
        return QStringLiteral("es_ES");
    return QString();
}

bool Application::switchLanguage(const QString& locale)
{
    // The old translator goes before the new one loads, so a failed load does not leave the
    // previous language showing.
    if (m_pTranslator) {
        removeTranslator(m_pTranslator);
        m_pTranslator->deleteLater();
        m_pTranslator = nullptr;
    }
    // Takes effect even when the load below fails and false is returned.
    QLocale::setDefault(QLocale(locale));
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral(":/i18n/app_%1.qm").arg(locale))) {
        installTranslator(translator);
        m_pTranslator = translator;
        return true;
    }
    translator->deleteLater();
    return false;
}
