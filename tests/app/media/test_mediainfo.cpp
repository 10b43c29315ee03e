// The media information dialog on its own: every hour of a duration past a
// day, frame rates to six digits, the folder of the file; and the clickable
// time display. The facts of real media, as the settings panel shows them,
// are in test_sourcessettings.

#include "app/Interface/ov_mediapanel/ov_mediainfo.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(MediaInfo, DurationsShowEveryHourAndFrameRatesSixDigits)
{
    OV_MediaInfo dialog;
    struct Row
    {
        qint64 ms;
        double fps;
        const char* duration;
        const char* rate;
    };
    const Row rows[] = {
        {90'061'000, 29.97, "25:01:01", "29.97"},
        {59'999, 25.0, "00:00:59", "25"},
        {3'600'000, 23.9760239, "01:00:00", "23.976"},
    };
    for (const Row& row : rows) {
        OV_MediaInfo::Facts facts;
        facts.name = QStringLiteral("clip.mp4");
        facts.filePath = QStringLiteral("/media/show/clip.mp4");
        facts.durationMs = row.ms;
        facts.framesPerSecond = row.fps;
        facts.size = QSize(1920, 1080);
        dialog.fill(facts);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_durationValue"))->text(), row.duration);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_fpsValue"))->text(), row.rate);
    }
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_locationPath"))->text(), QStringLiteral("/media/show"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_resolutionValue"))->text(), QStringLiteral("1920x1080"));
}

TEST(ClickableTimeEdit, EveryButtonsPressIsAClick)
{
    OV_ClickableTimeEdit timer;
    timer.resize(60, 20);
    QSignalSpy clicks(&timer, &OV_ClickableTimeEdit::clicked);
    QTest::mousePress(&timer, Qt::LeftButton);
    QTest::mousePress(&timer, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseRelease(&timer, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2) << "a release is no click";
}

TEST(DurationTimeEdit, DurationTextsShowEveryHour)
{
    EXPECT_EQ(OV_DurationTimeEdit::durationText(90'061'000), QStringLiteral("25:01:01"));
    EXPECT_EQ(OV_DurationTimeEdit::durationText(3'599'999), QStringLiteral("00:59:59"));
    EXPECT_EQ(OV_DurationTimeEdit::durationText(360'000'000), QStringLiteral("100:00:00"));
}

TEST(DurationTimeEdit, ShowsEveryHourAndFollowsEachChange)
{
    OV_DurationTimeEdit field;
    EXPECT_TRUE(field.isReadOnly());
    struct Row
    {
        qint64 ms;
        const char* text;
    };
    // The same time of day twice (25 h and 1 h) still changes the text.
    const Row rows[] = {{25'000, "00:00:25"}, {90'020'000, "25:00:20"}, {20'000, "00:00:20"},
                        {86'420'000, "24:00:20"}, {360'000'000, "100:00:00"}, {-5, "00:00:00"}};
    for (const Row& row : rows) {
        field.setDurationMs(row.ms);
        EXPECT_EQ(field.text(), QLatin1String(row.text)) << row.ms;
    }
}
