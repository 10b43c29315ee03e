#pragma once

// The scheduled re-opening of the start-up project ("startupProjectPath"),
// so that an installation left running reloads its show: every N days,
// weeks (on chosen week days) or months from a first date, at a time of
// day. One instance, on the GUI thread; it writes every change of its
// schedule into the settings store it is given, and loadSettings reads them
// back. The pages that edit the schedule see it as a ReloadSchedule.

#include "app/reloadschedule.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace OV2 {

class Settings;

class AutoReloader : public QObject, public ReloadSchedule
{
    Q_OBJECT
public:
    // The current local date-time.
    using Clock = std::function<QDateTime()>;
    // Opens the project at the path and runs the completion once it is loaded
    // (never when the open is refused or fails).
    using ProjectOpener = std::function<void(const QString& path, std::function<void()> loaded)>;

    // The one auto-reloader, created on first use.
    static AutoReloader* instance();
    ~AutoReloader() override;

    // Reads the schedule from the settings, computes the next reload and,
    // when reloading is on, arms the timer; from then on each change is
    // stored in those settings. A period below 1 or a first date that is not
    // a valid date take their defaults (1, today).
    void loadSettings();
    // Each later change of the schedule is written into settings (none once
    // it is gone, or with nullptr), instead of the store given before.
    void storeChangesIn(Settings* settings);

    bool isAutoReloadToggled() const override { return m_isAutoReloadToggled; }
    QTime reloadTime() const override { return m_reloadTime; }
    QDate reloadFromDate() const override { return m_reloadFromDate; }
    int reloadPeriodUnit() const override { return m_reloadPeriodUnit; }
    int reloadPeriodValue() const override { return m_reloadPeriodValue; }
    WeekDays reloadWeekDays() const override { return m_reloadWeekDays; }
    // None when nothing is scheduled (weekly without a day).
    std::optional<QDateTime> nextReloadDateTime() const override { return m_nextReloadDateTime; }

    // Each setter stores, recomputes the next reload, re-arms the timer when
    // reloading is on (switching off stops it) and emits its signal, whether
    // or not the value changed.
    void setAutoReloadToggled(bool on) override;
    void setReloadPeriodUnit(int unit) override;
    void setReloadPeriodValue(int value) override;
    void setReloadWeekDays(const WeekDays& days) override;
    void setReloadTime(const QTime& time) override;
    void setReloadFromDate(const QDate& date) override;

    // Each of the seven change signals below reaches changed with its part
    // of the schedule.
    void followChanges(QObject* context, std::function<void(Change)> changed) override;

    // Where the reloader reads the time and how it opens the project; an
    // empty function puts the default back (local time, the main window's
    // project manager).
    void setClock(Clock clock);
    void setProjectOpener(ProjectOpener opener);

    bool isReloadTimerActive() const { return m_timer.isActive(); }
    int reloadTimerInterval() const { return m_timer.interval(); }

    // The longest single wait of the timer: a later reload is reached in
    // several waits, each checked against the clock, so that a reload days
    // away still happens at its time when the clock is set or the machine
    // sleeps in between.
    static constexpr int longestWaitMs = 60 * 60 * 1000;

signals:
    void reloadPeriodUnitChanged();
    void reloadPeriodValueChanged();
    void reloadWeekDaysChanged();
    void reloadTimeChanged();
    void reloadFromDateChanged();
    void isAutoReloadToggledChanged();
    void nextReloadDateTimeChanged();

private slots:
    void onReloadTimerTimeout();

private:
    AutoReloader();

    QDateTime now() const;
    // The schedule's first reload (first date at the reload time), with a
    // first date that is not valid taken as today.
    QDateTime scheduleStart() const;
    int period() const { return m_reloadPeriodValue >= 1 ? m_reloadPeriodValue : 1; }
    void updateNextReloadDateTime();
    void computeNextWeeklyReload();
    void restartReloadTimer();
    void afterSetter();
    void reload();

    std::vector<QMetaObject::Connection> m_storeConnections;

    bool m_isAutoReloadToggled = false;
    std::optional<QDateTime> m_nextReloadDateTime;
    QTime m_reloadTime;
    QDate m_reloadFromDate;
    int m_reloadPeriodUnit = Months;
    int m_reloadPeriodValue = 1;
    WeekDays m_reloadWeekDays{};
    QTimer m_timer;
    Clock m_clock;
    // While set, now() is one millisecond later: the reload being made is
    // behind the schedule.
    bool m_pastDue = false;
    ProjectOpener m_opener;
};

} // namespace OV2
