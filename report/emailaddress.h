/*
 * Carries the address and name of a mail's sender or recipient; both constructor arguments are
 * strings, so a swapped pair still compiles.
 */
#pragma once

#include <QObject>
#include <QString>

// One mail address with its display name.
class EmailAddress : public QObject
{
    Q_OBJECT
public:
    explicit EmailAddress(const QString& address = QString(), const QString& name = QString());

    void setName(const QString& name);
    void setAddress(const QString& address);
    const QString& getName() const;
    const QString& getAddress() const;

private:
    QString name;
    QString address;
};
