#include "src/core/base/processidentity.h"

#include <QDate>
#include <QSysInfo>
#include <QTime>
#include <QUuid>

namespace OV2 {

// Defined in one unit in this order, so each is built after what it reads.
QDateTime renderClockDate(QDate::currentDate(), QTime::currentTime());
QDateTime renderClockOrigin(renderClockDate);

const std::string computerName = QSysInfo::machineHostName().toStdString();
const std::string sessionId = QUuid::createUuid().toString().toStdString();
const char* const computerNameCStr = computerName.c_str();
const char* const sessionIdCStr = sessionId.c_str();

} // namespace OV2
