#pragma once

// The date popup of the preferences' scheduled reload: a calendar window
// whose weeks start on Monday, with today's date marked in the accent
// colour. A click on a day (or Enter) reports the date and closes the
// popup; Escape closes it. GUI thread.

#include <QCalendarWidget>
#include <QDate>
#include <QTextCharFormat>

namespace OV2 {

class CalendarWidget : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit CalendarWidget(QWidget* parent);

    // Gives the day marked so far its earlier look back and marks today's
    // date, so that a popup kept across midnight marks the new day.
    void refreshToday();
    QDate markedToday() const { return m_today; }

signals:
    void dateSelected(QDate date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onDateActivated(QDate date);

private:
    void markToday();

    QDate m_today;
    QTextCharFormat m_todayPreviousFormat;
};

} // namespace OV2
