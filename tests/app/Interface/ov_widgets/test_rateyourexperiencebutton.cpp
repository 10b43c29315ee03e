// The review card: the whole card is the button (the smileys let the mouse
// through), it lights up under the mouse and goes back after, and a click
// opens the survey.

#include "app/Interface/ov_widgets/rateyourexperiencebutton.h"
#include "app/qml/qmldialog.h"
#include "app/stats/ov_stats.h"
#include "app/stats/rateyourexperiencecontroller.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

TEST(RateYourExperienceButton, TheCardLightsUnderTheMouse)
{
    RateYourExperienceButton card;
    card.setColors(QColor(QStringLiteral("#343434")), QColor(QStringLiteral("#505050")));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, 30000));
    // The pointer that other tests left on the shared screen may stand where
    // the card opened, which lit it: it leaves first.
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(&card, &left);
    EXPECT_TRUE(card.background()->styleSheet().contains(QStringLiteral("#343434")));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.background()->styleSheet().contains(QStringLiteral("#505050")));
    const QPoint inside = card.background()->geometry().center();
    EXPECT_EQ(card.grab().toImage().pixelColor(inside.x(), 2), QColor(QStringLiteral("#505050")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_TRUE(card.background()->styleSheet().contains(QStringLiteral("#343434")));
    EXPECT_EQ(card.grab().toImage().pixelColor(inside.x(), 2), QColor(QStringLiteral("#343434")));

    // Nothing inside takes the mouse: a press on a smiley reaches the card.
    auto* smiley = card.findChild<QPushButton*>(QStringLiteral("pb_3"));
    ASSERT_NE(smiley, nullptr);
    const QPoint onSmiley = smiley->mapTo(&card, smiley->rect().center());
    EXPECT_EQ(card.childAt(onSmiley), nullptr);
}

TEST(RateYourExperienceButton, AClickOpensTheSurvey)
{
    OV_Stats stats;
    OV2::RateYourExperienceController controller(&stats, nullptr);
    RateYourExperienceButton card;
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, 30000));
    auto* smiley = card.findChild<QPushButton*>(QStringLiteral("pb_1"));
    QTest::mouseClick(&card, Qt::RightButton, Qt::NoModifier, smiley->mapTo(&card, smiley->rect().center()));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return controller.dialog() && controller.dialog()->isVisible(); }));
    controller.dialog()->hide();
}

TEST(RateYourExperienceButton, WithoutAControllerAClickIsHarmless)
{
    ASSERT_FALSE(OV2::RateYourExperienceController::exists());
    RateYourExperienceButton card;
    OV2::test::MessageCapture log;
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(log.count(QStringLiteral("no review controller to ask")), 1);
}
