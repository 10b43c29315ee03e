/*
 * Keeps the survey's page and rating and passes each review to an injected sender. The view sets a
 * rating, `validateRating()` picks the page from it, and `sendReview()` sends the comment with the
 * rating kept here. Both setters emit only on a real change.
 */
#include "app/stats/rateyourexperiencebackend.h"

#include "app/settings.h"

#include <QDebug>

#include <algorithm>

namespace OV2 {

RateYourExperienceBackend::RateYourExperienceBackend(QObject* parent) : QObject(parent)
{
}

void RateYourExperienceBackend::setDialogState(RateYourExperienceDialogState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit dialogStateChanged();
}

void RateYourExperienceBackend::setRating(int rating)
{
    if (rating == m_rating)
        return;
    // A 7 while the rating is 5 clamps to 5 and emits nothing.
    const int clamped = std::clamp(rating, 0, 5);
    if (clamped == m_rating)
        return;
    m_rating = clamped;
    emit ratingChanged();
}

void RateYourExperienceBackend::validateRating()
{
    // 5 leads to the thanks, 4 to its own comment page, 0 to 3 to the unsatisfied one.
    setDialogState(m_rating == 5 ? FiveStarsThankYou : m_rating == 4 ? FourStarsReview : UnsatisfiedReview);
    // Five smileys need no comment.
    if (m_rating == 5)
        send(m_rating, QString());
}

void RateYourExperienceBackend::sendReview(const QString& review)
{
    send(m_rating, review);
    if (m_rating < 5)
        setDialogState(ThankYou);
}

void RateYourExperienceBackend::sendReview(int rating, const QString& review)
{
    send(rating, review);
}

void RateYourExperienceBackend::disableAutomaticReviewPrompting()
{
    currentSettings().store().setValue(QStringLiteral("automaticReviewPrompting"), false);
}

void RateYourExperienceBackend::send(int rating, const QString& review)
{
    if (m_sender)
        m_sender(rating, review);
    else
        qWarning() << "Could not send review";
}

} // namespace OV2
