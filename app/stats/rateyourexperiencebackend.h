#pragma once

// The satisfaction survey's state machine, driven by its QML view: the user
// picks one to five smileys; five are sent at once and thanked, fewer lead
// to a comment page whose text is sent with the rating.

#include <QObject>
#include <QString>

#include <functional>

namespace OV2 {

class RateYourExperienceBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::RateYourExperienceBackend::RateYourExperienceDialogState dialogState READ dialogState NOTIFY dialogStateChanged)
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
public:
    enum RateYourExperienceDialogState {
        IntentionalRatingPrompt = 0,
        UnintentionalRatingPrompt = 1,
        FiveStarsThankYou = 2,
        FourStarsReview = 3,
        UnsatisfiedReview = 4,
        ThankYou = 5,
    };
    Q_ENUM(RateYourExperienceDialogState)

    // Sends one review (rating, text).
    using Sender = std::function<void(int rating, const QString& review)>;

    explicit RateYourExperienceBackend(QObject* parent = nullptr);

    RateYourExperienceDialogState dialogState() const { return m_state; }
    int rating() const { return m_rating; }

    void setSender(Sender sender) { m_sender = std::move(sender); }
    // The state a prompt opens in.
    void setDialogState(RateYourExperienceDialogState state);

public slots:
    void validateRating();
    void sendReview(int rating, const QString& review);
    void sendReview(const QString& review);
    void setRating(int rating);
    void disableAutomaticReviewPrompting();

signals:
    void dialogStateChanged();
    void ratingChanged();

private:
    void send(int rating, const QString& review);

    RateYourExperienceDialogState m_state = IntentionalRatingPrompt;
    int m_rating = 0;
    Sender m_sender;
};

} // namespace OV2
