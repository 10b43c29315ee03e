// The survey's state machine: ratings are clamped, five smileys are sent at
// once, fewer lead to the comment page, and every send is counted by the
// sender it was given.

#include "app/stats/rateyourexperiencebackend.h"

#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <utility>
#include <vector>

namespace test_rateyourexperiencebackend {

using Backend = OV2::RateYourExperienceBackend;

struct Recorded
{
    std::vector<std::pair<int, QString>> reviews;
};

// The sender keeps a reference to the recorder, so the recorder must still exist whenever the
// backend sends.
void record(Backend& backend, Recorded& recorded)
{
    backend.setSender([&recorded](int rating, const QString& text) { recorded.reviews.emplace_back(rating, text); });
}

TEST(RateYourExperienceBackend, RatingsAreClampedAndRepeatsEmitNothing)
{
    Backend backend;
    QSignalSpy changed(&backend, &Backend::ratingChanged);
    // The rows run in order on one backend, and each count depends on the rating left by the row
    // before. From 0, asking 9 stores 5 and emits; asking 5 changes nothing; -2 stores 0 and
    // emits; 0 is silent; 3 emits. Reordering the rows changes the expected counts.
    const struct
    {
        int asked;
        int stored;
        int emitted;
    } cases[] = {{9, 5, 1}, {5, 5, 0}, {-2, 0, 1}, {0, 0, 0}, {3, 3, 1}};
    for (const auto& c : cases) {
        changed.clear();
        backend.setRating(c.asked);
        EXPECT_EQ(backend.rating(), c.stored) << c.asked;
        EXPECT_EQ(changed.count(), c.emitted) << c.asked;
    }
}

TEST(RateYourExperienceBackend, ValidatingSendsFiveAtOnceAndAsksTheOthersForAComment)
{
    const struct
    {
        int rating;
        Backend::RateYourExperienceDialogState state;
        std::size_t sent;
    } cases[] = {{5, Backend::FiveStarsThankYou, 1},
                 {4, Backend::FourStarsReview, 0},
                 {3, Backend::UnsatisfiedReview, 0},
                 {0, Backend::UnsatisfiedReview, 0}};
    for (const auto& c : cases) {
        // Validating moves the dialog on, so each rating needs a backend still in its first state.
        Backend backend;
        Recorded recorded;
        record(backend, recorded);
        QSignalSpy stateChanged(&backend, &Backend::dialogStateChanged);
        backend.setRating(c.rating);
        backend.validateRating();
        EXPECT_EQ(backend.dialogState(), c.state) << c.rating;
        EXPECT_EQ(stateChanged.count(), 1) << c.rating;
        // Must stop the test on a mismatch, since the first element is read next.
        ASSERT_EQ(recorded.reviews.size(), c.sent) << c.rating;
        if (c.sent)
            EXPECT_EQ(recorded.reviews[0], std::make_pair(5, QString())) << "no comment with five smileys";
    }
}

TEST(RateYourExperienceBackend, ACommentIsSentWithTheRatingThenThanked)
{
    Backend backend;
    Recorded recorded;
    record(backend, recorded);
    backend.setRating(4);
    backend.validateRating();
    // Created after validating, so the move to the comment page is not counted and the single
    // signal is the one to the thanks.
    QSignalSpy stateChanged(&backend, &Backend::dialogStateChanged);
    backend.sendReview(QStringLiteral("More blend modes"));
    EXPECT_EQ(backend.dialogState(), Backend::ThankYou);
    EXPECT_EQ(stateChanged.count(), 1);
    // A second comment still reaches the sender, with the rating of 4, but the state is already
    // the final one and no signal follows.
    backend.sendReview(QStringLiteral("And a second thought"));
    EXPECT_EQ(stateChanged.count(), 1) << "already thanked";
    // The two-argument form sends the rating it is given, 2, in place of the chosen 4.
    backend.sendReview(2, QStringLiteral("Given rating"));
    EXPECT_EQ(recorded.reviews,
              (std::vector<std::pair<int, QString>> {{4, QStringLiteral("More blend modes")},
                                                     {4, QStringLiteral("And a second thought")},
                                                     {2, QStringLiteral("Given rating")}}));
    EXPECT_EQ(stateChanged.count(), 1);

    QSettings& store = OV2::currentSettings().store();
    store.remove(QStringLiteral("automaticReviewPrompting"));
    backend.disableAutomaticReviewPrompting();
    // The fallback is true, so false can only come from a value that was really written; a missing
    // key would fail here.
    EXPECT_FALSE(store.value(QStringLiteral("automaticReviewPrompting"), true).toBool());
    store.remove(QStringLiteral("automaticReviewPrompting"));
}

} // namespace test_rateyourexperiencebackend
