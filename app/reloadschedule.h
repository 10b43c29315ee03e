#pragma once

// The schedule by which the start-up project is reopened, as the pages that
// edit it see it: reloading on or off, every N days, weeks (on chosen week
// days) or months from a first date at a time of day, the next reload that
// follows, and a notice for each of their changes. The auto-reloader keeps
// it; the shell hands it to the preferences.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <functional>
#include <optional>

class QObject;

namespace OV2 {

class ReloadSchedule
{
public:
    using WeekDays = std::array<bool, 7>; // Monday first, index = dayOfWeek - 1
    enum PeriodUnit { Days = 0, Weeks = 1, Months = 2 };
    // What a notice says changed, one value for each part of the schedule.
    enum class Change { Toggled, PeriodUnit, PeriodValue, WeekDays, Time, FromDate, NextReload };
    static constexpr int changeCount = int(Change::NextReload) + 1;

    virtual bool isAutoReloadToggled() const = 0;
    virtual QTime reloadTime() const = 0;
    virtual QDate reloadFromDate() const = 0;
    virtual int reloadPeriodUnit() const = 0;
    virtual int reloadPeriodValue() const = 0;
    virtual WeekDays reloadWeekDays() const = 0;
    // None when nothing is scheduled (weekly without a day).
    virtual std::optional<QDateTime> nextReloadDateTime() const = 0;

    // Each setter stores the value and recomputes the next reload; its
    // notice comes whether or not the value changed.
    virtual void setAutoReloadToggled(bool on) = 0;
    virtual void setReloadPeriodUnit(int unit) = 0;
    virtual void setReloadPeriodValue(int value) = 0;
    virtual void setReloadWeekDays(const WeekDays& days) = 0;
    virtual void setReloadTime(const QTime& time) = 0;
    virtual void setReloadFromDate(const QDate& date) = 0;

    // Calls changed on context's thread with each change of the schedule,
    // until context is destroyed.
    virtual void followChanges(QObject* context, std::function<void(Change)> changed) = 0;

protected:
    ~ReloadSchedule() = default;
};

} // namespace OV2
