/*
 * Gathers the figures of one run in a single record, turns that record into a form and passes the
 * form to an HTTP client made at first need. Features write into the record through the setters,
 * the slots or `values()`. `form()` reads it without clearing anything; clearing is left to
 * `reset()`. `send()` checks the operator's switch and the client's configuration before a form is
 * built, and `sendAndWait()` wraps it for callers that must know the result before they go on.
 * Objects of the class form a chain, so the newest one alive answers `OV_Stats::current()`.
 */
#include "app/stats/ov_stats.h"

#include "src/core/base/ovcheck.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/settings.h"

#include <QDate>
#include <QSysInfo>
#include <QUuid>

#include <memory>

namespace {

QSettings& store()
{
    return OV2::currentSettings().store();
}

QString number(int value)
{
    return QString::number(value);
}

// Head of the chain of living objects; each one keeps its predecessor in `m_previous`. The chain
// expects the newest object to be destroyed first. GUI thread only, as nothing here locks.
OV_Stats* g_current = nullptr;

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

OV_Stats::OV_Stats(QObject* parent) : QObject(parent)
{
    m_values.resolutionX = 1920;
    m_values.resolutionY = 1080;
    m_values.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    m_values.email = store().value(QStringLiteral("statistics/email")).toString();
    m_previous = g_current;
    g_current = this;
}

OV_Stats::~OV_Stats()
{
    if (g_current == this)
        g_current = m_previous;
}

OV_Stats* OV_Stats::current()
{
    return g_current;
}

namespace OV2 {

OV_Stats* stats()
{
    OV_Stats* current = OV_Stats::current();
    // Callers get a usable pointer or a failed check; code that can do without statistics asks
    // `OV_Stats::current()` and tests for null.
    ov_assert(current != nullptr, QStringLiteral("app/stats/ov_stats stats: no statistics object exists"));
    return current;
}

} // namespace OV2

void OV_Stats::countEffectSwitch(int category)
{
    // `operator[]` adds a missing key with 0 first, so an unknown category is counted as well;
    // `form()` leaves it out, because `effectTypeName()` has no name for it.
    ++m_values.clicks[category];
}

bool OV_Stats::isSendingEnabled()
{
    return store().value(QLatin1String(enabledKey), false).toBool();
}

QString OV_Stats::installId()
{
    QString id = store().value(QLatin1String(installIdKey)).toString();
    // Text that does not parse gives a null UUID, so an empty or damaged setting is replaced here
    // in the same way as a missing one.
    if (QUuid::fromString(id).isNull()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        store().setValue(QLatin1String(installIdKey), id);
    }
    return id;
}

QString OV_Stats::effectTypeName(int type)
{
    static const char* const names[] = {"Border", "Line", "Color", "Special", "Snake", "Rotation", "Structure"};
    if (type < 0 || type > 6)
        return QString();
    return QLatin1String(names[type]);
}

void OV_Stats::setResolution(int width, int height)
{
    m_values.resolutionX = width;
    m_values.resolutionY = height;
}

void OV_Stats::reset()
{
    // The record is rebuilt from the struct's defaults, so a new field is cleared without a change
    // here. A field that must outlive a reset has to be copied back below, as the four are.
    const StatsValues old = m_values;
    m_values = StatsValues();
    m_values.date = old.date;
    m_values.email = old.email;
    m_values.graphicsCard = old.graphicsCard;
    m_values.tutorialStep = old.tutorialStep;
}

QUrlQuery OV_Stats::form() const
{
    const StatsValues& v = m_values;
    QUrlQuery q;
    auto add = [&q](const char* key, const QString& value) { q.addQueryItem(QLatin1String(key), value); };
    add("modeTemporelUsed", number(v.modeTemporelUsed));
    add("audioUsed", number(v.audioUsed));
    add("abletonLinkUsed", number(v.abletonLinkUsed));
    add("midiUsed", number(v.midiUsed));
    add("OSCUsed", number(v.OSCUsed));
    add("resolutionX", number(v.resolutionX));
    add("resolutionY", number(v.resolutionY));
    add("NDIoutput", flag(v.NDIoutput));
    // The method is const, yet this call can write to the settings when no identifier is stored so
    // far.
    add("installID", installId());
    add("date", v.date);
    add("email", v.email);
    add("product", v.product);
    add("version", v.version);
    add("graphicsCard", v.graphicsCard);
    add("maxNumberOfFacesOnClose", number(v.maxNumberOfFacesOnClose));
    add("maxNumberOfPlayersOnClose", number(v.maxNumberOfPlayersOnClose));
    add("numberOfMapsOnClose", number(v.numberOfMapsOnClose));
    add("numberOfSequencesOnClose", number(v.numberOfSequencesOnClose));
    // The map is walked in key order. Key 2 with a count of 3 becomes "clicksOnColorxOn" = "3"; a
    // key outside 0 to 6 has an empty name and is skipped.
    for (auto it = v.clicks.cbegin(); it != v.clicks.cend(); ++it) {
        const QString name = effectTypeName(it.key());
        if (!name.isEmpty())
            q.addQueryItem(QStringLiteral("clicksOn%1FxOn").arg(name), number(it.value()));
    }
    add("projectionWindowWidthOnClose", number(v.projectionWindowWidthOnClose));
    add("projectionWindowHeightOnClose", number(v.projectionWindowHeightOnClose));
    add("fullscreenUsedOnSeparateMonitor", flag(v.fullscreenUsedOnSeparateMonitor));
    add("sequencerLaunched", flag(v.sequencerLaunched));
    add("sequencerTimeModeChanged", flag(v.sequencerTimeModeChanged));
    add("spoutSyphonActivated", flag(v.spoutSyphonActivated));
    add("tutorialStep", v.tutorialStep);
    add("os", QSysInfo::productType());
    add("osVersion", QSysInfo::productVersion());
    add("cpu", QSysInfo::currentCpuArchitecture());
    add("videoExported", number(v.videoExported));
    add("shaderPresets", number(v.shaderPresets));
    add("groupPropertiesPresets", number(v.groupPropertiesPresets));
    add("groupEffectsPresets", number(v.groupEffectsPresets));
    return q;
}

void OV_Stats::setClient(std::unique_ptr<OV_HTTPCommunication> client)
{
    m_client = std::move(client);
}

OV_HTTPCommunication* OV_Stats::client()
{
    // The settings are read when the client is made, so later changes to them do not reach a
    // client already held. After `setClient(nullptr)` the next call makes a new one.
    if (!m_client)
        m_client = std::make_unique<OV_HTTPCommunication>(OV_HTTPCommunication::configFromSettings());
    return m_client.get();
}

void OV_Stats::send(std::function<void(bool)> done)
{
    // The order matters: with the switch off the second test is not evaluated, so no client is
    // created. `done` may be empty, and calling an empty `std::function` would throw.
    if (!isSendingEnabled() || !client()->config().isComplete()) {
        if (done)
            done(false);
        return;
    }
    client()->sendStatistics(form(), std::move(done));
}

bool OV_Stats::sendAndWait()
{
    // The flags are shared because the callback can still run after the wait has given up and this
    // frame is gone. In that case `*sent` is still false when it is returned. When nothing is
    // sent, `send()` sets `*finished` before the wait begins.
    auto finished = std::make_shared<bool>(false);
    auto sent = std::make_shared<bool>(false);
    send([finished, sent](bool ok) {
        *finished = true;
        *sent = ok;
    });
    // Each request has its own time limit; this one only guards against a
    // reply that never comes.
    OV2::waitForCondition([finished] { return *finished; }, 5000, true);
    return *sent;
}

void OV_Stats::sendReview(int rating, const QString& review, std::function<void(bool)> done)
{
    OV2::Settings& settings = OV2::currentSettings();
    settings.incrementReviewsCounter();
    // Read after the increment, so the first review has a number one above the stored count.
    // Inside this method the name hides the helper `number()`.
    const int number = settings.store().value(QStringLiteral("reviewsCounter")).toInt();
    client()->sendReview(number, rating, review, OV2::versionString(), std::move(done));
}

void OV_Stats::setMidiUsed()
{
    // Stays 1 until `reset()`, unlike `audioUsed`, which follows the last change reported and can
    // return to 0.
    m_values.midiUsed = 1;
}

void OV_Stats::setOSCUsed()
{
    m_values.OSCUsed = 1;
}

void OV_Stats::onAudioUseChanged(bool used)
{
    m_values.audioUsed = used ? 1 : 0;
}

void OV_Stats::onSequencerStartedPlaying()
{
    m_values.sequencerLaunched = true;
}
