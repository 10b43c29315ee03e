// The binding controller with the real OSC and Art-Net managers on real
// loopback sockets: a group opacity's SetValue and a sequence's Play, bound
// with applyBinding, are driven by oscsend and by an Art-Net sender, and the
// opacity's change on screen goes back to oscdump; a sequence edited and
// played lights its pads and tells its OSC addresses.

#include "app/Binding/bindingcontroller.h"
#include "app/controllerstartup.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequenceactions.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/binding.h"
#include "src/ressource/legacyanimableparameterbackendimpl.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"

#include "support/fakemidibackend.h"
#include "support_bindingfixture.h"
#include "support_bindingpeers.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace OV2;
using SequenceAction = SharedConstants::SequenceAction;

namespace {

int oscsendTo(quint16 port, const QStringList& message)
{
    return QProcess::execute(QStringLiteral("oscsend"),
                             QStringList{QStringLiteral("localhost"), QString::number(port)} + message);
}

// Eight channels, with the values given.
QByteArray artDmxPacket(int subUni, std::initializer_list<std::pair<int, quint8>> values)
{
    QByteArray p(18 + 8, '\0');
    std::memcpy(p.data(), "Art-Net\0", 8);
    p[9] = char(0x50);
    p[14] = char(subUni);
    p[17] = char(8);
    for (const auto& [channel, value] : values)
        p[18 + channel] = char(value);
    return p;
}

class ControllerProtocols : public test::ControllerInputsFixture
{
protected:
    void TearDown() override
    {
        resetOsc();
        manager->post(
            [] {
                ArtnetManager::instance().resetNetwork();
                ArtnetManager::instance().setListenPort(ArtnetManager::Port);
            },
            true);
        onRender([] { MidiManager::instance().setBackend(nullptr); });
        ControllerInputsFixture::TearDown();
    }
    // The lines oscdump printed, time tags and all, once count are there.
    static QStringList oscLines(QProcess& dump, int count)
    {
        QStringList lines;
        test::spinUntil([&] {
            while (dump.canReadLine())
                lines.push_back(QString::fromUtf8(dump.readLine()).trimmed());
            return lines.size() >= count;
        });
        return lines;
    }
};

} // namespace

TEST_P(ControllerProtocols, OscAndArtnetDriveAParameterAndAPlayAndTheValueGoesBack)
{
    // The peers: oscdump gets the feedback, oscsend and a desk send.
    QProcess dump;
    ASSERT_NE(test::startOscDump(dump, *manager), 0);
    const quint16 in = test::freeUdpPort();
    const quint16 artnetPort = test::freeUdpPort();
    manager->setOSCInputPort(in);
    manager->post([artnetPort] { ArtnetManager::instance().setListenPort(artnetPort); }, true);
    manager->setArtnetNet(0);
    manager->setArtnetSubnet(1);
    manager->setArtnetUniverse(2);
    manager->setArtnetNetwork(QStringLiteral("127.0.0.1"), [](const QString&) {});
    // The channels start at 0, whatever an earlier test left.
    manager->post([] { ArtnetManager::instance().handleDatagram(QHostAddress::LocalHost, artDmxPacket(0x12, {})); },
                  true);

    test::Opacity opacity;
    const int setValue = opacity.backend.assignableInterface()->globalIdOf(AnimableParameterBackend::SetValue);
    ASSERT_NE(setValue, 0);
    SequenceBackend sequence(SceneID(4));
    sequence.assignName(QStringLiteral("Intro"));
    SequencesGrid grid(SequencesGridID(1), QSize(2, 2));
    grid.setName(QStringLiteral("Main"));
    std::atomic<int> plays{0}; // counted where the action runs
    SequenceActions::Services services;
    services.gridName = [&grid](SceneID) { return grid.name(); };
    services.displayQuantized = [&plays](SequenceBackend*, Beats) { ++plays; };
    auto sequenceActions = SequenceActions::createInterface(&sequence, &grid, services);
    const int play = sequenceActions->globalIdOf(int(SequenceAction::Play));
    ASSERT_NE(play, 0);

    Binding fader;
    fader.command = opacity.backend.assignableInterface()->actionByGlobalId(setValue)->commandName();
    fader.osc = binding::OSC(QStringLiteral("/group/opacity"));
    fader.artnet = binding::Artnet(3);
    ASSERT_TRUE(apply(fader, setValue));
    Binding button;
    button.command = sequenceActions->actionByGlobalId(play)->commandName();
    button.osc = binding::OSC(QStringLiteral("/sequences/intro/play"));
    button.artnet = binding::Artnet(5);
    ASSERT_TRUE(apply(button, play));

    ASSERT_EQ(oscsendTo(in, {"/group/opacity", "f", "0.25"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return opacity.backend.value() == 25.0f; }));
    ASSERT_EQ(oscsendTo(in, {"/sequences/intro/play", "f", "1"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return plays == 1; }));

    QUdpSocket desk;
    desk.writeDatagram(artDmxPacket(0x12, {{3, 255}}), QHostAddress::LocalHost, artnetPort);
    ASSERT_TRUE(test::spinUntil([&] { return opacity.backend.value() == 100.0f; }));
    desk.writeDatagram(artDmxPacket(0x12, {{3, 255}, {5, 200}}), QHostAddress::LocalHost, artnetPort);
    ASSERT_TRUE(test::spinUntil([&] { return plays == 2; }));

    // The opacity changed on screen: its value, normalised, goes out.
    BindingController::instance().feedback(setValue, QVariant(75.0));
    ASSERT_TRUE(test::spinUntil([&] { return dump.canReadLine(); }));
    EXPECT_EQ(QString::fromUtf8(dump.readLine()).trimmed().toStdString(), "00000000.00000000 /group/opacity f 0.750000");

    BindingController::instance().removeOscBinding(setValue);
    BindingController::instance().removeOscBinding(play);
    BindingController::instance().removeArtnetBinding(setValue);
    BindingController::instance().removeArtnetBinding(play);
    manager->waitForPendingTasks();
    dump.kill();
    dump.waitForFinished();
}

TEST_P(ControllerProtocols, ASequenceEditedAndPlayedLightsItsPadsAndTellsItsOscAddresses)
{
    using Sent = test::FakeMidiDevices::Sent;
    using Bytes = std::vector<std::uint8_t>;
    QProcess dump;
    test::startOscDump(dump, *manager);
    ASSERT_FALSE(HasFailure());
    auto pads = test::FakeMidiDevices::make({"Pad"}, {"Pad"});
    bool open = false;
    onRender([&] {
        MidiManager& midi = MidiManager::instance();
        midi.setBackend(pads->backend());
        midi.setFeedbackEnabled(true);
        open = midi.switchToDevice("Pad");
    });
    ASSERT_TRUE(open);
    installSequenceFeedback();

    // A sequence of the manager and the displayer, with the feedback every
    // sequence has.
    qRegisterMetaType<SceneID>();
    AbletonLink link{120.0};
    auto sequences = std::make_unique<SequenceManager>();
    auto engine = std::make_unique<SequenceDisplayerPrivate>(&link);
    auto displayer = std::make_unique<SequenceDisplayer>(engine.get(), &link);
    SequenceBackend* sequence = sequences->addSequence(SceneID(41));
    ASSERT_NE(sequence, nullptr);
    SequenceActions::Services services = SequenceActions::defaultServices();
    services.gridName = [](SceneID) { return QStringLiteral("Main"); };
    sequence->setActionServices(services);
    sequence->createAssignableInterface(SequencesGridID());
    auto* actions = static_cast<SequenceActions::Interface*>(sequence->assignableInterface());
    const int play = actions->globalIdOf(int(SequenceAction::Play));
    const int edit = actions->globalIdOf(int(SequenceAction::Edit));
    for (const auto& [id, address, midi] :
         {std::tuple{play, "/intro/play", MidiMessageInfo{"Pad", 10, 36, 0x90}},
          std::tuple{edit, "/intro/edit", MidiMessageInfo{"Pad", 1, 20, 0xB0}}}) {
        Binding binding;
        binding.command = actions->actionByGlobalId(id)->commandName();
        binding.osc = binding::OSC(QLatin1String(address));
        binding.midi = binding::MIDI(midi);
        ASSERT_TRUE(apply(binding, id));
    }
    const auto sentText = [&] {
        std::string text;
        for (const Sent& sent : pads->sent()) {
            for (std::uint8_t byte : sent.bytes)
                text += std::to_string(int(byte)) + " ";
            text += "| ";
        }
        return text;
    };
    // Both LED values, one after the other, among what went out since the
    // step began (a pad's own message also gets its value back).
    std::size_t stepStart = 0;
    const auto sentEnds = [&](const std::vector<Sent>& leds) {
        const std::vector<Sent> all = pads->sent();
        return all.size() >= stepStart
               && std::search(all.begin() + std::ptrdiff_t(stepStart), all.end(), leds.begin(), leds.end())
                      != all.end();
    };

    // Edited: both pads at 127, "edit" at 1.
    sequences->setEditedSequence(sequence->id());
    EXPECT_TRUE(test::spinUntil([&] { return sentEnds({{"Pad", Bytes{0x99, 36, 127}}, {"Pad", Bytes{0xB0, 20, 127}}}); }))
        << sentText();
    // Its pad plays it: shown too, both at 96, "play" at 1. The pad's
    // message runs the action, whose feedback reaches OSC and MIDI.
    stepStart = pads->sent().size();
    ASSERT_EQ(pads->play("Pad", {0x99, 36, 100}), 1);
    ASSERT_TRUE(test::spinUntil([&] { return displayer->displayedSequence() == sequence; }));
    EXPECT_TRUE(test::spinUntil([&] { return sentEnds({{"Pad", Bytes{0x99, 36, 96}}, {"Pad", Bytes{0xB0, 20, 96}}}); }))
        << sentText();
    // No longer shown, still edited: both back at 127, "play" at 0.
    stepStart = pads->sent().size();
    engine->setDisplayedSequence(nullptr);
    EXPECT_TRUE(test::spinUntil([&] { return sentEnds({{"Pad", Bytes{0x99, 36, 127}}, {"Pad", Bytes{0xB0, 20, 127}}}); }))
        << sentText();
    EXPECT_EQ(oscLines(dump, 3), (QStringList{"00000000.00000000 /intro/edit f 1.000000",
                                              "00000000.00000000 /intro/play f 1.000000",
                                              "00000000.00000000 /intro/play f 0.000000"}));

    SequenceActions::setFeedbackSenders({}, {});
    for (int id : {play, edit}) {
        BindingController::instance().removeOscBinding(id);
        BindingController::instance().removeMidiBinding(id);
    }
    manager->waitForPendingTasks();
    engine->setDisplayedSequence(nullptr);
    displayer.reset();
    engine.reset();
    sequences.reset();
    dump.kill();
    dump.waitForFinished();
}

TEST_P(ControllerProtocols, MessagesForABindingOnItsWayReachItOnceItIsThereInOrderAndOnce)
{
    // A binding restored for an action: its input takes the OSC address on
    // the render side at once, while its client still comes from a GUI
    // task. Messages sent in between reach the action when the client is
    // there; those for an action that went meanwhile reach nothing.
    const quint16 in = test::freeUdpPort();
    manager->setOSCInputPort(in);
    manager->setOSCEnabled(true);
    test::OscArrivals arrivals(*manager);
    struct Pushed
    {
        std::mutex lock;
        std::vector<float> values;
        AnimableParameterClientWrapper::ValuePush push()
        {
            return [this](const AnyValue& v) {
                std::lock_guard<std::mutex> guard(lock);
                values.push_back(anyCast<float>(v));
            };
        }
        std::vector<float> taken()
        {
            std::lock_guard<std::mutex> guard(lock);
            return values;
        }
    };
    // Restored, with messages sent before the GUI thread runs anything.
    const auto restoreDuring = [&](test::Opacity& target, const char* address, const std::vector<const char*>& sent,
                                   int arrivedBefore, std::optional<bool>& bound) {
        const int id = target.backend.assignableInterface()->globalIdOf(AnimableParameterBackend::SetValue);
        Binding saved;
        saved.command = target.backend.assignableInterface()->actionByGlobalId(id)->commandName();
        saved.osc = binding::OSC(QString::fromLatin1(address));
        BindingController::instance().applyBinding(saved, id, [&bound](bool ok) { bound = ok; });
        // The input is made, then handed to the render side.
        onRender([] {});
        onRender([] {});
        for (const char* value : sent)
            EXPECT_EQ(oscsendTo(in, {address, "f", value}), 0);
        EXPECT_TRUE(arrivals.waitFor(arrivedBefore + int(sent.size()), singleThreaded()));
        return id;
    };

    Pushed kept;
    test::Opacity opacity(kept.push());
    kept.values.clear();
    std::optional<bool> bound;
    restoreDuring(opacity, "/restored", {"0.25", "0.5", "0.75"}, 0, bound);
    if (!singleThreaded())
        EXPECT_TRUE(kept.taken().empty()) << "no client yet: nothing reaches the action";
    ASSERT_TRUE(test::spinUntil([&] { return bound.has_value() && kept.taken().size() >= 3; }));
    EXPECT_TRUE(*bound);
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(kept.taken(), (std::vector<float>{25.0f, 50.0f, 75.0f}));
    // From then on straight through.
    ASSERT_EQ(oscsendTo(in, {"/restored", "f", "1"}), 0);
    ASSERT_TRUE(test::spinUntil([&] { return kept.taken().size() == 4; }));
    EXPECT_FLOAT_EQ(kept.taken().back(), 100.0f);

    // The action goes while its input waits for its client: the input goes
    // with what it held, and later messages find nothing.
    Pushed dropped;
    auto goes = std::make_unique<test::Opacity>(dropped.push());
    dropped.values.clear();
    std::optional<bool> goneBound;
    const int goneId = restoreDuring(*goes, "/gone", {"0.5"}, 4, goneBound);
    // Single-threaded the client may have come before the message.
    const std::vector<float> beforeGoing = dropped.taken();
    if (!singleThreaded())
        EXPECT_TRUE(beforeGoing.empty());
    goes.reset();
    ASSERT_TRUE(test::spinUntil([&] {
        bool filed = true;
        onRender([&] { filed = OSCManager::instance().hasActionInput(goneId); });
        return goneBound.has_value() && !filed;
    }));
    ASSERT_EQ(oscsendTo(in, {"/gone", "f", "1"}), 0);
    ASSERT_TRUE(arrivals.waitFor(6, true));
    manager->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped.taken(), beforeGoing) << "nothing reaches an action that went";
    EXPECT_EQ(kept.taken().size(), 4u);

    BindingController::instance().removeOscBinding(
        opacity.backend.assignableInterface()->globalIdOf(AnimableParameterBackend::SetValue));
    manager->waitForPendingTasks();
}

INSTANTIATE_TEST_SUITE_P(Threads, ControllerProtocols, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });
