// The fixed OSC addresses on real datagrams: oscsend reaches the OSC
// manager (on the render thread, or single-threaded), the catalogue matches
// and its handlers run on the GUI thread against a real sequencer, tempo and
// sources bin; feedback of a command's value reaches oscdump under the
// catalogue's own addresses. The group families act on a sequence's real
// groups, their opacity and their post-shaders.

#include "app/Binding/osctemplatemanager.h"
#include "app/Groups/groupbackend.h"
#include "app/Sources/ov_shaderISF/postshaderbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/sequencesettings.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/media/playlistmedia.h"
#include "src/ressource/animableparameterbackend.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/oscpacket.h"

#include "app/Groups/support_groupfixture.h"
#include "app/support_playerscene.h"
#include "app/media/support_mediacontrollerfixture.h"
#include "support_bindingpeers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <dlfcn.h>

using namespace OV2;

namespace {

// Runs the command line tool and waits for it to end; 0 is success, and a tool that cannot be
// started gives a negative code. The value stays text up to the tool, so tests can send "nan" or
// "1e9" as a float argument.
int oscsendTo(quint16 port, const QString& address, const QString& value)
{
    return QProcess::execute(QStringLiteral("oscsend"), {QStringLiteral("localhost"), QString::number(port), address,
                                                         QStringLiteral("f"), value});
}

// Runs each test through the whole path: oscsend, the bound port, the catalogue, a handler on this
// thread, and oscdump for what goes out. The boolean test parameter selects the threading, see the
// instantiation near the end.
class OscCatalogue : public test::MediaControllerTest
{
protected:
    // The objects are built before the catalogue that reaches them, and the catalogue is installed
    // before the port is asked for, so the first datagram of a test finds everything in place.
    void SetUp() override
    {
        MediaControllerTest::SetUp();
        // Qt needs the type registered by name before a queued signal or call can carry it.
        qRegisterMetaType<SceneID>();
        manager->useForControllerInputs();
        sequences = std::make_unique<SequenceManager>();
        engine = std::make_unique<SequenceDisplayerPrivate>(&link);
        timeline = std::make_unique<TimelineBackend>(engine.get());
        displayer = std::make_unique<SequenceDisplayer>(engine.get(), &link, timeline.get());
        // The services are functions that look at the members when they are called. A member that
        // has been reset is therefore seen as null and not as an old address.
        OSCTemplateManager::Services services;
        services.sequences = [this] { return sequences.get(); };
        services.displayer = [this] { return displayer.get(); };
        services.media = [this] { return controller.get(); };
        auto owned = std::make_unique<OSCTemplateManager>(services);
        // Keeps a plain pointer before ownership moves to the OSC manager. It is valid until
        // TearDown installs another catalogue.
        catalogue = owned.get();
        // A parameter with the sub-commands every animable parameter gets.
        catalogue->addAnimableParameterTemplates(
            QStringLiteral("/test/opacity/"), [this](const QStringList&) { return &opacity.backend; },
            QStringLiteral("Main / Group / Opacity / "),
            [](const QStringList&) { return QStringLiteral("/test/opacity/"); }, false);
        // From here the manager owns the catalogue. The /test/opacity/ entries went in before, as
        // send() relies on them for its marker message.
        OSCManager::instance().setCatalogue(std::move(owned));
        test::startOscDump(dump, *manager);
        // The port is asked for on the render side, and it is the one really bound, which need not
        // be the one in the settings. Zero would leave every later send without a receiver.
        onRender([this] { port = OSCManager::instance().boundPort(); });
        ASSERT_NE(port, 0);
    }
    // Input is stopped first, then the catalogue is replaced, and only then do the objects go that
    // its handlers act on.
    void TearDown() override
    {
        manager->setOSCEnabled(false);
        // Puts both ports back to the settings' defaults, so that the next test does not start
        // from this one's ports.
        manager->setOSCInputPort(7000);
        manager->setOSCOutputPort(7001);
        manager->waitForPendingTasks();
        // An empty catalogue takes the place of the one whose services capture this fixture. The
        // catalogue member must not be used after this line.
        OSCManager::instance().setCatalogue(std::make_unique<OSCCatalogue>());
        // Lets calls that are already queued on this thread run while the sequencer and its
        // sequences still exist.
        QCoreApplication::processEvents();
        // Nothing is displayed any more when the sequences go. The resets below run against the
        // order of construction, since the displayer was given the engine and the timeline, and
        // the timeline the engine.
        engine->setDisplayedSequence(nullptr);
        displayer.reset();
        timeline.reset();
        engine.reset();
        sequences.reset();
        dump.kill();
        dump.waitForFinished();
        MediaControllerTest::TearDown();
    }

    // Sends one float; true once the GUI thread has run whatever it
    // matched: a message of a visible effect sent after it has taken effect
    // (datagrams are read, and their handlers run, in order).
    bool send(const QString& address, const QString& value)
    {
        // The message under test goes first and the marker second. When the marker has taken
        // effect, the first message has been handled as well, even if it matched nothing, which is
        // what lets a test check that nothing changed.
        if (oscsendTo(port, address, value) != 0)
            return false;
        // The marker has to change something to be seen. With the opacity at 50 it sends 0.25 and
        // waits for 25; with any other value it sends 0.5 and waits for 50.
        const bool half = opacity.backend.value() != 50.0f;
        return sendUntil(QStringLiteral("/test/opacity/value"), half ? QStringLiteral("0.5") : QStringLiteral("0.25"),
                         [&] { return opacity.backend.value() == (half ? 50.0f : 25.0f); });
    }
    // For messages with an effect the test can watch. The condition should be false before the
    // call, since one that already holds says nothing about the message; the tempo loop sets
    // another tempo first for this reason.
    template<class Condition>
    bool sendUntil(const QString& address, const QString& value, Condition condition, int timeoutMs = 5000)
    {
        return oscsendTo(port, address, value) == 0 && test::spinUntil(condition, timeoutMs);
    }

    // The lines gather in a member, so count is the total since the start of the test and not the
    // number of new ones. The result of the wait is ignored on purpose: too few lines are returned
    // as they are, and extra ones too, so the caller's comparison shows the difference.
    QStringList dumpLines(int count)
    {
        test::spinUntil([&] {
            // Takes complete lines only; a line that has half arrived stays in the process's
            // buffer until the next turn.
            while (dump.canReadLine())
                lines.push_back(QString::fromUtf8(dump.readLine()).trimmed());
            return lines.size() >= count;
        });
        return lines;
    }

    // One std::string for the whole output, which googletest prints readably when a comparison
    // fails.
    std::string dumpText(int count) { return dumpLines(count).join(QLatin1Char('\n')).toStdString(); }

    // Returns null when the manager gives no sequence, so callers assert on the result. The
    // sequence is not placed in a grid here, and a test that needs a cell address does that
    // itself.
    SequenceBackend* addSequence(quint32 id, const QString& name)
    {
        SequenceBackend* s = sequences->addSequence(SceneID(id));
        if (s) {
            s->assignName(name);
            s->setInitialized(true);
        }
        return s;
    }

    // Declared ahead of the engine and the displayer, which are given its address, so that it is
    // destroyed after them.
    AbletonLink link{120.0};
    std::unique_ptr<SequenceManager> sequences;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
    std::unique_ptr<SequenceDisplayer> displayer;
    test::Opacity opacity;
    // Not owned: the OSC manager holds it between SetUp and TearDown.
    OSCTemplateManager* catalogue = nullptr;
    QProcess dump;
    // Everything read from oscdump so far in this test.
    QStringList lines;
    quint16 port = 0;
};

} // namespace

TEST_P(OscCatalogue, TempoAndParameterSubCommandsScaleTheClampedValue)
{
    // 20 + 979 v, truncated; beyond 1 is 1.
    struct Case
    {
        const char* value;
        int bpm;
    };
    // At 0.25 the sum is 20 + 244.75 = 264.75, which gives 264, and at 0.5 it is 509.5, which
    // gives 509. Rounding would give 265 and 510, so these two rows tell the two apart.
    for (const Case& c : {Case{"0", 20}, Case{"0.5", 509}, Case{"1", 999}, Case{"0.25", 264}, Case{"1e9", 999}}) {
        // Starts from a tempo that differs from the expected one: 100 for the row that expects
        // 264, and 264 for the others. Otherwise the wait could end before the message arrived.
        displayer->setBPM(c.bpm == 264 ? 100 : 264);
        EXPECT_TRUE(sendUntil(QStringLiteral("/tempo/bpm"), QLatin1String(c.value),
                              [&] { return displayer->bpm() == c.bpm; }))
            << c.value << " gave " << displayer->bpm();
    }
    // Matching is case-sensitive: nothing moves.
    ASSERT_TRUE(send(QStringLiteral("/Tempo/BPM"), QStringLiteral("0")));
    // Not a number cannot be clamped to an end of the range, so it has to be dropped. The 999
    // checked next was left by the last row of the loop.
    ASSERT_TRUE(send(QStringLiteral("/tempo/bpm"), QStringLiteral("nan")));
    EXPECT_EQ(displayer->bpm(), 999);

    // The tempo multiplier of index 9 v (halves up): 0.5 is x1/4; modes by
    // tenths, 2 is no mode 20 but the last; values in percent.
    EXPECT_TRUE(sendUntil(QStringLiteral("/test/opacity/lfo/tempo"), QStringLiteral("0.5"),
                          [&] { return opacity.backend.tempoMultiplier() == 0.25f; }))
        << opacity.backend.tempoMultiplier();
    // 0.05 x 10 is 0.5, and the half goes up to mode 1.
    EXPECT_TRUE(sendUntil(QStringLiteral("/test/opacity/lfo/mode"), QStringLiteral("0.05"),
                          [&] { return opacity.backend.animationMode() == 1; }));
    // 2 x 10 would be 20; the value is held to 1 first, which gives 10.
    EXPECT_TRUE(sendUntil(QStringLiteral("/test/opacity/lfo/mode"), QStringLiteral("2"),
                          [&] { return opacity.backend.animationMode() == 10; }))
        << opacity.backend.animationMode();
    EXPECT_TRUE(sendUntil(QStringLiteral("/test/opacity/lfo/mode"), QStringLiteral("0"),
                          [&] { return opacity.backend.animationMode() == 0; }));
    // Clamped to 1, then taken as a percentage, hence 100.
    EXPECT_TRUE(sendUntil(QStringLiteral("/test/opacity/value"), QStringLiteral("1e9"),
                          [&] { return opacity.backend.value() == 100.0f; }))
        << opacity.backend.value();
}

TEST_P(OscCatalogue, APlayButtonShowsItsSequenceWhileHeldAndAReleaseNeverBlacksOut)
{
    SequenceBackend* intro = addSequence(41, QStringLiteral("My Seq"));
    SequenceBackend* other = addSequence(42, QStringLiteral("Other"));
    ASSERT_TRUE(intro && other);

    // "My Seq" is addressed as "myseq", in lower case and without its space. The same form is used
    // for groups, maps, tabs and shaders in the tests below.
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/myseq/play"), QStringLiteral("1"),
                          [&] { return displayer->displayedSequence() == intro; }));
    // After the press the shown sequence is also the edited one, the sequence that the
    // /sequences/edited/ addresses stand for.
    EXPECT_EQ(sequences->editedSequence(), intro);
    // This release clears the output because the sequence it names is the one shown. The releases
    // further down name others.
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/myseq/play"), QStringLiteral("0"),
                          [&] { return displayer->displayedSequence() == nullptr; }));

    // Releases that are not of the shown sequence change nothing: another
    // sequence's, an unknown name's, the edited-sequence address (whose
    // "edited" is no sequence name) while another is shown.
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/other/play"), QStringLiteral("1"),
                          [&] { return displayer->displayedSequence() == other; }));
    // Makes the edited sequence differ from the shown one, so the release at
    // /sequences/edited/play is about intro while other is on the output.
    sequences->setEditedSequence(intro->id());
    for (const char* address : {"/sequences/myseq/play", "/sequences/nosuch/play", "/sequences/edited/play",
                                "/sequences/tabs/play", "/sequences/blackout"}) {
        // send() waits for its marker, so the check that follows runs after the release was
        // handled and not merely before it arrived.
        ASSERT_TRUE(send(QString::fromLatin1(address), QStringLiteral("0")));
        EXPECT_EQ(displayer->displayedSequence(), other) << address;
    }
    // Pressed, an unknown name does nothing; the blackout clears the output.
    ASSERT_TRUE(send(QStringLiteral("/sequences/nosuch/play"), QStringLiteral("1")));
    EXPECT_EQ(displayer->displayedSequence(), other);
    // The same address did nothing at 0 in the loop above; only the press acts.
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/blackout"), QStringLiteral("1"),
                          [&] { return displayer->displayedSequence() == nullptr; }));
    // The edited sequence's own address plays it.
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/edited/play"), QStringLiteral("1"),
                          [&] { return displayer->displayedSequence() == intro; }));
}

TEST_P(OscCatalogue, CellsAndTabsAddressSequencesByTheirPlaceFromOne)
{
    // The manager's own grid, "Sequences", then "Tab 2", which is edited.
    const SequencesGridID first = sequences->grids().at(0)->id();
    // The new grid becomes the edited one, which the select checks below start from.
    const SequencesGridID second = sequences->addNewSequencesGrid();
    SequenceBackend* intro = addSequence(41, QStringLiteral("My Seq"));
    ASSERT_NE(intro, nullptr);
    // The point is (column, row) counted from zero, so (1, 0) is rows/1/columns/2 in an address.
    ASSERT_TRUE(sequences->grid(first)->placeSequence(QPoint(1, 0), intro));

    // Column 2 of row 1 of tab 1; tab 0 or a number past an int is no tab.
    for (const char* address : {"/sequences/tabs/0/rows/1/columns/2/play",
                                "/sequences/tabs/99999999999/rows/1/columns/2/play",
                                "/sequences/tabs/1/rows/2/columns/1/play", "/sequences/tabs/2/rows/1/columns/2/play"}) {
        // The third address swaps row and column, so it would show intro if the two were read the
        // wrong way round. The fourth names the right cell on the tab where it is empty.
        ASSERT_TRUE(send(QString::fromLatin1(address), QStringLiteral("1")));
        EXPECT_EQ(displayer->displayedSequence(), nullptr) << address;
    }
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/tabs/1/rows/1/columns/2/play"), QStringLiteral("1"),
                          [&] { return displayer->displayedSequence() == intro; }));

    // Tabs by number and by name; 0 and past the last select nothing.
    ASSERT_EQ(sequences->editedSequencesGrid()->id(), second);
    // There are two tabs, so 3 is the first number past the end. The second tab is edited
    // beforehand, and a number wrongly taken as the first tab would show.
    for (const char* address : {"/sequences/tabs/0/select", "/sequences/tabs/3/select"}) {
        ASSERT_TRUE(send(QString::fromLatin1(address), QStringLiteral("1")));
        EXPECT_EQ(sequences->editedSequencesGrid()->id(), second) << address;
    }
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/tabs/1/select"), QStringLiteral("1"),
                          [&] { return sequences->editedSequencesGrid()->id() == first; }));
    // The part after tabs/ can also be a name: "Tab 2" is tab2, which does not clash with the
    // number 2.
    ASSERT_TRUE(sendUntil(QStringLiteral("/sequences/tabs/tab2/select"), QStringLiteral("1"),
                          [&] { return sequences->editedSequencesGrid()->id() == second; }));

    // The auto-pilot: direction Random from 0.5 on, the switch above 0.5.
    AutoPilotBackend* pilot = displayer->autoPilotBackend();
    // The two values sit on either side of the limit: 0.5 itself already belongs to Random, unlike
    // the switches, which need more than 0.5.
    ASSERT_TRUE(sendUntil(QStringLiteral("/autopilot/direction"), QStringLiteral("0.5"),
                          [&] { return pilot->playbackDirectionMode() == AutoPilotBackend::Random; }));
    ASSERT_TRUE(sendUntil(QStringLiteral("/autopilot/direction"), QStringLiteral("0.49"),
                          [&] { return pilot->playbackDirectionMode() == AutoPilotBackend::LeftToRight; }));

    // The play command's feedback: by name, by cell, and edited.
    OSCManager::instance().sendFeedback(QString(), QStringLiteral("Sequencer / Sequences / My Seq / Play"), 1.0f);
    // One command can go out under several addresses, so that a controller hears it under
    // whichever form it uses. The play command gives three messages and this one two, the five
    // lines expected below.
    OSCManager::instance().sendFeedback(QString(), QStringLiteral("Sequencer / Tab 2 / Select"), 1.0f);
    // A grid's select command: by its number and by its name.
    EXPECT_EQ(dumpText(5), "00000000.00000000 /sequences/myseq/play f 1.000000\n"
                           "00000000.00000000 /sequences/edited/play f 1.000000\n"
                           "00000000.00000000 /sequences/tabs/1/rows/1/columns/2/play f 1.000000\n"
                           "00000000.00000000 /sequences/tabs/2/select f 1.000000\n"
                           "00000000.00000000 /sequences/tabs/tab2/select f 1.000000");
}

TEST_P(OscCatalogue, CuesByPositionRoundAndByNameTruncateTheirTimestamp)
{
    // An odd duration puts the half at 500.5, where rounding and cutting give different
    // milliseconds.
    timeline->setTimelineDuration(1001);
    timeline->addEmptyCueAtTimestamp(100);
    timeline->addEmptyCueAtTimestamp(200);
    // Both cues are awaited before their pointers are taken. The pointers are kept from here on,
    // because moving a cue changes its position in the list.
    ASSERT_TRUE(test::spinUntil([&] { return timeline->cuesInOrder().size() == 2; }));
    TimelineCue* first = timeline->cuesInOrder().at(0);
    TimelineCue* second = timeline->cuesInOrder().at(1);
    // Calls the catalogue directly, without a datagram, then waits until no handler is pending, so
    // the effect can be looked at after it returns.
    auto run = [&](const QString& address, float v) {
        // True says that an address pattern matched, not that a cue was found: position 0 below
        // also passes here.
        EXPECT_TRUE(catalogue->dispatch(address, v)) << address.toStdString();
        EXPECT_TRUE(test::spinUntil([&] { return catalogue->pendingClosures() == 0; }));
    };
    // 1001 x 0.5 is 500.5: by position it goes up, by name it is cut.
    run(QStringLiteral("/timeline/cues/1/timestamp"), 0.5f);
    EXPECT_TRUE(test::spinUntil([&] { return first->timestamp() == 501; })) << first->timestamp();
    // The cue's generated name is put into its address form by the same function the catalogue
    // offers, so the test does not depend on how cues are named.
    run("/timeline/cues/" + OSCCatalogue::addressPart(second->name()) + "/timestamp", 0.5f);
    EXPECT_TRUE(test::spinUntil([&] { return second->timestamp() == 500; })) << second->timestamp();
    // Position 0 is no cue.
    run(QStringLiteral("/timeline/cues/0/timestamp"), 0.0f);

    // A cue's feedback: its place in the timeline's order and its name (its
    // command name also reads as the play command of a sequence of that
    // name in a grid "Timeline", whose address is sent whatever the grid).
    ASSERT_TRUE(test::spinUntil([&] { return timeline->cuesInOrder().at(0) == second; }));
    const std::string part = OSCCatalogue::addressPart(first->name()).toStdString();
    // The two cues have changed places: second is at 500 and first at 501. The feedback for first
    // therefore says cues/2, although it was cue 1 when it was moved.
    OSCManager::instance().sendFeedback(QString(), "Sequencer / Timeline / " + first->name() + " / Play", 1.0f);
    EXPECT_EQ(dumpText(3), "00000000.00000000 /sequences/" + part + "/play f 1.000000\n"
                           "00000000.00000000 /timeline/cues/2/goto f 1.000000\n"
                           "00000000.00000000 /timeline/cues/" + part + "/goto f 1.000000");
}

TEST_P(OscCatalogue, FeedbackGoesToTheCatalogueAddressesWithoutACurrentGroup)
{
    // This sequence is neither edited nor in a cell, so one address is left for its play command;
    // the same command gave three in the cells test.
    ASSERT_NE(addSequence(41, QStringLiteral("My Seq")), nullptr);
    ASSERT_NE(controller, nullptr);
    // From the render thread, as the binding controller's feedback runs;
    // nothing edited, no current group.
    onRender([] {
        OSCManager& osc = OSCManager::instance();
        // The manager has no grid called "Main" here. The sequence is found by its own name,
        // whatever grid the command mentions.
        osc.sendFeedback(QString(), QStringLiteral("Sequencer / Main / My Seq / Play"), 1.0f);
        osc.sendFeedback(QString(), QStringLiteral("Tempo / BPM"), 0.5f);
        // No source of that name: no "/sources/0/...".
        osc.sendFeedback(QString(), QStringLiteral("Source / Nothing / PlaybackMode / Normal / Checkbox"), 1.0f);
        // There is no such text source, so nothing may be sent. A stray message would be an
        // additional line in the dump and break the comparison.
        osc.sendFeedback(QString(), QStringLiteral("Source / Text 99 / Alignment / Left"), 1.0f);
        // The command is one choice of two, but its address carries the direction as a value. What
        // goes out is thus the place of Linear, 0, and not the 1 passed in.
        osc.sendFeedback(QString(), QStringLiteral("Sequencer / Autopilot / Direction / Linear"), 1.0f);
        // Comes last and gives exactly one message. Once it is in the dump, whatever the commands
        // before it sent is there as well.
        osc.sendFeedback(QString(), QStringLiteral("Tempo / Tap"), 1.0f);
    });
    EXPECT_EQ(dumpText(4), "00000000.00000000 /sequences/myseq/play f 1.000000\n"
                           "00000000.00000000 /tempo/bpm f 0.500000\n"
                           "00000000.00000000 /autopilot/direction f 0.000000\n"
                           "00000000.00000000 /tempo/tap f 1.000000");
}

TEST_P(OscCatalogue, TextAlignmentOfANumberedSourceByThirdsOfTheValue)
{
    OV_Source* first = addText();
    OV_Source* second = addText();
    ASSERT_TRUE(first && second);
    // A known alignment for the first source, so the checks that it is left alone have something
    // to compare with.
    first->setTextHorizontalAlignment(int(Qt::AlignLeft), false);
    struct Case
    {
        const char* value;
        int alignment;
    };
    // The cuts lie at 0.25 and 0.75, and each cut still belongs to the lower choice: 0.25 is left,
    // 0.26 and 0.75 are centre, 0.76 is right. From the second row on, each row expects another
    // alignment than the one before it, so the wait sees a change.
    for (const Case& c : {Case{"0.75", int(Qt::AlignCenter)}, Case{"0.76", int(Qt::AlignRight)},
                          Case{"0.25", int(Qt::AlignLeft)}, Case{"0.26", int(Qt::AlignCenter)}}) {
        EXPECT_TRUE(sendUntil(QStringLiteral("/sources/2/align"), QLatin1String(c.value),
                              [&] { return second->settings().horizontalAlignment == c.alignment; }))
            << c.value << " gave " << second->settings().horizontalAlignment;
    }
    EXPECT_EQ(first->settings().horizontalAlignment, int(Qt::AlignLeft));
    // Numbers past the bin address nothing.
    ASSERT_TRUE(send(QStringLiteral("/sources/3/align"), QStringLiteral("1")));
    // The value 1 would align right. If 0 were taken as the first source, its left alignment would
    // be gone.
    ASSERT_TRUE(send(QStringLiteral("/sources/0/align"), QStringLiteral("1")));
    EXPECT_EQ(first->settings().horizontalAlignment, int(Qt::AlignLeft));

    // The feedback of the source's command name carries its number.
    const QString command = QStringLiteral("Source / Text %1 / Alignment / Center").arg(second->mediaId().value());
    // Centre is sent as 0.5, the middle of the range that reads back as centre. The command names
    // the source by its media id, while the address carries its place in the bin, 2.
    OSCManager::instance().sendFeedback(QString(), command, 1.0f);
    // Gives no line, as there is no source of that name; the tap after it marks the end of the
    // output.
    OSCManager::instance().sendFeedback(QString(), QStringLiteral("Source / Text 99 / Alignment / Left"), 1.0f);
    OSCManager::instance().sendFeedback(QString(), QStringLiteral("Tempo / Tap"), 1.0f);
    EXPECT_EQ(dumpText(2), "00000000.00000000 /sources/2/align f 0.500000\n"
                           "00000000.00000000 /tempo/tap f 1.000000");
}

TEST_P(OscCatalogue, APlaylistStepsRewindsAndTriggersItsItemsByTheirNumbers)
{
    // The playlist is source 1 and the text added outside it source 2. The two items belong to the
    // playlist and take no number in the bin.
    OV_SourcePlaylist* playlist = addPlaylist();
    ASSERT_NE(playlist, nullptr);
    OV_Source* first = addText(playlist->mediaId());
    OV_Source* second = addText(playlist->mediaId());
    OV_Source* text = addText();
    ASSERT_TRUE(first && second && text);
    ASSERT_TRUE(test::spinUntil([&] { return playlist->members().size() == 2; }));
    // Reads the current item from the media object itself and not from the source's interface. If
    // the media is no playlist, the id stays as constructed and matches neither item.
    auto current = [&] {
        MediaID id;
        withMedia(playlist->mediaId(), [&](Media* m) {
            if (auto* list = dynamic_cast<PlaylistMedia*>(m))
                id = list->currentMemberId();
        });
        return id;
    };
    const MediaID a = first->mediaId();
    const MediaID b = second->mediaId();
    struct Step
    {
        const char* address;
        const char* value;
        MediaID expected;
    };
    // Each step starts from where the one before left the playlist: item 2, back to item 1, on to
    // 2, back to 1. The last three expect item 1 to stay: 0.5 is not yet a press, there is no
    // third item, and source 2 is no playlist.
    const Step steps[] = {
        {"/sources/1/medias/2/trigger", "1", b}, {"/sources/1/restart", "1", a}, {"/sources/1/next", "1", b},
        {"/sources/1/previous", "1", a},         {"/sources/1/next", "0.5", a},  {"/sources/1/medias/3/trigger", "1", a},
        // The text source is no playlist.
        {"/sources/2/next", "1", a},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(send(QLatin1String(step.address), QLatin1String(step.value)));
        EXPECT_TRUE(test::spinUntil([&] { return current() == step.expected; }))
            << step.address << " " << step.value << " left " << current().value();
    }

    // Feedback names the playlist by its number, the item by its place.
    OSCManager& osc = OSCManager::instance();
    osc.sendFeedback(QString(), QStringLiteral("Source / %1 / Next Media").arg(playlist->name()), 1.0f);
    // The command names the item by its media id, the address by its place in the playlist, which
    // is 2.
    osc.sendFeedback(QString(),
                     QStringLiteral("Source / %1 / Text %2 / Trigger").arg(playlist->name()).arg(b.value()), 1.0f);
    osc.sendFeedback(QString(), QStringLiteral("Tempo / Tap"), 1.0f);
    EXPECT_EQ(dumpText(3), "00000000.00000000 /sources/1/next f 1.000000\n"
                           "00000000.00000000 /sources/1/medias/2/trigger f 1.000000\n"
                           "00000000.00000000 /tempo/tap f 1.000000");
}

TEST_P(OscCatalogue, AFloodOfTenThousandMessagesKeepsTheGuiQueueShort)
{
    // Gives the play address of the flood a real sequence to act on.
    ASSERT_NE(addSequence(41, QStringLiteral("My Seq")), nullptr);
    // No value of the flood gives 120 beats a minute.
    displayer->setBPM(120);
    ASSERT_TRUE(test::spinUntil([&] { return displayer->bpm() == 120; }));
    // One socket of this process sends the flood, since starting oscsend ten thousand times would
    // take far too long. Port 0 lets the system choose a free one.
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    // The messages take these addresses in turn, 2,500 each, so at most four entries have calls
    // waiting.
    const QString addresses[] = {QStringLiteral("/tempo/bpm"), QStringLiteral("/sequences/myseq/play"),
                                 QStringLiteral("/test/opacity/lfo/speed"), QStringLiteral("/sources/1/volume")};
    int most = 0;
    // 10,000 in about a second, in bursts the socket buffer holds; the GUI
    // thread runs its queue only between bursts.
    for (int burst = 0; burst < 100; ++burst) {
        for (int i = 0; i < 100; ++i) {
            // Runs through the whole flood. n % 4 picks the address and n % 100 the value, from 0
            // to 0.99, so neighbouring messages differ in both.
            const int n = burst * 100 + i;
            sender.writeDatagram(OSCPacket::floatMessage(addresses[n % 4], float(n % 100) / 100.0f),
                                 QHostAddress::LocalHost, port);
        }
        // Counted on both sides of processEvents, because calls can be posted before it by another
        // thread or while it runs.
        most = std::max(most, catalogue->pendingClosures());
        QCoreApplication::processEvents();
        most = std::max(most, catalogue->pendingClosures());
    }
    // One waiting call per entry the flood reaches, at most.
    EXPECT_LE(most, 4);
    // A slow reader lets the flood overflow the socket's buffer, which drops
    // what arrives then; a marker that takes effect says the buffer has been
    // read to its end, so the next messages cannot be dropped.
    bool drained = false;
    // Up to 40 tries of half a second each. A marker that was dropped with the overflow is simply
    // sent again.
    for (int attempt = 0; attempt < 40 && !drained; ++attempt) {
        // Chosen anew from the current value: at 50 it asks for 25, otherwise for 50. A lost
        // marker has changed nothing, so the next try asks for the same value again.
        const float want = opacity.backend.value() == 50.0f ? 25.0f : 50.0f;
        drained = sendUntil(QStringLiteral("/test/opacity/value"), QString::number(want / 100.0f), [&] {
            return opacity.backend.value() == want;
        }, 500);
    }
    ASSERT_TRUE(drained);
    // Everything sent before it has run once a later message has.
    ASSERT_TRUE(send(QStringLiteral("/tempo/tap"), QStringLiteral("0")));
    // The tempo has left 120, so messages of the flood did take effect and were not merely thrown
    // away to keep the queue short.
    EXPECT_NE(displayer->bpm(), 120);
    // The limit on waiting calls must not leave one behind either.
    EXPECT_EQ(catalogue->pendingClosures(), 0);
}

namespace {

// The message's handlers have run on this thread.
bool dispatchOn(OSCTemplateManager& catalogue, const char* address, float v)
{
    // The result is kept until the wait is over, so the handlers have run even when the caller
    // ignores it. It is true for a matching pattern whose group or shader does not exist, which is
    // why tests expect true for addresses that do nothing.
    const bool matched = catalogue.dispatch(QString::fromLatin1(address), v);
    return test::spinUntil([&] { return catalogue.pendingClosures() == 0; }) && matched;
}

// Gives each message as "address value", in the order the catalogue returns them. Nothing is sent.
// The number is printed with Qt's default six digits, so 0.3f reads 0.3 and not 0.30000001.
QStringList feedbackOf(OSCTemplateManager& catalogue, const QString& command, float v)
{
    QStringList out;
    for (const OSCCatalogue::FeedbackArgs& m : catalogue.feedback({command, v}))
        out << QStringLiteral("%1 %2").arg(m.address).arg(double(m.value));
    return out;
}

// A post-shader with one input of its own, and a transition whose only
// input of the operator's is its softness.
const char* const kAmount = R"(/*{"INPUTS":[{"NAME":"inputImage","TYPE":"image"},
{"NAME":"amount","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * amount; })";
// The JSON in the leading comment declares the inputs, and its names must match those used in
// main. Without a begin image the end image is shown alone, so softness only counts while there
// are two.
const char* const kTransition = R"(/*{"INPUTS":[{"NAME":"transitionBeginImage","TYPE":"image"},
{"NAME":"transitionEndImage","TYPE":"image"},{"NAME":"hasBeginTexture","TYPE":"bool"},
{"NAME":"softness","TYPE":"float","DEFAULT":0.5,"MIN":0,"MAX":1}]}*/
void main() {
    vec4 a = IMG_NORM_PIXEL(transitionBeginImage, isf_FragNormCoord);
    vec4 b = IMG_NORM_PIXEL(transitionEndImage, isf_FragNormCoord);
    gl_FragColor = hasBeginTexture ? mix(a, b, softness) : b;
})";

// Calls the catalogue directly, without sockets or a manager. The test owns this catalogue, and
// the objects it acts on are the group fixture's real ones.
class OscCatalogueGroups : public test::GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        // The names hold capitals and spaces so that the addresses (intro, stageleft, backgroup)
        // show how they are converted.
        sequence->assignName(QStringLiteral("Intro"));
        map->setName(QStringLiteral("Stage Left"));
        // The order decides the numbers: the group added first is 1 and the one added last is 2.
        back = addGroup();
        front = addGroup();
        ASSERT_TRUE(back && front);
        back->groupBackend()->setName(QStringLiteral("Back Group"));
        front->groupBackend()->setName(QStringLiteral("Front"));
        // Only the three services that these tests reach are filled in.
        OSCTemplateManager::Services services;
        services.sequences = [this] { return sequences.get(); };
        services.audioAnalysis = [this] { return &audio; };
        services.maps = [this] { return maps.get(); };
        catalogue = std::make_unique<OSCTemplateManager>(services);
    }
    // The catalogue goes first, because its services hand out the fixture's sequences and maps.
    void TearDown() override
    {
        catalogue.reset();
        GroupFixture::TearDown();
    }
    bool dispatch(const char* address, float v) { return dispatchOn(*catalogue, address, v); }
    QStringList feedback(const QString& command, float v) { return feedbackOf(*catalogue, command, v); }
    // In percent: an address value of 0.5 reads here as 50.
    float opacity(OV_GroupContent* g) const { return g->groupBackend()->opacity()->value(); }

    // Declared before the catalogue, whose service returns its address, so that it is destroyed
    // after it.
    AudioAnalysis audio;
    std::unique_ptr<OSCTemplateManager> catalogue;
    OV_GroupContent* back = nullptr;
    OV_GroupContent* front = nullptr;
};

} // namespace

TEST_F(OscCatalogueGroups, OpacityAndSelectionByNamePositionFromOneAndCurrentGroup)
{
    // The newest group is in front and current; positions count from the back.
    ASSERT_EQ(sequence->currentGroupContent(), front);
    // Each step gives another value, 50, 25, then 75, so that each of the three ways to name a
    // group shows its own effect.
    ASSERT_TRUE(dispatch("/sequences/intro/groups/backgroup/opacity/value", 0.5f));
    EXPECT_EQ(opacity(back), 50.0f);
    ASSERT_TRUE(dispatch("/sequences/edited/groups/2/opacity/value", 0.25f));
    EXPECT_EQ(opacity(front), 25.0f);
    ASSERT_TRUE(dispatch("/sequences/edited/groups/selected/opacity/value", 0.75f));
    EXPECT_EQ(opacity(front), 75.0f);
    // Zero is not the opacity of either group, so a number that fell back to an existing one would
    // be seen. With two groups, 3 is just past the end, and the last number does not fit an int.
    for (const char* nothing : {"/sequences/edited/groups/0/opacity/value", "/sequences/edited/groups/3/opacity/value",
                                "/sequences/intro/groups/nosuch/opacity/value",
                                "/sequences/edited/groups/99999999999/opacity/value"})
        ASSERT_TRUE(dispatch(nothing, 0.0f)) << nothing;
    EXPECT_EQ(opacity(back), 50.0f);
    EXPECT_EQ(opacity(front), 75.0f);

    // Selection: strictly above 0.5, by position and by name.
    ASSERT_TRUE(dispatch("/sequences/edited/groups/1/select", 0.5f));
    // The front group was current before as well: exactly 0.5 has not selected the back one.
    EXPECT_EQ(sequence->currentGroupContent(), front);
    ASSERT_TRUE(dispatch("/sequences/edited/groups/1/select", 0.51f));
    EXPECT_EQ(sequence->currentGroupContent(), back);
    ASSERT_TRUE(dispatch("/sequences/intro/groups/front/select", 1.0f));
    EXPECT_EQ(sequence->currentGroupContent(), front);

    // Feedback of the back group's opacity: by name, and by its position in
    // the edited sequence; the selected form only for the current group.
    EXPECT_EQ(feedback(QStringLiteral("Intro / Back Group / Opacity / Value"), 0.5f),
              (QStringList{"/sequences/intro/groups/backgroup/opacity/value 0.5",
                           "/sequences/edited/groups/1/opacity/value 0.5"}));
    // The front group is second from the back and also the current one, so it has all three forms.
    // "LFO Min" becomes the two parts lfo/min.
    EXPECT_EQ(feedback(QStringLiteral("Intro / Front / Opacity / LFO Min"), 0.3f),
              (QStringList{"/sequences/intro/groups/front/opacity/lfo/min 0.3",
                           "/sequences/edited/groups/2/opacity/lfo/min 0.3",
                           "/sequences/edited/groups/selected/opacity/lfo/min 0.3"}));
    // A command of another sequence has no edited-sequence address.
    EXPECT_EQ(feedback(QStringLiteral("Other / Front / Opacity / Value"), 1.0f),
              QStringList{"/sequences/other/groups/front/opacity/value 1"});
}

TEST_F(OscCatalogueGroups, AGroupEffectSwitchesByNumberFromOneAndByItsName)
{
    // The list of the back group, which is group 1 in the addresses below.
    PostshaderListBackend& effects = *back->groupBackend()->postshadersListBackend();
    ASSERT_TRUE(test::addPassthroughShader(effects));
    ASSERT_TRUE(effects.isShaderActivated(0));
    // Zero would switch a shader off. Neither 0 nor 2 is a number in a list of one, so the shader
    // stays on.
    ASSERT_TRUE(dispatch("/sequences/edited/groups/1/shaders/0/toggle", 0.0f));
    ASSERT_TRUE(dispatch("/sequences/edited/groups/1/shaders/2/toggle", 0.0f));
    EXPECT_TRUE(effects.isShaderActivated(0));
    // Number 1 is index 0 of the list. A toggle sets the state from its value and does not flip
    // it: 0.5 is off, anything above is on.
    ASSERT_TRUE(dispatch("/sequences/edited/groups/1/shaders/1/toggle", 0.5f));
    EXPECT_FALSE(effects.isShaderActivated(0));
    ASSERT_TRUE(dispatch("/sequences/intro/groups/backgroup/shaders/passthrough/toggle", 1.0f));
    EXPECT_TRUE(effects.isShaderActivated(0));
    // Two names for the sequence and two for the shader give four addresses. The selected form is
    // absent because the front group is the current one.
    EXPECT_EQ(feedback(QStringLiteral("Intro / Back Group / Effect 1 / Toggle"), 1.0f),
              (QStringList{"/sequences/intro/groups/backgroup/shaders/1/toggle 1",
                           "/sequences/edited/groups/1/shaders/1/toggle 1",
                           "/sequences/intro/groups/backgroup/shaders/passthrough/toggle 1",
                           "/sequences/edited/groups/1/shaders/passthrough/toggle 1"}));
}

TEST_F(OscCatalogueGroups, AudioAnalysisSwitchesAboveOneHalfAndSetsItsGainsOnFourTimesTheValue)
{
    // 0.6 and 0.5 lie on both sides of the limit, and 0.5 itself is off.
    ASSERT_TRUE(dispatch("/audioanalysis/toggle", 0.6f));
    EXPECT_TRUE(audio.isActivated());
    ASSERT_TRUE(dispatch("/audioanalysis/toggle", 0.5f));
    EXPECT_FALSE(audio.isActivated());
    struct Case
    {
        const char* address;
        float value;
        std::function<float()> gain;
    };
    // The gains of the bands are read from the private object. The functions in the table read
    // them when called, so after the dispatch.
    AudioAnalysisPrivate& bands = *audio.privateObject();
    const Case cases[] = {
        {"/audioanalysis/gain/global", 0.5f, [&] { return audio.globalGain(); }},
        {"/audioanalysis/gain/bass", 0.25f, [&] { return bands.low()->gain(); }},
        {"/audioanalysis/gain/mid", 0.75f, [&] { return bands.mid()->gain(); }},
        {"/audioanalysis/gain/high", 1.0f, [&] { return bands.high()->gain(); }},
    };
    // The four values differ, so bands that were mixed up would show: they give the gains 2, 1, 3
    // and 4.
    for (const Case& c : cases) {
        ASSERT_TRUE(dispatch(c.address, c.value)) << c.address;
        EXPECT_FLOAT_EQ(c.gain(), c.value * 4.0f) << c.address;
    }
    // Past the end of the range: clamped, not four times more.
    ASSERT_TRUE(dispatch("/audioanalysis/gain/global", 1e9f));
    EXPECT_FLOAT_EQ(audio.globalGain(), 4.0f);
    // The command says "Lows" and the address "bass", so the two are paired in the catalogue and
    // not derived from each other. The feedback carries the value between 0 and 1, not the gain of
    // 1 that it stands for.
    EXPECT_EQ(feedback(QStringLiteral("Audio Analysis / Lows Gain"), 0.25f),
              QStringList{"/audioanalysis/gain/bass 0.25"});
    EXPECT_EQ(feedback(QStringLiteral("Audio Analysis / Toggle"), 1.0f), QStringList{"/audioanalysis/toggle 1"});
}

TEST_F(OscCatalogueGroups, AShapeCentreMovesOnItsOwnRangeByMapAndShapeNameOrWhileSelected)
{
    MappingGeoObject* shape = map->mappingGeoObject(A);
    ASSERT_NE(shape, nullptr);
    // The addresses below act on a centre of the shape's own, so the test needs one to exist.
    ASSERT_TRUE(shape->hasCustomCenter());
    MappingPoint* centre = shape->customCenter();
    ASSERT_NE(centre->qmlBackend(), nullptr);
    AnimableParameterBackend& y = *centre->qmlBackend()->centerYPosParamBackend();
    // The undoable edits the centre's editors start, as the canvas installs them.
    std::vector<HandleID> moved;
    struct Setting
    {
        int axis;
        MappingPointQmlBackend::CenterSetting setting;
        double value;
    };
    std::vector<Setting> settings;
    // Records what the catalogue asks for without carrying it out. The centre does not move in
    // this test, and the checks count requests.
    MappingPointQmlBackend::Edits edits;
    edits.moveCenter = [&](MappingID, const MovedPointDesc&, const MovedPointDesc& after) {
        moved.push_back(after.point);
    };
    edits.setCenterAnimation = [&](MappingID, HandleID, int axis, MappingPointQmlBackend::CenterSetting setting,
                                   double value) { settings.push_back({axis, setting, value}); };
    MappingPointQmlBackend::setEdits(edits);
    // The edits are static and their functions refer to locals of this test. The destructor
    // empties them on every way out, also when a failed ASSERT returns early.
    struct Restore
    {
        ~Restore() { MappingPointQmlBackend::setEdits({}); }
    } restore;

    // Setting the position goes through moveCenter, so one move and no animation setting is
    // recorded.
    ASSERT_TRUE(dispatch("/maps/stageleft/shapes/a/center/x/value", 0.25f));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], centre->handleId);
    // The animation's settings take the other function. The y in the address becomes axis 1 and
    // lfo/min becomes LeftValue.
    ASSERT_TRUE(dispatch("/maps/stageleft/shapes/a/center/y/lfo/min", 0.5f));
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].axis, 1);
    EXPECT_EQ(settings[0].setting, MappingPointQmlBackend::CenterSetting::LeftValue);
    // The 0.5 of the message is turned into the middle of this axis's own range before the edit is
    // asked for. The tolerance allows for the step between float and double.
    EXPECT_NEAR(settings[0].value, double(y.rangedSettings().denormalize(0.5f)), 1e-3);
    // Another map, another shape, a player without a centre; nothing
    // selected for the selected form: nothing moves.
    for (const char* nothing : {"/maps/other/shapes/a/center/x/value", "/maps/stageleft/shapes/z/center/x/value",
                                "/maps/stageleft/shapes/p/center/x/value",
                                "/sequences/edited/shapes/selected/center/x/value"})
        ASSERT_TRUE(dispatch(nothing, 0.9f)) << nothing;
    // Still the one move from the start. The player in the third address has no centre of its own
    // to move.
    EXPECT_EQ(moved.size(), 1u);

    // By map and shape always (the selected form too while its centre
    // point is among the selected points).
    const QStringList sent = feedback(QStringLiteral("Stage Left / A / Center / X / LFO Min"), 0.3f);
    ASSERT_FALSE(sent.isEmpty());
    // Only the last entry is compared, because the selected form may stand before it.
    EXPECT_EQ(sent.last(), QStringLiteral("/maps/stageleft/shapes/a/center/x/lfo/min 0.3"));
    // The map has no such shape, yet its address is sent: this form is made from the command's
    // names alone, and the selected form is left out.
    EXPECT_TRUE(feedback(QStringLiteral("Stage Left / Z / Center / X / LFO Min"), 0.3f).size() == 1);
}

namespace {

// A drawing render side: shaders compile and publish their inputs.
class OscCatalogueShaders : public test::PlayerScene
{
protected:
    // Rendering is started before the first sequence is made, and the static services are set
    // before the manager that relies on them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        startRendering();
        // Takes the services that are already set, adds what sequences need and puts the whole set
        // back, so that those installed earlier are kept.
        MappingManager::Services mapServices = MappingManager::services();
        SequenceManager::completeMappingServices(mapServices);
        MappingManager::setServices(std::move(mapServices));
        SequenceManager::setSceneService(SequenceManager::sceneServiceOf(gl.get()));
        undo = std::make_unique<UndoRedoStack>();
        sequences = std::make_unique<SequenceManager>();
        bool ready = false;
        // The answer comes through a callback, and ready stays false if no sequence was made, so
        // the wait below then fails the set-up.
        sequences->createFirstSequence([&](SequenceBackend* s) { ready = s != nullptr; });
        ASSERT_TRUE(test::spinUntil([&] { return ready; }));
        sequence = sequences->editedSequence();
        sequence->assignName(QStringLiteral("Intro"));
        OSCTemplateManager::Services services;
        services.sequences = [this] { return sequences.get(); };
        // The sequence's post-shaders stand for the master list.
        services.masterShaders = [this] { return sequence->settings()->postshaderListBackend(); };
        catalogue = std::make_unique<OSCTemplateManager>(services);
    }
    // The catalogue goes while the sequences are still there, then the render side stops. The
    // static scene service is emptied last, so that it does not outlive this test's scene.
    void TearDown() override
    {
        catalogue.reset();
        stopRendering();
        SequenceManager::setSceneService({});
    }
    bool dispatch(const char* address, float v) { return dispatchOn(*catalogue, address, v); }
    QStringList feedback(const QString& command, float v) { return feedbackOf(*catalogue, command, v); }
    // The file name matters: without its ending it is the shader's name in the addresses, so
    // Amount.fs is called amount.
    QString writeShader(const QString& name, const char* text)
    {
        const QString path = dir.filePath(name);
        test::writeAll(path, text);
        return path;
    }
    // The list answers later through the callback. answered ends the wait also when the shader is
    // refused, and added then tells the two outcomes apart.
    bool addShader(PostshaderListBackend& list, const QString& path)
    {
        bool answered = false;
        bool added = false;
        list.addShader(path, [&](bool ok) {
            answered = true;
            added = ok;
        });
        return test::spinUntil([&] { return answered; }) && added;
    }
    // Null while there is no shader yet, or while its inputs have not been published, so tests can
    // poll it after adding one.
    static UniformBackend* uniformOf(ShaderBackend* shader, const char* name)
    {
        return shader ? shader->uniformByName(QString::fromLatin1(name)) : nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<OSCTemplateManager> catalogue;
};

} // namespace

TEST_F(OscCatalogueShaders, ATransitionUniformBySequenceNameAndAsTheEditedOne)
{
    SequenceSettings* settings = sequence->settings();
    ASSERT_NE(settings, nullptr);
    // Set up before the transition is asked for, so that the signal cannot be missed.
    QSignalSpy changed(settings, &SequenceSettings::transitionChanged);
    bool done = false;
    settings->setTransition(writeShader(QStringLiteral("soft.fs"), kTransition), GLShaderEffectId(),
                            [&] { done = true; });
    ASSERT_TRUE(test::spinUntil([&] { return done && changed.count() > 0; }));
    // The transition being set does not mean that its inputs are known: they appear once the
    // shader has compiled, and an address sent earlier would find no softness.
    ASSERT_TRUE(test::spinUntil([&] { return uniformOf(settings->transition(), "softness") != nullptr; }));
    // The input runs from 0 to 1, so here the uniform takes the address value unchanged.
    ASSERT_TRUE(dispatch("/sequences/intro/transition/softness/value", 0.75f));
    EXPECT_FLOAT_EQ(uniformOf(settings->transition(), "softness")->floatValue(), 0.75f);
    ASSERT_TRUE(dispatch("/sequences/edited/transition/softness/value", 0.25f));
    EXPECT_FLOAT_EQ(uniformOf(settings->transition(), "softness")->floatValue(), 0.25f);
    // A uniform the shader lacks, a sequence that does not exist.
    ASSERT_TRUE(dispatch("/sequences/intro/transition/nothing/value", 1.0f));
    // Sends 1, which would show if the address fell back to the edited sequence. The 0.25 checked
    // next comes from the message before.
    ASSERT_TRUE(dispatch("/sequences/outro/transition/softness/value", 1.0f));
    EXPECT_FLOAT_EQ(uniformOf(settings->transition(), "softness")->floatValue(), 0.25f);

    QStringList expected{"/sequences/intro/transition/softness/lfo/min 0.3",
                         "/sequences/edited/transition/softness/lfo/min 0.3"};
    // Asked of the catalogue, as the manager chose the cell when it made the first sequence. That
    // address is expected last, after the forms by name and as the edited sequence.
    const QString cell = catalogue->sequenceCellAddress(*sequence);
    ASSERT_FALSE(cell.isEmpty());
    expected << cell + "/transition/softness/lfo/min 0.3";
    EXPECT_EQ(feedback(QStringLiteral("Sequencer / Main / Intro / Transition / Softness / LFO Min"), 0.3f), expected);
}

TEST_F(OscCatalogueShaders, MasterShadersSwitchByNumberOrNameAndTakeTheirUniforms)
{
    PostshaderListBackend& master = *sequence->settings()->postshaderListBackend();
    ASSERT_TRUE(addShader(master, writeShader(QStringLiteral("Amount.fs"), kAmount)));
    // Adding the shader and learning its inputs are two steps; the uniform addresses below need
    // the second.
    ASSERT_TRUE(test::spinUntil([&] { return uniformOf(master.shaderBackend(0), "amount") != nullptr; }));
    ASSERT_TRUE(master.isShaderActivated(0));
    ASSERT_TRUE(dispatch("/master/shaders/1/toggle", 0.5f));
    EXPECT_FALSE(master.isShaderActivated(0));
    ASSERT_TRUE(dispatch("/master/shaders/amount/toggle", 1.0f));
    EXPECT_TRUE(master.isShaderActivated(0));
    // "all" takes the place of a number or name and reaches the one shader in this list.
    ASSERT_TRUE(dispatch("/master/shaders/all/toggle", 0.0f));
    EXPECT_FALSE(master.isShaderActivated(0));

    // The first part after shaders/ picks the shader and the next one its uniform. In the address
    // by name both happen to be "amount".
    ASSERT_TRUE(dispatch("/master/shaders/1/amount/value", 0.25f));
    EXPECT_FLOAT_EQ(uniformOf(master.shaderBackend(0), "amount")->floatValue(), 0.25f);
    ASSERT_TRUE(dispatch("/master/shaders/amount/amount/value", 0.75f));
    EXPECT_FLOAT_EQ(uniformOf(master.shaderBackend(0), "amount")->floatValue(), 0.75f);
    // There is no second shader, so the 0.75 set just before must remain.
    ASSERT_TRUE(dispatch("/master/shaders/2/amount/value", 0.1f));
    EXPECT_FLOAT_EQ(uniformOf(master.shaderBackend(0), "amount")->floatValue(), 0.75f);

    // The name form only for a shader that exists; the number form always.
    EXPECT_EQ(feedback(QStringLiteral("Master / Shader 1 / amount / Value"), 0.5f),
              (QStringList{"/master/shaders/amount/amount/value 0.5", "/master/shaders/1/amount/value 0.5"}));
    // No second shader means no name to send under, so only the number form is left.
    EXPECT_EQ(feedback(QStringLiteral("Master / Shader 2 / Toggle"), 1.0f), QStringList{"/master/shaders/2/toggle 1"});
}

// The parameter reaches only the tests written with TEST_P, each of which runs twice: false with a
// render thread, true single-threaded. The other fixtures run once.
INSTANTIATE_TEST_SUITE_P(Threads, OscCatalogue, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

// Qt compiles each regular expression through PCRE2: this definition stands
// in front of the library's and counts the compilations of each thread.
thread_local int t_patternsCompiled = 0;

// Has the name and signature of the library's function, so the dynamic linker binds Qt's calls to
// this one when Qt uses the shared PCRE2 library. It counts and passes everything on unchanged.
extern "C" void* pcre2_compile_16(const char16_t* pattern, std::size_t length, std::uint32_t options, int* error,
                                  std::size_t* errorOffset, void* context)
{
    using Compile = void* (*)(const char16_t*, std::size_t, std::uint32_t, int*, std::size_t*, void*);
    // RTLD_NEXT asks for the next definition after this one, which is the library's own; a plain
    // lookup could find this function and call it without end. The static is looked up once.
    static const auto library = reinterpret_cast<Compile>(dlsym(RTLD_NEXT, "pcre2_compile_16"));
    // The counter belongs to the calling thread, so patterns compiled on another thread do not
    // disturb the test's count.
    ++t_patternsCompiled;
    return library(pattern, length, options, error, errorOffset, context);
}

// The render thread makes the catalogue as it starts, beside the window's
// first show: none of its hundreds of patterns is compiled then. Messages
// match as before, and a command's feedback compiles what it is tried
// against when it is first asked.
TEST(OscCatalogueMade, ItsOwnPatternsAreNotCompiledWhenTheCatalogueIsMade)
{
    int before = t_patternsCompiled;
    // QRegularExpression compiles when it is first needed, and isValid() forces that. The pattern
    // is used nowhere else here, so it cannot come from Qt's cache.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^/counted/(\\d+)$")).isValid());
    // Without this check, the zero expected below would also come out if Qt's calls did not pass
    // through the counter at all.
    ASSERT_EQ(t_patternsCompiled - before, 1) << "the compilations are counted";

    before = t_patternsCompiled;
    OSCTemplateManager catalogue;
    // Shows that the entries are really there, so a count of zero is not due to an empty
    // catalogue.
    EXPECT_GT(catalogue.size(), 100);
    EXPECT_EQ(t_patternsCompiled - before, 0);

    // Handlers are collected here and not run. This catalogue has no services, and the test only
    // needs to know that a message was matched and passed on.
    std::vector<std::function<void()>> posted;
    catalogue.setGuiPoster([&](std::function<void()> f) { posted.push_back(std::move(f)); });
    EXPECT_TRUE(catalogue.dispatch(QStringLiteral("/master/shaders/1/toggle"), 1.0f));
    EXPECT_FALSE(posted.empty());
    EXPECT_EQ(feedbackOf(catalogue, QStringLiteral("Master / Shader 2 / Toggle"), 1.0f),
              QStringList{"/master/shaders/2/toggle 1"});
    // Measured from before the catalogue was made. As that step added nothing, what is counted
    // here comes from the dispatch and the feedback.
    EXPECT_GT(t_patternsCompiled - before, 0);
}
