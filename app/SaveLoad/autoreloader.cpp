#include "app/SaveLoad/autoreloader.h"

namespace OV2 {

AutoReloader* AutoReloader::instance()
{
    static AutoReloader reloader;
    return &reloader;
}

void AutoReloader::setAutoReloadToggled(bool on)
{
    m_isAutoReloadToggled = on;
    emit isAutoReloadToggledChanged();
}

void AutoReloader::setReloadPeriodUnit(int unit)
{
    m_reloadPeriodUnit = unit;
    emit reloadPeriodUnitChanged();
}

void AutoReloader::setReloadPeriodValue(int value)
{
    m_reloadPeriodValue = value;
    emit reloadPeriodValueChanged();
}

void AutoReloader::setReloadWeekDays(const WeekDays& days)
{
    m_reloadWeekDays = days;
    emit reloadWeekDaysChanged();
}

void AutoReloader::setReloadTime(const QTime& time)
{
    m_reloadTime = time;
    emit reloadTimeChanged();
}

void AutoReloader::setReloadFromDate(const QDate& date)
{
    m_reloadFromDate = date;
    emit reloadFromDateChanged();
}

} // namespace OV2
