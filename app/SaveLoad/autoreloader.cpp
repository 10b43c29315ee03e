#include "app/SaveLoad/autoreloader.h"

#include "app/SaveLoad/projectmanager.h"
#include "app/windowservices.h"
#include "app/settings.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace OV2 {

namespace {

constexpr AutoReloader::WeekDays defaultWeekDays = {true, true, true, true, true, false, false};

// A stored value converted to the type asked for; the type's null value
// when it does not convert.
template<class T>
T storedValue(const QSettings& store, const char* key, const T& fallback)
{
    QVariant value = store.value(QLatin1String(key), QVariant::fromValue(fallback));
    if (!value.convert(qMetaTypeId<T>()))
        return T();
    return value.value<T>();
}

// ISO week as one comparable number: year, then week.
int weekKey(const QDate& date)
{
    int year = 0;
    const int week = date.weekNumber(&year);
    return year * 100 + week;
}

bool isSet(const AutoReloader::WeekDays& days, const QDateTime& at)
{
    return days[static_cast<std::size_t>(at.date().dayOfWeek() - 1)];
}

} // namespace

AutoReloader* AutoReloader::instance()
{
    static AutoReloader reloader;
    return &reloader;
}

AutoReloader::AutoReloader()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AutoReloader::onReloadTimerTimeout);
}

AutoReloader::~AutoReloader() = default;

void AutoReloader::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void AutoReloader::setProjectOpener(ProjectOpener opener)
{
    m_opener = std::move(opener);
}

QDateTime AutoReloader::now() const
{
    const QDateTime current = m_clock ? m_clock() : QDateTime::currentDateTime();
    return m_pastDue ? current.addMSecs(1) : current;
}

QDateTime AutoReloader::scheduleStart() const
{
    const QDate first = m_reloadFromDate.isValid() ? m_reloadFromDate : now().date();
    return QDateTime(first, m_reloadTime.isValid() ? m_reloadTime : QTime(0, 0));
}

void AutoReloader::loadSettings()
{
    const QSettings& store = currentSettings().store();
    m_isAutoReloadToggled = storedValue<bool>(store, "autoreload", false);
    m_reloadPeriodUnit = storedValue<int>(store, "autoreloadUnit", Days);
    m_reloadPeriodValue = storedValue<int>(store, "autoreloadPeriod", 1);
    if (m_reloadPeriodValue < 1)
        m_reloadPeriodValue = 1;
    m_reloadWeekDays = defaultWeekDays;
    if (store.contains(QStringLiteral("autoreloadDays"))) {
        const QVariantList days = store.value(QStringLiteral("autoreloadDays")).toList();
        // A day the list does not hold keeps its default.
        for (int i = 0; i < 7 && i < days.size(); ++i) {
            QVariant day = days.at(i);
            m_reloadWeekDays[static_cast<std::size_t>(i)] = day.convert(QMetaType::Bool) && day.toBool();
        }
    }
    m_reloadTime = storedValue<QTime>(store, "autoreloadTime", QTime(0, 0));
    m_reloadFromDate = storedValue<QDate>(store, "autoreloadDate", now().date());
    if (!m_reloadFromDate.isValid())
        m_reloadFromDate = now().date();
    updateNextReloadDateTime();
    if (m_isAutoReloadToggled)
        restartReloadTimer();
    storeChangesIn(&currentSettings());
}

void AutoReloader::storeChangesIn(Settings* settings)
{
    for (const QMetaObject::Connection& connection : m_storeConnections)
        disconnect(connection);
    m_storeConnections.clear();
    if (!settings)
        return;
    // The settings as the context: their connections end with them. The
    // store's slots are private, reached through its meta-object.
    auto store = [this, settings](auto signal, const char* slot, auto argument) {
        m_storeConnections.push_back(connect(this, signal, settings, [this, settings, slot, argument] {
            using Value = std::decay_t<decltype(argument(*this))>;
            const Value value = argument(*this);
            const char* type = QMetaType::typeName(qMetaTypeId<Value>());
            if (!QMetaObject::invokeMethod(settings, slot, Qt::DirectConnection, QArgument<Value>(type, value)))
                qWarning().noquote() << "The auto-reload schedule could not be stored:" << slot;
        }));
    };
    store(&AutoReloader::isAutoReloadToggledChanged, "setAutoReloadEnabled",
          [](const AutoReloader& r) { return r.isAutoReloadToggled(); });
    store(&AutoReloader::reloadFromDateChanged, "setAutoReloadDate",
          [](const AutoReloader& r) { return r.reloadFromDate(); });
    store(&AutoReloader::reloadPeriodUnitChanged, "setAutoReloadUnit",
          [](const AutoReloader& r) { return r.reloadPeriodUnit(); });
    store(&AutoReloader::reloadPeriodValueChanged, "setAutoReloadPeriod",
          [](const AutoReloader& r) { return r.reloadPeriodValue(); });
    store(&AutoReloader::reloadTimeChanged, "setAutoReloadTime",
          [](const AutoReloader& r) { return r.reloadTime(); });
    store(&AutoReloader::reloadWeekDaysChanged, "setAutoReloadDays", [](const AutoReloader& r) {
        QVariantList days;
        for (bool day : r.reloadWeekDays())
            days.append(day);
        return days;
    });
}

void AutoReloader::updateNextReloadDateTime()
{
    const QDateTime start = scheduleStart();
    const QDateTime current = now();
    const int step = period();
    switch (m_reloadPeriodUnit) {
    case Days: {
        QDateTime candidate = start;
        // Whole periods that lie in the past are skipped at once.
        const qint64 days = start.date().daysTo(current.date());
        if (days > step)
            candidate = candidate.addDays((days / step - 1) * step);
        while (candidate < current)
            candidate = candidate.addDays(step);
        m_nextReloadDateTime = candidate;
        break;
    }
    case Months: {
        // Each step adds to the last result: a day clipped at the end of a
        // short month stays clipped.
        QDateTime candidate = start;
        while (candidate < current)
            candidate = candidate.addMonths(step);
        m_nextReloadDateTime = candidate;
        break;
    }
    case Weeks:
        computeNextWeeklyReload();
        break;
    default:
        break;
    }
    emit nextReloadDateTimeChanged();
}

void AutoReloader::computeNextWeeklyReload()
{
    if (std::none_of(m_reloadWeekDays.begin(), m_reloadWeekDays.end(), [](bool day) { return day; })) {
        m_nextReloadDateTime.reset();
        return;
    }
    const QDateTime start = scheduleStart();
    const QDateTime now0 = now();
    const int step = 7 * period();
    QDateTime candidate = start;
    const qint64 days = start.date().daysTo(now0.date());
    if (days > step)
        candidate = candidate.addDays((days / step - 1) * step);
    for (;;) {
        // Only a candidate in the current week can still hold a set day
        // after now.
        const QDateTime now1 = now();
        bool found = false;
        for (QDateTime w = candidate; weekKey(w.date()) == weekKey(now1.date()); w = w.addDays(1)) {
            if (w > now1 && isSet(m_reloadWeekDays, w)) {
                found = true;
                break;
            }
        }
        if (found || weekKey(candidate.date()) > weekKey(now0.date()))
            break;
        candidate = candidate.addDays(step);
    }
    const QDate monday = candidate.date().addDays(1 - candidate.date().dayOfWeek());
    QDateTime next(monday, start.time());
    ov_verify(next.date().dayOfWeek() == 1,
              OV_CHECK_MSG("app/SaveLoad/autoreloader", "Computed dateTime should be a Monday"));
    while (next < now0 || next < start || !isSet(m_reloadWeekDays, next))
        next = next.addDays(1);
    m_nextReloadDateTime = next;
}

void AutoReloader::restartReloadTimer()
{
    m_timer.stop();
    if (!m_nextReloadDateTime)
        return;
    const qint64 wait = now().msecsTo(*m_nextReloadDateTime);
    if (wait <= 0) {
        qWarning().noquote() << "*m_nextReloadDateTime <= currentDateTime !";
        return;
    }
    m_timer.start(static_cast<int>(std::min<qint64>(wait, longestWaitMs)));
}

void AutoReloader::onReloadTimerTimeout()
{
    // One of the waits of a far reload: wait again for what remains.
    if (m_nextReloadDateTime && now() < *m_nextReloadDateTime) {
        if (m_isAutoReloadToggled)
            restartReloadTimer();
        return;
    }
    reload();
}

void AutoReloader::reload()
{
    // The schedule moves past the reload that is due (even when the timer
    // ends at its very millisecond), and the timer waits for the next one
    // whether or not this open succeeds.
    m_pastDue = true;
    updateNextReloadDateTime();
    m_pastDue = false;
    if (m_isAutoReloadToggled)
        restartReloadTimer();
    const QString path = currentSettings().store().value(QStringLiteral("startupProjectPath")).toString();
    if (path.isEmpty())
        return;
    auto loaded = [this] {
        if (m_isAutoReloadToggled)
            restartReloadTimer();
        // The schedule counts again from the day of this reload.
        m_reloadFromDate = now().date();
        emit reloadFromDateChanged();
    };
    if (m_opener) {
        m_opener(path, std::move(loaded));
        return;
    }
    if (OV2::WindowServices* window = OV2::WindowServices::existing(); window && window->projectManager())
        window->projectManager()->openProject(path, std::move(loaded));
}

void AutoReloader::afterSetter()
{
    updateNextReloadDateTime();
    if (m_isAutoReloadToggled)
        restartReloadTimer();
}

void AutoReloader::setAutoReloadToggled(bool on)
{
    m_isAutoReloadToggled = on;
    updateNextReloadDateTime();
    if (on)
        restartReloadTimer();
    else
        m_timer.stop();
    emit isAutoReloadToggledChanged();
}

void AutoReloader::setReloadPeriodUnit(int unit)
{
    m_reloadPeriodUnit = unit;
    afterSetter();
    emit reloadPeriodUnitChanged();
}

void AutoReloader::setReloadPeriodValue(int value)
{
    m_reloadPeriodValue = value;
    afterSetter();
    emit reloadPeriodValueChanged();
}

void AutoReloader::setReloadWeekDays(const WeekDays& days)
{
    m_reloadWeekDays = days;
    afterSetter();
    emit reloadWeekDaysChanged();
}

void AutoReloader::setReloadTime(const QTime& time)
{
    m_reloadTime = time;
    afterSetter();
    emit reloadTimeChanged();
}

void AutoReloader::setReloadFromDate(const QDate& date)
{
    m_reloadFromDate = date;
    afterSetter();
    emit reloadFromDateChanged();
}

void AutoReloader::followChanges(QObject* context, std::function<void(Change)> changed)
{
    const std::pair<void (AutoReloader::*)(), Change> notices[] = {
        {&AutoReloader::isAutoReloadToggledChanged, Change::Toggled},
        {&AutoReloader::reloadPeriodUnitChanged, Change::PeriodUnit},
        {&AutoReloader::reloadPeriodValueChanged, Change::PeriodValue},
        {&AutoReloader::reloadWeekDaysChanged, Change::WeekDays},
        {&AutoReloader::reloadTimeChanged, Change::Time},
        {&AutoReloader::reloadFromDateChanged, Change::FromDate},
        {&AutoReloader::nextReloadDateTimeChanged, Change::NextReload},
    };
    static_assert(std::size(notices) == std::size_t(changeCount), "one signal for each part of the schedule");
    for (const auto& [signal, change] : notices)
        connect(this, signal, context, [changed, change = change] { changed(change); });
}

} // namespace OV2
