#pragma once

// The scheduled re-opening of the start-up project. For now it keeps the
// schedule and announces its changes; the settings store persists them.

#include <QDate>
#include <QObject>
#include <QTime>

#include <array>

namespace OV2 {

class AutoReloader : public QObject
{
    Q_OBJECT
public:
    using WeekDays = std::array<bool, 7>; // Monday first, index = dayOfWeek - 1

    // The one auto-reloader, created on first use.
    static AutoReloader* instance();

    bool isAutoReloadToggled() const { return m_isAutoReloadToggled; }
    QTime reloadTime() const { return m_reloadTime; }
    QDate reloadFromDate() const { return m_reloadFromDate; }
    int reloadPeriodUnit() const { return m_reloadPeriodUnit; }
    int reloadPeriodValue() const { return m_reloadPeriodValue; }
    WeekDays reloadWeekDays() const { return m_reloadWeekDays; }

    // Every setter stores and emits, whether or not the value changed.
    void setAutoReloadToggled(bool on);
    void setReloadPeriodUnit(int unit);
    void setReloadPeriodValue(int value);
    void setReloadWeekDays(const WeekDays& days);
    void setReloadTime(const QTime& time);
    void setReloadFromDate(const QDate& date);

signals:
    void reloadPeriodUnitChanged();
    void reloadPeriodValueChanged();
    void reloadWeekDaysChanged();
    void reloadTimeChanged();
    void reloadFromDateChanged();
    void isAutoReloadToggledChanged();

private:
    AutoReloader() = default;

    bool m_isAutoReloadToggled = false;
    QTime m_reloadTime;
    QDate m_reloadFromDate;
    int m_reloadPeriodUnit = 2;
    int m_reloadPeriodValue = 1;
    WeekDays m_reloadWeekDays{};
};

} // namespace OV2
