// The reload schedule against a clock the test sets, and the timer that
// reaches it.

#include "app/SaveLoad/autoreloader.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QSignalSpy>

namespace {

using OV2::AutoReloader;

// Tests the reload schedule without waiting for real time. The reloader is a single shared object,
// so each test gives it a clock, a project opener and the settings store, and takes them away
// again at the end. Setting the schedule computes the next reload from the clock; switching the
// reloader on arms a timer for it. A test then moves the clock by the timer's interval and calls
// the timeout itself, which opens the start-up project through the opener and plans the next
// reload. The opener keeps the loaded callback, so the test decides when a load ends, or that it
// never does.
class AutoReloaderTest : public ::testing::Test
{
protected:
    // The reloader keeps its state from one test to the next, so it is switched off and the
    // start-up path is cleared here. Otherwise an earlier test's project could be opened by this
    // one.
    void SetUp() override
    {
        // The program's store, as the main window hands it over.
        reloader->storeChangesIn(&OV2::currentSettings());
        reloader->setClock([this] { return clock; });
        reloader->setProjectOpener([this](const QString& path, std::function<void()> loaded) {
            // Nothing is loaded: the path is noted and the completion is kept for the test to
            // call.
            opened.append(path);
            pending = std::move(loaded);
        });
        reloader->setAutoReloadToggled(false);
        store().remove("startupProjectPath");
    }
    // The clock and the opener capture this fixture, so they must be taken from the shared
    // reloader before the fixture is destroyed. Switching off comes first, so that no running
    // timer can reach them in between.
    void TearDown() override
    {
        reloader->setAutoReloadToggled(false);
        reloader->setClock({});
        reloader->setProjectOpener({});
        reloader->storeChangesIn(nullptr);
        store().remove("startupProjectPath");
    }
    static QSettings& store() { return OV2::currentSettings().store(); }

    // Each setter takes effect by itself, so the reloader passes through mixed schedules on the
    // way. What the tests read is the state after the last one.
    void schedule(int unit, int period, AutoReloader::WeekDays days, QTime time, QDate first)
    {
        reloader->setReloadPeriodUnit(unit);
        reloader->setReloadPeriodValue(period);
        reloader->setReloadWeekDays(days);
        reloader->setReloadTime(time);
        reloader->setReloadFromDate(first);
    }
    // The timer's end, as if its wait had passed.
    void fire()
    {
        clock = clock.addMSecs(reloader->reloadTimerInterval());
        QMetaObject::invokeMethod(reloader, "onReloadTimerTimeout");
    }

    AutoReloader* reloader = AutoReloader::instance();
    // A Wednesday at nine in the morning, which the expected dates below are counted from.
    QDateTime clock{QDate(2026, 3, 4), QTime(9, 0)};
    QStringList opened;
    // Stays empty until a project is opened; never calling it stands for a load that does not
    // finish.
    std::function<void()> pending;
};

// The flags run from Monday to Sunday, so the fourth is Thursday and the last two are the weekend.
constexpr AutoReloader::WeekDays weekdays = {true, true, true, true, true, false, false};
constexpr AutoReloader::WeekDays mondays = {true, false, false, false, false, false, false};
constexpr AutoReloader::WeekDays thursdays = {false, false, false, true, false, false, false};

TEST_F(AutoReloaderTest, NextReloadOfEachKindOfSchedule)
{
    struct Case
    {
        const char* what;
        int unit;
        AutoReloader::WeekDays days;
        QTime time;
        QDate first;
        QDateTime now;
        QDateTime next;
    };
    const QTime t8(8, 0), t9(9, 0), t6(6, 0);
    // Weekdays count for weekly schedules alone: the February case lands on 28 March 2026, a
    // Saturday whose flag is off. That case also shows that months are added step by step: 31
    // January becomes 28 February, and then 28 March instead of the 31st. With the same clock, a
    // weekly start on Saturday 7 February gives Monday 9 March, where a start on Monday 2 February
    // gives Thursday 5 March.
    const Case cases[] = {
        {"days, after today's time", AutoReloader::Days, weekdays, t8, QDate(2026, 3, 4),
         QDateTime(QDate(2026, 3, 4), t9), QDateTime(QDate(2026, 3, 5), t8)},
        {"days, before today's time", AutoReloader::Days, weekdays, t8, QDate(2026, 3, 4),
         QDateTime(QDate(2026, 3, 4), QTime(7, 0)), QDateTime(QDate(2026, 3, 4), t8)},
        {"days, first date ahead", AutoReloader::Days, weekdays, t8, QDate(2026, 4, 10),
         QDateTime(QDate(2026, 3, 4), t9), QDateTime(QDate(2026, 4, 10), t8)},
        {"days, years back", AutoReloader::Days, weekdays, t8, QDate(2016, 3, 4),
         QDateTime(QDate(2026, 3, 4), t9), QDateTime(QDate(2026, 3, 5), t8)},
        {"months, clipped at February", AutoReloader::Months, weekdays, t6, QDate(2026, 1, 31),
         QDateTime(QDate(2026, 3, 15), t9), QDateTime(QDate(2026, 3, 28), t6)},
        {"months, leap year", AutoReloader::Months, weekdays, t6, QDate(2028, 1, 31),
         QDateTime(QDate(2028, 3, 15), t9), QDateTime(QDate(2028, 3, 29), t6)},
        {"weeks, Wednesday after the time", AutoReloader::Weeks, weekdays, t9, QDate(2026, 2, 2),
         QDateTime(QDate(2026, 3, 4), QTime(10, 0)), QDateTime(QDate(2026, 3, 5), t9)},
        {"weeks, Friday after the time", AutoReloader::Weeks, weekdays, t9, QDate(2026, 2, 2),
         QDateTime(QDate(2026, 3, 6), QTime(10, 0)), QDateTime(QDate(2026, 3, 9), t9)},
        {"weeks, Wednesday before the time", AutoReloader::Weeks, weekdays, t9, QDate(2026, 2, 2),
         QDateTime(QDate(2026, 3, 4), QTime(8, 0)), QDateTime(QDate(2026, 3, 4), t9)},
        {"weeks, first date a Saturday", AutoReloader::Weeks, weekdays, t9, QDate(2026, 2, 7),
         QDateTime(QDate(2026, 3, 4), QTime(10, 0)), QDateTime(QDate(2026, 3, 9), t9)},
        // 2026 has 53 ISO weeks: 28 December 2026 to 3 January 2027 is the
        // 53rd, the next Monday opens week 1 of 2027.
        {"weeks, across the ISO year end", AutoReloader::Weeks, mondays, t9, QDate(2026, 12, 1),
         QDateTime(QDate(2026, 12, 31), QTime(10, 0)), QDateTime(QDate(2027, 1, 4), t9)},
        // 31 December 2025 is in week 1 of ISO year 2026, like the next day.
        {"weeks, ISO year ahead of the calendar", AutoReloader::Weeks, thursdays, t9, QDate(2025, 12, 1),
         QDateTime(QDate(2025, 12, 31), QTime(10, 0)), QDateTime(QDate(2026, 1, 1), t9)},
    };
    for (const Case& c : cases) {
        // The clock is set before the schedule, because the setters compute the next reload from
        // it at once.
        clock = c.now;
        schedule(c.unit, 1, c.days, c.time, c.first);
        // Stops here if there is no date, since the next line dereferences it; a wrong date lets
        // the remaining cases run.
        ASSERT_TRUE(reloader->nextReloadDateTime()) << c.what;
        EXPECT_EQ(*reloader->nextReloadDateTime(), c.next)
            << c.what << ": " << reloader->nextReloadDateTime()->toString(Qt::ISODate).toStdString();
    }
}

// Losing the last weekday is a change like any other: the date goes from a value to none, and
// listeners must hear of it once or they would go on showing the old date.
TEST_F(AutoReloaderTest, WeeksWithoutADayHaveNoReloadAndStillSaySo)
{
    schedule(AutoReloader::Weeks, 1, weekdays, QTime(9, 0), QDate(2026, 2, 2));
    // Made after the first schedule is complete, so the setters' own signals are not counted.
    QSignalSpy changed(reloader, &AutoReloader::nextReloadDateTimeChanged);
    reloader->setReloadWeekDays({});
    EXPECT_FALSE(reloader->nextReloadDateTime());
    EXPECT_EQ(changed.count(), 1);
    reloader->setAutoReloadToggled(true);
    // Switched on but without a date to wait for, so no timer is armed.
    EXPECT_FALSE(reloader->isReloadTimerActive());
}

// A step of zero or less never moves a date past the present, so a loop that adds periods until it
// gets there would not end. Values from the store and values from the setters both have to be
// brought into range.
TEST_F(AutoReloaderTest, DamagedStoredScheduleTakesDefaultsInsteadOfHanging)
{
    store().setValue("autoreload", false);
    store().setValue("autoreloadUnit", 0);
    store().setValue("autoreloadPeriod", 0);
    store().setValue("autoreloadDate", QStringLiteral("not a date"));
    store().setValue("autoreloadTime", QTime(8, 0));
    store().setValue("autoreloadDays", QVariantList{false, true});
    reloader->loadSettings();
    EXPECT_EQ(reloader->reloadPeriodValue(), 1);
    // A date that cannot be read becomes the clock's today, not the computer's.
    EXPECT_EQ(reloader->reloadFromDate(), clock.date());
    // The two stored days, the defaults for the five others.
    const AutoReloader::WeekDays expected = {false, true, true, true, true, false, false};
    EXPECT_EQ(reloader->reloadWeekDays(), expected);
    ASSERT_TRUE(reloader->nextReloadDateTime());
    // Today's 8:00 is already an hour past on the test's clock, so the reload falls on the next
    // day.
    EXPECT_EQ(*reloader->nextReloadDateTime(), QDateTime(QDate(2026, 3, 5), QTime(8, 0)));

    // A period below 1 given to a setter does not hang the loops either.
    for (int unit : {AutoReloader::Days, AutoReloader::Weeks, AutoReloader::Months}) {
        reloader->setReloadPeriodUnit(unit);
        // A negative period and then an invalid date, for each unit in turn, as each unit steps
        // through the calendar in its own way.
        reloader->setReloadPeriodValue(-3);
        reloader->setReloadFromDate(QDate());
        ASSERT_TRUE(reloader->nextReloadDateTime()) << unit;
        EXPECT_GE(*reloader->nextReloadDateTime(), clock) << unit;
    }
    // The store is shared with the other tests, so the damaged values must not stay in it.
    for (const char* key : {"autoreload", "autoreloadUnit", "autoreloadPeriod", "autoreloadDate", "autoreloadTime",
                            "autoreloadDays"})
        store().remove(QLatin1String(key));
}

// From 4 March to 8 April at 9:00 is 27 + 8 = 35 days, or 3,024,000,000 ms, more than the
// 2,147,483,647 a timer interval can hold. The wait is therefore cut into parts, and a timeout
// before the due time has to arm the next part instead of opening the project.
TEST_F(AutoReloaderTest, ReloadsTheStartupProjectAtItsTimeAcrossAWaitOfMonths)
{
    // 35 days: longer than the 24.8 days one timer interval can hold.
    store().setValue("startupProjectPath", QStringLiteral("/shows/lobby.ov"));
    schedule(AutoReloader::Months, 1, weekdays, QTime(9, 0), QDate(2026, 4, 8));
    reloader->setAutoReloadToggled(true);
    const QDateTime due = QDateTime(QDate(2026, 4, 8), QTime(9, 0));
    ASSERT_EQ(*reloader->nextReloadDateTime(), due);
    int waits = 0;
    // The bound ends the loop with a failed check should the parts never add up to the due time.
    while (opened.isEmpty() && waits < 10000) {
        ASSERT_TRUE(reloader->isReloadTimerActive());
        EXPECT_LE(reloader->reloadTimerInterval(), AutoReloader::longestWaitMs);
        fire();
        ++waits;
    }
    ASSERT_EQ(opened, QStringList{QStringLiteral("/shows/lobby.ov")});
    // The parts add up to the due time exactly; the project opens neither early nor late.
    EXPECT_EQ(clock, due);
    EXPECT_GT(waits, 1);
    // Already waiting for the next one while the project loads.
    EXPECT_EQ(*reloader->nextReloadDateTime(), QDateTime(QDate(2026, 5, 8), QTime(9, 0)));
    EXPECT_TRUE(reloader->isReloadTimerActive());

    // Once loaded, the schedule counts from the day of the reload, and the
    // settings keep that date.
    clock = clock.addSecs(5);
    ASSERT_TRUE(pending);
    pending();
    EXPECT_EQ(reloader->reloadFromDate(), due.date());
    EXPECT_EQ(store().value("autoreloadDate").toDate(), due.date());
}

// The next wait is armed before the outcome of a load is known, so neither a missing path nor a
// load that hangs can end the schedule.
TEST_F(AutoReloaderTest, AFailedOrEmptyReloadStillWaitsForTheNextOne)
{
    schedule(AutoReloader::Days, 1, weekdays, QTime(9, 30), QDate(2026, 3, 4));
    reloader->setAutoReloadToggled(true);
    ASSERT_TRUE(reloader->isReloadTimerActive());
    // No start-up project: nothing opens, the schedule moves on.
    fire();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(*reloader->nextReloadDateTime(), QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    ASSERT_TRUE(reloader->isReloadTimerActive());

    // An open that never completes does not stop the schedule.
    store().setValue("startupProjectPath", QStringLiteral("/shows/broken.ov"));
    // Loops instead of firing once, so the test does not depend on a day fitting into a single
    // wait.
    while (opened.isEmpty())
        fire();
    EXPECT_EQ(clock, QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    // The start date moves only when the loaded callback runs. It was never called here, so the
    // date is still the first one.
    EXPECT_EQ(reloader->reloadFromDate(), QDate(2026, 3, 4));
    ASSERT_TRUE(reloader->isReloadTimerActive());
    EXPECT_EQ(clock.msecsTo(*reloader->nextReloadDateTime()), 24 * 3600 * 1000);
}

TEST_F(AutoReloaderTest, SwitchingOffStopsTheTimer)
{
    store().setValue("startupProjectPath", QStringLiteral("/shows/lobby.ov"));
    schedule(AutoReloader::Days, 1, weekdays, QTime(9, 30), QDate(2026, 3, 4));
    QSignalSpy toggled(reloader, &AutoReloader::isAutoReloadToggledChanged);
    reloader->setAutoReloadToggled(true);
    EXPECT_TRUE(reloader->isReloadTimerActive());
    // From 9:00 on the clock to 9:30 is 1,800,000 ms, which fits into one wait.
    EXPECT_EQ(reloader->reloadTimerInterval(), 30 * 60 * 1000);
    reloader->setAutoReloadToggled(false);
    EXPECT_FALSE(reloader->isReloadTimerActive());
    EXPECT_EQ(toggled.count(), 2);
    // A missing key would also read as false, so the value's presence is checked before its
    // content.
    EXPECT_TRUE(store().value("autoreload").isValid());
    EXPECT_FALSE(store().value("autoreload").toBool());
    // A next reload that is not ahead arms nothing.
    clock = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    OV2::test::MessageCapture messages;
    schedule(AutoReloader::Days, 1, weekdays, QTime(9, 30), QDate(2026, 3, 4));
    reloader->setAutoReloadToggled(true);
    EXPECT_FALSE(reloader->isReloadTimerActive());
    EXPECT_TRUE(messages.contains(QStringLiteral("*m_nextReloadDateTime <= currentDateTime !")));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
