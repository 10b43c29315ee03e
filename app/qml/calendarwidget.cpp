/*
 * Builds a styled popup calendar that reports the chosen date and closes. Today's mark is laid
 * over whatever format the date had before, and that format is kept so that refreshToday can put
 * it back before marking another day.
 */
#include "app/qml/calendarwidget.h"

#include "app/widgeticons.h"

#include <QKeyEvent>

namespace OV2 {

namespace {

// The qt_calendar names are those QCalendarWidget gives its own child widgets; a rule with a
// misspelt name is silently ignored.
const char* const kCalendarStyle =
    "QCalendarWidget QAbstractItemView { alternate-background-color: #3d3d3d; }\n"
    "QCalendarWidget QToolButton { color: black; background-color: #ffb11b; border: none; }\n"
    "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #ffb11b; }\n"
    "QCalendarWidget QToolButton#qt_calendar_prevmonth { qproperty-icon: url(:/icones/arrows/deplier.png); }\n"
    "QCalendarWidget QToolButton#qt_calendar_nextmonth { qproperty-icon: url(:/icones/arrows/replier.png); }\n"
    "QCalendarWidget QAbstractItemView:enabled { color: white; background-color: #1e1e1e;"
    " selection-background-color: #ffb11b; selection-color: black; }\n"
    "QCalendarWidget QAbstractItemView:disabled { color: #606060; }";

// The same colour as #ffb11b in the style sheet, so the two must change together.
const QColor kAccent(0xff, 0xb1, 0x1b);

} // namespace

CalendarWidget::CalendarWidget(QWidget* parent) : QCalendarWidget(parent)
{
    initWidgetIcons();
    m_today = QDate::currentDate();
    // Must be read before markToday runs, or the mark itself would be saved as the earlier look.
    m_todayPreviousFormat = dateTextFormat(m_today);
    setWindowFlag(Qt::Popup, true);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setStyleSheet(QString::fromLatin1(kCalendarStyle));
    setSelectedDate(m_today);
    setFixedSize(350, 240);
    setFirstDayOfWeek(Qt::Monday);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        // Starts from the day's current format, so only the text colour changes.
        QTextCharFormat weekend = weekdayTextFormat(day);
        weekend.setForeground(kAccent);
        setWeekdayTextFormat(day, weekend);
    }
    markToday();
    connect(this, &QCalendarWidget::clicked, this, &CalendarWidget::onDateActivated);
    connect(this, &QCalendarWidget::activated, this, &CalendarWidget::onDateActivated);
}

void CalendarWidget::markToday()
{
    QTextCharFormat today = m_todayPreviousFormat;
    today.setForeground(kAccent);
    today.setFontUnderline(true);
    today.setFontWeight(QFont::Bold);
    setDateTextFormat(m_today, today);
}

void CalendarWidget::refreshToday()
{
    // The order matters: the old date is restored while m_today still names it, and only then are
    // the date and its saved format replaced.
    setDateTextFormat(m_today, m_todayPreviousFormat);
    m_today = QDate::currentDate();
    m_todayPreviousFormat = dateTextFormat(m_today);
    markToday();
}

void CalendarWidget::onDateActivated(QDate date)
{
    emit dateSelected(date);
    close();
}

void CalendarWidget::keyPressEvent(QKeyEvent* event)
{
    // Closes without emitting dateSelected; other keys keep the calendar's own handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QCalendarWidget::keyPressEvent(event);
}

} // namespace OV2
