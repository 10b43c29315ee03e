/*
 * Steps the time as one count of milliseconds, so that a step carries into the larger sections and
 * wraps at the ends of the range.
 */
#include "app/Interface/ov_widgets/ov_timeedit.h"

OV_TimeEdit::OV_TimeEdit(QWidget* parent) : QTimeEdit(parent) { setWrapping(true); }

qint64 OV_TimeEdit::wrapped(qint64 total, qint64 minimum, qint64 maximum)
{
    // Over a full day, 86400500 wraps to 500.
    if (total > maximum)
        return minimum + (total - minimum) % (maximum - minimum + 1);
    // The remainder takes the dividend's sign, so it is zero or negative here: -1000 gives
    // 86399999 - 999 = 86399000.
    if (total < minimum)
        return maximum + (total - maximum) % (minimum - maximum - 1);
    return total;
}

void OV_TimeEdit::stepBy(int steps)
{
    const QTime t = time();
    qint64 h = t.hour(), m = t.minute(), s = t.second(), ms = t.msec();
    switch (currentSection()) {
    case QDateTimeEdit::MSecSection: ms += steps; break;
    case QDateTimeEdit::SecondSection: s += steps; break;
    case QDateTimeEdit::MinuteSection: m += steps; break;
    case QDateTimeEdit::HourSection: h += steps; break;
    default: break;
    }
    // One minute up from 10:59 gives 11:00.
    const qint64 total = ((h * 3600 + m * 60 + s) * 1000) + ms;
    auto msOf = [](const QTime& time) { return time.isValid() ? qint64(time.msecsSinceStartOfDay()) : qint64(0); };
    const qint64 result = wrapped(total, msOf(minimumTime()), msOf(maximumTime()));
    if (result >= 0 && result < 24LL * 3600 * 1000)
        setTime(QTime::fromMSecsSinceStartOfDay(int(result)));
}
