// The survey in its real QML view: the buttons follow the rating and the
// comment's length, the comment page's send goes through the backend to
// the sender, the application's offer has no close button and respects
// "Don't ask again".

#include "app/stats/rateyourexperiencecontroller.h"

#include "app/Help/ov_helperfunction.h"
#include "app/qml/qmldialog.h"
#include "app/settings.h"
#include "app/stats/ov_stats.h"
#include "app/stats/rateyourexperiencebackend.h"
#include "support/testsupport.h"
#include "support/quickitems.h"
#include "support/realclick.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <utility>
#include <vector>

namespace test_rateyourexperiencecontroller {

using Backend = OV2::RateYourExperienceBackend;
using OV2::test::findItem;
using OV2::test::spinUntil;

QQuickItem* item(OV2::RateYourExperienceController& controller, const char* name)
{
    return findItem(controller.dialog()->view()->rootObject(), QString::fromLatin1(name));
}

// A real click on the X server where xdotool is there.
void click(OV2::RateYourExperienceController& controller, const char* name)
{
    QQuickItem* target = item(controller, name);
    ASSERT_TRUE(target) << name;
    QQuickWidget* view = controller.dialog()->view();
    // A new page changes the view's height: the window follows it first.
    // The rows and columns place their items when the view is drawn (a
    // grab draws it now), as a person sees the page before clicking.
    QCoreApplication::processEvents();
    view->grabFramebuffer();
    spinUntil([&] { return controller.dialog()->height() == qRound(view->rootObject()->height()); });
    view->grabFramebuffer();
    ASSERT_TRUE(OV2::test::clickItemNow(view, target)) << name;
}

QSettings& store()
{
    return OV2::currentSettings().store();
}

TEST(RateYourExperienceController, TheCommentPageSendsOnlyATextOfTenCharacters)
{
    OV_Stats stats;
    OV2::RateYourExperienceController controller(&stats, nullptr);
    std::vector<std::pair<int, QString>> sent;
    controller.backend()->setSender([&](int rating, const QString& text) { sent.emplace_back(rating, text); });

    controller.openDialog();
    ASSERT_TRUE(controller.dialog());
    ASSERT_TRUE(spinUntil([&] { return controller.dialog()->isVisible(); }));
    QQuickItem* root = controller.dialog()->view()->rootObject();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("title").toString(), QStringLiteral("Satisfaction survey"));
    QQuickItem* sendRating = item(controller, "sendRatingButton");
    ASSERT_TRUE(sendRating);
    EXPECT_FALSE(sendRating->isEnabled()) << "no rating chosen";

    click(controller, "smiley4");
    ASSERT_TRUE(spinUntil([&] { return controller.backend()->rating() == 4; }));
    EXPECT_TRUE(sendRating->isEnabled());
    // The chosen face is lit in the accent colour, the others stay grey.
    EXPECT_EQ(item(controller, "smiley4")->property("color").value<QColor>(), QColor(QStringLiteral("#ffb11b")));
    EXPECT_EQ(item(controller, "smiley3")->property("color").value<QColor>(), QColor(QStringLiteral("#909090")));
    click(controller, "sendRatingButton");
    ASSERT_TRUE(spinUntil([&] { return controller.backend()->dialogState() == Backend::FourStarsReview; }));
    EXPECT_TRUE(sent.empty());

    // The comment page shows the rating given, lit.
    QQuickItem* chosen = item(controller, "chosenSmiley");
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->isVisible());
    EXPECT_EQ(chosen->property("color").value<QColor>(), QColor(QStringLiteral("#ffb11b")));

    QQuickItem* comment = item(controller, "commentField");
    QQuickItem* sendComment = item(controller, "sendCommentButton");
    ASSERT_TRUE(comment && sendComment);
    EXPECT_TRUE(comment->isVisible());
    EXPECT_EQ(comment->property("placeholderText").toString(), QStringLiteral("Tell us what's missing... (required)"));
    comment->setProperty("text", QStringLiteral("123456789"));
    EXPECT_FALSE(sendComment->isEnabled()) << "nine characters";
    comment->setProperty("text", QStringLiteral("1234567890"));
    EXPECT_TRUE(sendComment->isEnabled());
    click(controller, "sendCommentButton");
    ASSERT_TRUE(spinUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent, (std::vector<std::pair<int, QString>> {{4, QStringLiteral("1234567890")}}));
    EXPECT_EQ(controller.backend()->dialogState(), Backend::ThankYou);
    EXPECT_EQ(root->property("title").toString(), QStringLiteral("Thank you!"));

    click(controller, "dismissButton");
    EXPECT_TRUE(spinUntil([&] { return !controller.dialog()->isVisible(); }));
}

TEST(RateYourExperienceController, TheOfferHasNoCloseButtonAndDontAskAgainHolds)
{
    store().remove(QStringLiteral("automaticReviewPrompting"));
    OV_Stats stats;
    OV2::RateYourExperienceController controller(&stats, nullptr);
    ASSERT_TRUE(controller.offerDialog());
    ASSERT_TRUE(spinUntil([&] { return controller.dialog()->isVisible(); }));
    QQuickItem* root = controller.dialog()->view()->rootObject();
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->findChild<QQuickItem*>(QStringLiteral("closeButton"))->isVisible());
    QQuickItem* dontAsk = item(controller, "dontAskButton");
    ASSERT_TRUE(dontAsk && dontAsk->isVisible());
    click(controller, "dontAskButton");
    EXPECT_TRUE(spinUntil([&] { return !controller.dialog()->isVisible(); }));
    EXPECT_FALSE(OV2::RateYourExperienceController::isAutomaticPromptingAllowed());
    EXPECT_FALSE(controller.offerDialog());
    EXPECT_FALSE(controller.dialog()->isVisible());

    // The user's own request still opens it, with its close button.
    controller.openDialog();
    ASSERT_TRUE(spinUntil([&] { return controller.dialog()->isVisible(); }));
    EXPECT_TRUE(root->findChild<QQuickItem*>(QStringLiteral("closeButton"))->isVisible());
    store().remove(QStringLiteral("automaticReviewPrompting"));
}

} // namespace test_rateyourexperiencecontroller
