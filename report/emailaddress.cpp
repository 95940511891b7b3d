/*
 * Stores the address and name exactly as given, without checks or trimming; the getters return
 * references that last only as long as the object.
 */
#include "report/emailaddress.h"

EmailAddress::EmailAddress(const QString& address, const QString& name)
    : name(name)
    , address(address)
{
}

void EmailAddress::setName(const QString& name) { this->name = name; }
void EmailAddress::setAddress(const QString& address) { this->address = address; }
const QString& EmailAddress::getName() const { return name; }
const QString& EmailAddress::getAddress() const { return address; }
