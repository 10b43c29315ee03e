#pragma once

// The usage figures of one run (which features were used, how large the
// project was) and their sending as one row to the analytics service.
//
// Sending is the operator's choice: the setting "statistics/enabled" is
// false unless they switch it on, and nothing leaves the computer while it
// is. A row names the installation by a random identifier made once per
// installation ("statistics/installId"), never by the machine's own
// identifier, and carries no project content.

#include "app/stats/ov_httpcommunication.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

struct StatsValues
{
    QString date;
    int abletonLinkUsed = 0;
    int modeTemporelUsed = 0;
    int audioUsed = 0;
    bool NDIoutput = false;
    bool spoutSyphonActivated = false;
    int midiUsed = 0;
    int OSCUsed = 0;
    int resolutionX = 0;
    int resolutionY = 0;
    QString email;
    QString product = QStringLiteral("Orvane");
    QString version;
    QString graphicsCard;
    int maxNumberOfFacesOnClose = 0;
    int maxNumberOfPlayersOnClose = 0;
    int numberOfMapsOnClose = 0;
    int numberOfSequencesOnClose = 0;
    int shaderPresets = 0;
    int groupPropertiesPresets = 0;
    int groupEffectsPresets = 0;
    // Effect type (0 Border .. 6 Structure) to the times it was switched on.
    QMap<int, int> clicks {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    int projectionWindowWidthOnClose = 0;
    int projectionWindowHeightOnClose = 0;
    bool fullscreenUsedOnSeparateMonitor = false;
    bool sequencerLaunched = false;
    bool sequencerTimeModeChanged = false;
    QString tutorialStep = QStringLiteral("0.0");
    int videoExported = 0;
};

class OV_Stats : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* enabledKey = "statistics/enabled";
    static constexpr const char* installIdKey = "statistics/installId";

    // The newest statistics object alive is the program's (the main
    // window's; a test's own while it lives).
    explicit OV_Stats(QObject* parent = nullptr);
    ~OV_Stats() override;
    static OV_Stats* current();

    StatsValues& values() { return m_values; }
    const StatsValues& values() const { return m_values; }

    // Whether the operator allowed sending (false by default).
    static bool isSendingEnabled();
    // This installation's random identifier, made and stored at the first
    // call.
    static QString installId();
    // "Border" .. "Structure" for 0 .. 6; empty for anything else.
    static QString effectTypeName(int type);

    void setResolution(int width, int height);
    // One more switch-on of an effect category (the key of `clicks`).
    void countEffectSwitch(int category);
    void reset();

    // The row: the record's figures, the installation's identifier and the
    // system's description.
    QUrlQuery form() const;

    // The client for the rows; made from the settings when none was given.
    void setClient(std::unique_ptr<OV_HTTPCommunication> client);
    OV_HTTPCommunication* client();

    // Sends the row when sending is allowed and the service is configured;
    // done(sent) runs once (at once with false when nothing is sent).
    void send(std::function<void(bool)> done = {});
    // send, waiting for its end (each request at most its time limit) while
    // events other than user input go on; false when nothing was sent.
    bool sendAndWait();

    // One anonymous review: counts it in "reviewsCounter" first, then sends
    // the rating and text with that count as the review's number. A review
    // is the user's own request, so it does not wait for the statistics
    // switch; without a configured service it is only logged as not sent.
    void sendReview(int rating, const QString& review, std::function<void(bool)> done = {});

public slots:
    void setMidiUsed();
    void onAudioUseChanged(bool used);
    void setOSCUsed();

private slots:
    // Marks "sequencerLaunched" for the next statistics.
    void onSequencerStartedPlaying();

private:
    StatsValues m_values;
    OV_Stats* m_previous = nullptr;
    std::unique_ptr<OV_HTTPCommunication> m_client;
};

namespace OV2 {
// The usage statistics of this run (GUI thread); fails its check when there
// is none.
OV_Stats* stats();
} // namespace OV2
