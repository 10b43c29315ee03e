// The audio analysis without a sound card: its device list (listed on a
// thread of its own), activation, the 2048-frame update cadence through
// feedAudio, its project element and the spectrum's availability.

#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audiobackend.h"
#include "app/Help/ov_helperfunction.h"
#include "app/usermessages.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/qxmlputget.h"

#include "support/jackserver.h"
#include "support/testsupport.h"
#include "support_audiosignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace OV2;

namespace {
// Gives each test an analysis on a null backend, so sound comes in only through feed(), on the
// test's own thread and in blocks of a chosen size.
class AudioAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = AudioBackend::createNull();
        analysis = std::make_unique<AudioAnalysis>(nullptr, backend.get());
    }
    void TearDown() override
    {
        // The analysis was given a bare pointer to the backend, so it has to go first.
        analysis.reset();
        backend.reset();
    }
    AudioAnalysisBand* low() const { return analysis->privateObject()->low(); }
    // The offset carries the sine's phase from call to call: two feeds of 1024 frames make the
    // same wave as one of 2048. Starting each block at phase zero would put jumps in the sound and
    // spread energy to other frequencies.
    void feed(double hz, int frames)
    {
        const auto s = test::sine(hz, frames, 1.0f, 44100, offset);
        offset += frames;
        analysis->feedAudio(s.data(), frames);
    }
    // False means the text is not well-formed XML. What the analysis itself throws on a bad
    // element passes through, which the EXPECT_THROW checks need.
    bool readXml(const char* xml)
    {
        XmlElement root;
        if (!XmlElement::parse(QByteArray(xml), root))
            return false;
        QXmlGet reader(root);
        analysis->readXml(reader);
        return true;
    }

    std::unique_ptr<AudioBackend> backend;
    std::unique_ptr<AudioAnalysis> analysis;
    long long offset = 0;
};
} // namespace

TEST_F(AudioAnalysisTest, WithoutCaptureDevicesOnlyTheEngineOutputIsListed)
{
    const QVariantList devices = analysis->availableInputDevices();
    ASSERT_EQ(devices.size(), 1);
    const QVariantMap entry = devices[0].toMap();
    EXPECT_EQ(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Orvane Timeline & Sequences Audio"));
    EXPECT_TRUE(analysis->isEngineOutputInput());
    QSignalSpy listed(analysis.get(), &AudioAnalysis::availableInputDevicesChanged);
    analysis->updateAvailableInputDevicesList();
    analysis->updateAvailableInputDevicesList();
    // Refreshing a list that has not changed announces nothing.
    EXPECT_EQ(listed.count(), 0);
    // A descriptor that is not listed leaves the current one.
    QSignalSpy current(analysis.get(), &AudioAnalysis::currentInputDeviceChanged);
    analysis->setCurrentInputDevice(AudioInputDevice{QStringLiteral("nowhere"), 1}.toVariant());
    // The request is answered with one change signal even though the input stays the engine
    // output.
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(analysis->isEngineOutputInput());
    EXPECT_EQ(AudioInputDevice::fromVariant(QVariantMap()).type, 0);
}

TEST_F(AudioAnalysisTest, ActivationIsAnnouncedOnceAndOpensNoDeviceForTheEngineOutput)
{
    QSignalSpy activated(analysis.get(), &AudioAnalysis::activatedChanged);
    analysis->setActivated(true);
    analysis->setActivated(true);
    EXPECT_EQ(activated.count(), 1);
    // The engine output is handed over through feedAudio, so activation opens no capture stream
    // for it.
    EXPECT_FALSE(analysis->privateObject()->isCapturing());
    feed(100.0, 2048);
    // 2048 frames make exactly one update, and 100 Hz lies in the low band, so a single feed is
    // enough to raise its envelope.
    EXPECT_GT(low()->enveloppe(), 0.5f);
    analysis->setActivated(false);
    // Switching off clears the envelope at once, without waiting for another block.
    EXPECT_EQ(low()->enveloppe(), 0.0f);
    // Not activated: fed frames change nothing.
    feed(100.0, 4096);
    EXPECT_EQ(low()->enveloppe(), 0.0f);
}

TEST_F(AudioAnalysisTest, EnvelopesAreRecomputedOncePer2048FramesWhateverTheBlockSize)
{
    analysis->setActivated(true);
    // Each signal stands for one recomputation of the low band's envelope.
    QSignalSpy updates(low(), &AudioAnalysisBand::enveloppeChanged);
    feed(100.0, 1024);
    EXPECT_EQ(updates.count(), 0);
    feed(100.0, 1024);
    EXPECT_EQ(updates.count(), 1);
    feed(100.0, 1024);
    feed(100.0, 1024);
    EXPECT_EQ(updates.count(), 2);
    // A long block: its first 2048 frames, and an update at once.
    feed(100.0, 4096);
    // 4096 frames in one call make one update, not two: the count goes from 2 to 3.
    EXPECT_EQ(updates.count(), 3);
}

TEST_F(AudioAnalysisTest, TheProjectElementAppliesActivationGainsBandsAndDevice)
{
    struct Row
    {
        const char* xml;
        bool activated;
        float gain;
    };
    // The flag is read from "yes" and from "TRUE" in capitals, and "0" is off. A gain_f is taken
    // as it stands, a plain gain of 50 becomes 1.0, and a gain_f that is no number gives 0 rather
    // than keeping the former gain.
    const std::vector<Row> rows = {
        {"<s><audioAnalysis><enabled>yes</enabled><gain_f>2.5</gain_f><lows/><mids/><highs/></audioAnalysis></s>",
         true, 2.5f},
        {"<s><audioAnalysis><enabled>0</enabled><gain>50</gain><lows/><mids/><highs/></audioAnalysis></s>", false,
         1.0f},
        {"<s><audioAnalysis><enabled>TRUE</enabled><gain_f>bad</gain_f><lows/><mids/><highs/></audioAnalysis></s>",
         true, 0.0f},
    };
    for (const Row& row : rows) {
        // 0.5 is none of the expected gains, so a row passes only if reading the element really
        // set the gain.
        analysis->setGlobalGain(0.5f);
        ASSERT_TRUE(readXml(row.xml));
        EXPECT_EQ(analysis->isActivated(), row.activated) << row.xml;
        EXPECT_FLOAT_EQ(analysis->globalGain(), row.gain) << row.xml;
        analysis->reset();
        EXPECT_FALSE(analysis->isActivated());
    }
    // An incomplete element throws instead of falling back to defaults. The first has no enabled
    // flag, the second no mids and highs, and neither has a gain.
    EXPECT_THROW(readXml("<s><audioAnalysis><lows/><mids/><highs/></audioAnalysis></s>"), std::runtime_error);
    EXPECT_THROW(readXml("<s><audioAnalysis><enabled>no</enabled><lows/></audioAnalysis></s>"), std::runtime_error);
    // The band limits come back on reset, the gains stay.
    low()->setLowFrequency(50.0f);
    low()->setGain(3.0f);
    analysis->setGlobalGain(2.0f);
    analysis->reset();
    // 20 Hz is the low band's own lower limit, restored over the 50 Hz set above.
    EXPECT_EQ(low()->lowFrequency(), 20.0f);
    EXPECT_EQ(low()->gain(), 3.0f);
    EXPECT_EQ(analysis->globalGain(), 2.0f);
}

TEST_F(AudioAnalysisTest, TheSpectrumAnswersOnlyWhileEnabledAndWithinItsBins)
{
    analysis->setActivated(true);
    feed(1000.0, 4096);
    // Activation alone computes no spectrum; it is opening the settings dialog below that enables
    // it.
    EXPECT_EQ(analysis->getSpectrumPowerForBin(23), 0.0f);
    // A bare widget is dialog enough here: without a maker nothing would open and the spectrum
    // would stay off.
    analysis->setSettingsDialogMaker([](AudioAnalysis*, QWidget* parent) { return new QWidget(parent); });
    analysis->openAudioAnalysisSettingsDialog(QPoint());
    EXPECT_TRUE(analysis->isSpectrumAnalysisEnabled());
    // Fresh sound is fed now that the spectrum is on, 4096 frames in four blocks.
    for (int i = 0; i < 4; ++i)
        feed(1000.0, 1024);
    // With 1024-frame transforms a bin is 44100 / 1024 = 43.07 Hz wide, so 1000 Hz falls at 23.2,
    // in bin 23. Such a transform has bins 0 to 512, which makes 513 the first index past the end.
    EXPECT_GT(analysis->getSpectrumPowerForBin(23), 0.0f);
    EXPECT_EQ(analysis->getSpectrumPowerForBin(513), 0.0f);
    analysis->setActivated(false);
    // Switching the analysis off drops the analyser too, so bin 23 answers 0 again although it had
    // power a moment ago.
    EXPECT_FALSE(analysis->privateObject()->hasSpectrumAnalyser());
    EXPECT_EQ(analysis->getSpectrumPowerForBin(23), 0.0f);
}

TEST_F(AudioAnalysisTest, BoundActionsReachTheGainsAndToggle)
{
    AssignableInterfaceBase* actions = analysis->assignableInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->action(1)->name(), QStringLiteral("Audio Analysis / Toggle"));
    EXPECT_EQ(actions->action(3)->name(), QStringLiteral("Audio Analysis / Lows Gain"));
    // Both gains come out as four times the control's value: 0.5 gives 2.0 here, and 0.25 gives
    // 1.0 for the lows.
    actions->action(2)->trigger(0.5f);
    EXPECT_FLOAT_EQ(analysis->globalGain(), 2.0f);
    actions->action(3)->trigger(0.25f);
    EXPECT_FLOAT_EQ(low()->gain(), 1.0f);
    // The toggle ignores the value it is sent: 0.0 switches on and 1.0 switches off, each time
    // from the opposite state.
    actions->action(1)->trigger(0.0f);
    EXPECT_TRUE(analysis->isActivated());
    actions->action(1)->trigger(1.0f);
    EXPECT_FALSE(analysis->isActivated());
}

TEST_F(AudioAnalysisTest, TheSettingsDialogComesFromTheInstalledMakerAndWithoutOneNothingOpens)
{
    {
        test::MessageCapture capture;
        // With no maker installed the call only leaves a message. The spectrum must stay off as
        // well, or it would be computed with no dialog to show it.
        analysis->openAudioAnalysisSettingsDialog(QPoint(5, 6));
        EXPECT_EQ(analysis->settingsDialog(), nullptr);
        EXPECT_FALSE(analysis->isSpectrumAnalysisEnabled());
        EXPECT_TRUE(capture.contains(QStringLiteral("No audio analysis settings dialog")));
    }
    QWidget parent;
    analysis->setDialogParent(&parent);
    int made = 0;
    analysis->setSettingsDialogMaker([&](AudioAnalysis* forAnalysis, QWidget* dialogParent) {
        ++made;
        EXPECT_EQ(forAnalysis, analysis.get());
        EXPECT_EQ(dialogParent, &parent);
        // Qt::Window makes it a top-level window in spite of its parent. A plain child could not
        // be visible while the parent is never shown, and its position would be relative to that
        // parent.
        auto* dialog = new QWidget(dialogParent, Qt::Window);
        return dialog;
    });
    analysis->openAudioAnalysisSettingsDialog(QPoint(5, 6));
    analysis->openAudioAnalysisSettingsDialog(QPoint(7, 8));
    EXPECT_EQ(made, 1) << "one dialog, shown again";
    ASSERT_NE(analysis->settingsDialog(), nullptr);
    EXPECT_TRUE(analysis->settingsDialog()->isVisible());
    // The second opening moves the existing dialog from (5, 6) to (7, 8).
    EXPECT_EQ(analysis->settingsDialog()->pos(), QPoint(7, 8));
    EXPECT_TRUE(analysis->isSpectrumAnalysisEnabled());
    // Closing the dialog ends the spectrum that opening it had enabled.
    analysis->settingsDialogClosed();
    EXPECT_FALSE(analysis->isSpectrumAnalysisEnabled());
    // The dialog shows the analysis: it goes with it.
    QPointer<QWidget> dialog = analysis->settingsDialog();
    // The QPointer turns null only when the widget is destroyed, and no event loop runs before the
    // check, so the dialog has to be deleted directly, not later. The parent still lives here, so
    // it cannot be what deletes it.
    analysis.reset();
    EXPECT_TRUE(dialog.isNull());
}

namespace {
// Lists two capture devices once let go, and says on which thread it was
// asked and whether it was let go before it gave up waiting.
class HeldListingBackend : public AudioBackend
{
public:
    QStringList captureDeviceNames() override
    {
        listedOn = std::this_thread::get_id();
        // The wait is bounded so that a listing made on the owner thread fails the test instead of
        // hanging it: the gate opens only after the constructor returns, so such a listing would
        // time out and leave letGo false.
        letGo = release.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        return {QStringLiteral("Line In"), QStringLiteral("Microphone")};
    }
    // No stream is ever needed: the tests on this backend do not activate the analysis.
    std::unique_ptr<AudioStream> openCapture(const QString&, int, int, int, Callback, QString*) override
    {
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int, int, int, Callback, QString*) override { return nullptr; }

    // Must stay declared before release, which is initialised from it. A promise can be set only
    // once, so each round of a test needs a new backend.
    std::promise<void> gate;
    std::shared_future<void> release = gate.get_future().share();
    // Written on the listing's thread and read on the test's, hence atomic, like letGo.
    std::atomic<std::thread::id> listedOn{};
    std::atomic<bool> letGo{false};
};
} // namespace

// The capture devices are listed beside the owner thread: the analysis is
// made while the listing still waits, and the list and the first device as
// the current one arrive once it ends, announced, or at once to a caller
// that needs them before then.
TEST(AudioAnalysisListing, CaptureDevicesAreListedOffTheOwnerThreadAndTakenWhenNeeded)
{
    for (const bool readBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(readBeforeTheEnd ? "read before the announcement" : "announced");
        HeldListingBackend backend;
        auto analysis = std::make_unique<AudioAnalysis>(nullptr, &backend);
        QSignalSpy listed(analysis.get(), &AudioAnalysis::availableInputDevicesChanged);
        QSignalSpy current(analysis.get(), &AudioAnalysis::currentInputDeviceChanged);
        // Made while its listing is held: nothing is chosen yet.
        EXPECT_FALSE(analysis->privateObject()->isListingTaken());
        // Reading the type from the private object does not wait for the listing, whereas
        // currentInputDevice() below does.
        EXPECT_EQ(analysis->privateObject()->currentInputType(), int(AudioInputDevice::NoInput));
        backend.gate.set_value();
        if (readBeforeTheEnd) {
            // The gate is open but no event loop has run, so this call itself has to wait for the
            // listing and take its result.
            EXPECT_EQ(analysis->currentInputDevice(),
                      (AudioInputDevice{QStringLiteral("Line In"), AudioInputDevice::CaptureDevice}));
        } else {
            // Waiting on the spy runs the event loop, which lets the listing's queued result reach
            // the owner thread.
            ASSERT_TRUE(listed.wait(5000));
        }
        EXPECT_TRUE(backend.letGo.load());
        EXPECT_NE(backend.listedOn.load(), std::this_thread::get_id());
        EXPECT_TRUE(analysis->privateObject()->isListingTaken());
        const QVariantList devices = analysis->availableInputDevices();
        // The two capture devices come first in the backend's order, and the engine output is
        // added last.
        ASSERT_EQ(devices.size(), 3);
        EXPECT_EQ(devices[1].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Microphone"));
        EXPECT_EQ(devices[2].toMap().value(QStringLiteral("text")).toString(),
                  AudioAnalysisPrivate::engineOutputName());
        EXPECT_EQ(analysis->currentInputDevice().name, QStringLiteral("Line In"));
        EXPECT_FALSE(analysis->isEngineOutputInput());
        // Whichever way the listing was taken, the list and the current device are each announced
        // once.
        EXPECT_EQ(listed.count(), 1);
        EXPECT_EQ(current.count(), 1);
        // The queued take that follows the listing finds nothing left.
        QCoreApplication::processEvents();
        EXPECT_EQ(listed.count(), 1);
        EXPECT_EQ(current.count(), 1);
    }
}

// An analysis that goes while its listing runs waits for it, and the
// listing's announcement does not reach the object gone.
TEST(AudioAnalysisListing, AnAnalysisGoneDuringItsListingWaitsForIt)
{
    HeldListingBackend backend;
    auto analysis = std::make_unique<AudioAnalysis>(nullptr, &backend);
    // The gate is opened from a second thread because reset() blocks this one until the listing
    // ends.
    std::thread releaser([&backend] { backend.gate.set_value(); });
    analysis.reset();
    releaser.join();
    // True only if the listing ended through the gate, not through its five-second limit.
    EXPECT_TRUE(backend.letGo.load());
    // Gives anything still queued for the analysis its chance to run now that the object is gone.
    // The backend, declared first, outlives it all.
    QCoreApplication::processEvents();
}

// A JACK server's capture ports run at the server's rate (48 kHz): the
// analysis opens the first of them at that rate, its filters follow, and
// its frames arrive (the spectrum publishes).
TEST(AudioAnalysisOnJack, TheCaptureDeviceOpensAtTheServersRateAndItsFramesArrive)
{
    test::JackServer jack;
    ASSERT_TRUE(jack.isRunning()) << jack.error().toStdString();
    // Made once the server is running, so that the listing can find its ports.
    std::unique_ptr<AudioBackend> backend = AudioBackend::createDefault();
    ASSERT_TRUE(backend);
    AudioAnalysis analysis(nullptr, backend.get());
    // Asking for the current device also waits for the listing, so the input is settled before
    // activation.
    const AudioInputDevice device = analysis.currentInputDevice();
    ASSERT_EQ(device.type, int(AudioInputDevice::CaptureDevice)) << "the server's capture ports are listed first";
    std::vector<QString> said;
    // A device that fails to open is reported through a dialog. Catching it keeps the test from
    // stopping there and keeps the text for the check below.
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
        said.push_back(p.text);
        return false;
    });
    QSignalSpy published(&analysis, &AudioAnalysis::powerSpectrumChanged);
    analysis.privateObject()->setSpectrumAnalysisEnabled(true);
    analysis.setActivated(true);
    // The interceptor refers to the local said, so it is removed before that goes out of scope.
    setDialogChoiceInterceptor({});
    EXPECT_TRUE(analysis.privateObject()->isCapturing()) << device.name.toStdString();
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(analysis.sampleRate(), 48000);
    // Filters are computed for a given rate: a limit meant for 100 Hz at 44100 would sit at 100 *
    // 48000 / 44100 = 108.8 Hz on this sound.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(analysis.privateObject()->band(i)->sampleRate(), 48000);
    // The spectrum is published only from frames that came in, so this signal shows that the
    // stream delivers sound, not merely that it opened.
    EXPECT_TRUE(published.wait(10000));
    analysis.setActivated(false);
}

namespace {
// One capture device, which refuses to open with a reason.
class RefusingCaptureBackend : public AudioBackend
{
public:
    QStringList captureDeviceNames() override { return {QStringLiteral("Line In")}; }
    std::unique_ptr<AudioStream> openCapture(const QString& name, int, int, int, Callback, QString* error) override
    {
        // Counts the attempts, all of which fail, so the test can tell a retry that stays silent
        // from no retry at all.
        ++openings;
        // The caller may pass no place for the reason.
        if (error)
            *error = QStringLiteral("the device \"%1\" cannot be opened at 44100 Hz: busy").arg(name);
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int, int, int, Callback, QString*) override { return nullptr; }
    int openings = 0;
};
} // namespace

// An input that does not open is said to the user, naming it and the
// reason; ticking the box again on the same refusal says it no more.
TEST(AudioAnalysisListing, AnInputThatDoesNotOpenIsToldOnceWithItsReason)
{
    RefusingCaptureBackend backend;
    AudioAnalysis analysis(nullptr, &backend);
    // Takes the listing, which makes the only capture device the current input. Activation then
    // has a device to open, unlike with the engine output.
    ASSERT_EQ(analysis.currentInputDevice().name, QStringLiteral("Line In"));
    std::vector<QString> said;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& p) {
        said.push_back(p.text);
        return false;
    });
    for (int round = 0; round < 2; ++round) {
        analysis.setActivated(true);
        EXPECT_FALSE(analysis.privateObject()->isCapturing());
        // Switching off in between makes the next round a new activation, as activating twice in a
        // row counts as one.
        analysis.setActivated(false);
    }
    setDialogChoiceInterceptor({});
    // The device was tried again in the second round, yet the user was told once, because the
    // refusal was the same.
    EXPECT_EQ(backend.openings, 2);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains(QStringLiteral("Line In")));
    EXPECT_TRUE(said[0].contains(QStringLiteral("busy")));
}
