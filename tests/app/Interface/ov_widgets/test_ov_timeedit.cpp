/*
 * Runs a table of single stepBy() calls, each on a fresh editor, and compares the whole resulting
 * time, so that a carry or a wrap in any section shows.
 */
#include "app/Interface/ov_widgets/ov_timeedit.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeEdit, SteppingWrapsAroundTheDayAndCarriesIntoTheNextSection)
{
    struct Case
    {
        QTime from;
        QDateTimeEdit::Section section;
        int steps;
        QTime to;
    };
    const Case cases[] = {
        {QTime(0, 0, 0, 0), QDateTimeEdit::SecondSection, -1, QTime(23, 59, 59, 0)},
        {QTime(23, 59, 59, 500), QDateTimeEdit::SecondSection, 1, QTime(0, 0, 0, 500)},
        {QTime(0, 59, 30), QDateTimeEdit::MinuteSection, 1, QTime(1, 0, 30)},
        {QTime(23, 10, 0), QDateTimeEdit::HourSection, 2, QTime(1, 10, 0)},
    };
    for (const Case& c : cases) {
        OV_TimeEdit edit;
        edit.setDisplayFormat(QStringLiteral("hh:mm:ss.zzz"));
        edit.setTime(c.from);
        // stepBy() acts on the current section, so this comes after the format that defines the
        // sections. One minute from 00:59:30 gives 01:00:30, and two hours from 23:10 give 01:10.
        edit.setCurrentSection(c.section);
        edit.stepBy(c.steps);
        EXPECT_EQ(edit.time(), c.to) << c.from.toString("hh:mm:ss.zzz").toStdString();
    }
}

} // namespace
