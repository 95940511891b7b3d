// Placeholders for hub operations whose subsystems are still being built.
// Each is weak: the subsystem's own definition replaces it at link time.
// This file goes away once every subsystem has landed.
#include "core/gdata.h"

// The attribute works symbol by symbol, so a strong definition takes over one function and leaves
// the others here. If that definition sits in a static library, the linker may not pull its object
// in, because the weak one already resolves the name.
#define PENDING __attribute__((weak))

PENDING void GData::FlashOn() {}
PENDING void GData::FlashOff() {}
PENDING int GData::getDOF() { return -1; }
PENDING int GData::initRangingSensor(int, unsigned char) { return -1; }
// A constant, not an error value like the -1 of initRangingSensor(): a caller cannot tell it from
// a real reading.
PENDING int GData::getDistance() { return 200; }
PENDING int GData::screenOff() { return -1; }
PENDING int GData::screenOn() { return -1; }
PENDING int GData::getUSBPresentState() { return 0; }
PENDING int GData::getBatteryPercent() { return 0; }
PENDING int GData::uploadAVIFile() { return 0; }
PENDING QString GData::toOpticFloat(QString text) { return text; }
PENDING void GData::betterData() {}
PENDING int GData::getMonthofAge() { return 0; }
PENDING int GData::calculateReferral() { return -1; }
PENDING bool GData::saveTestResult() { return false; }
PENDING QString GData::readTestResult() { return QString(); }
PENDING bool GData::saveDeleteResult(QString&) { return false; }
PENDING QString GData::getWIFIInfo() { return QString(); }
PENDING void GData::getRSSI() {}
PENDING bool GData::addWIFI(QString, QString) { return false; }
PENDING bool GData::switchWIFI(QString) { return false; }
PENDING bool GData::deleteWIFI(QString) { return false; }
PENDING bool GData::updateTimeFromeWeb() { return false; }
PENDING void GData::timerInternetTime() {}
// Failure is text here, so isEmpty() does not detect it, while printResult() below answers with an
// empty string.
PENDING QString GData::smtpSendReport() { return QStringLiteral("Fail"); }
PENDING QString GData::smtpSendVideoReport(QString) { return QStringLiteral("Fail"); }
PENDING QString GData::printResult() { return QString(); }
PENDING QString GData::printTestpage() { return QString(); }
PENDING QString GData::getRegionString(int) { return QStringLiteral("us"); }
PENDING int GData::versionListGet() { return -1; }
PENDING int GData::versionCheck() { return -1; }
// The two overloads are separate symbols: defining one elsewhere leaves the other answering -1.
PENDING int GData::versionCheck(QString) { return -1; }
PENDING void GData::timerVersionCheck() {}
PENDING int GData::versionDownlod() { return 0; }
