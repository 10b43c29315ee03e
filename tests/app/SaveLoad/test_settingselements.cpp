// The "settings" block over the real services that own its parts: what is
// written reads back to the same state, the older tempo and timeline forms
// are converted, damaged values take their defaults, and a screen grid
// beyond the set-up dialog's range opens clamped into it, and is told.
#include "app/SaveLoad/settingselements.h"

#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/outputs/outputsetupblueprint.h"
#include "app/outputs/support_outputsetupfixture.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sequences/audiobackend.h"
#include "src/ressource/qxmlputget.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <limits>
#include <stdexcept>

using namespace OV2;
using OV2::test::spinUntil;

namespace {

// One set of the services the block is read into.
struct Services
{
    // The objects are built in the order in which they need each other: the engine takes the link,
    // the timeline takes the engine, and the displayer takes all three. They are handed on as raw
    // pointers, and this struct keeps the ownership.
    Services()
    {
        netsync::Config c;
        c.port = 0;
        sync = std::make_unique<NetSynchronizer>(c);
        engine = std::make_unique<SequenceDisplayerPrivate>(&link);
        timeline = std::make_unique<TimelineBackend>(engine.get());
        displayer = std::make_unique<SequenceDisplayer>(engine.get(), &link, timeline.get());
        audioBackend = AudioBackend::createNull();
        analysis = std::make_unique<AudioAnalysis>(nullptr, audioBackend.get());
        background = std::make_unique<BackgroundController>(&canvas);
        OutputSetupBackend::Hooks hooks;
        hooks.isGLInitialized = [] { return true; };
        setup = std::make_unique<OutputSetupBackend>(&projections, 16384, hooks);
        s.autoPilot = displayer->autoPilotBackend();
        s.displayer = displayer.get();
        s.audioAnalysis = analysis.get();
        s.background = background.get();
        s.outputSetup = setup.get();
        // Opacity and crop unit have no service here. The callbacks read and write this struct's
        // own fields through the captured this, so a Services object must stay where it was built.
        s.masterOpacity = [this] { return opacity; };
        s.setMasterOpacity = [this](float o) { opacity = o; };
        s.sliceCropUnit = [this] { return cropUnit; };
        s.setSliceCropUnit = [this](int u) { cropUnit = u; };
        // Scene 2 is the one scene known by name and colour. Any other id gives nullopt, which
        // lets the tests see what a cue gets when its sequence is not found.
        s.sequenceOf = [](SceneID id) -> std::optional<std::pair<QString, QColor>> {
            if (id.value() == 2)
                return std::make_pair(QStringLiteral("Intro"), QColor(Qt::red));
            return std::nullopt;
        };
    }
    // The set-up goes first, while the projections it points to still exist. Objects it released
    // with deleteLater would otherwise wait for an event loop, so their deletion is forced here,
    // before the remaining members are destroyed.
    ~Services()
    {
        setup.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the document's settings and waits for the end of the block.
    void read(const QByteArray& document)
    {
        // A failed ASSERT leaves this function but not the calling test. A caller that must not go
        // on after a failure has to check HasFatalFailure itself.
        QXmlGet reader;
        ASSERT_TRUE(reader.fromBytes(document)) << document.constData();
        bool done = false;
        readSettings(reader, s, [&] { done = true; });
        // Two things have to end: the block's own callback, and the work still pending on the
        // projections. Deferred deletions are sent on each turn because no event loop runs here to
        // deliver them.
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done && projections.pending() == 0;
        }));
        EXPECT_FALSE(reader.rise()) << "the cursor is back at the root";
    }
    // This writes the state of the moment and waits for nothing. After a change to the tempo or
    // the cues, call tempoIs or cuesAre first, or the old value may be written.
    QByteArray write() const
    {
        QXmlPut put(QStringLiteral("Orvane2-project-file"));
        writeSettings(put, s);
        return put.toByteArray();
    }
    // The timeline applies its cues on the sequencer's thread.
    bool cuesAre(std::size_t count) const
    {
        return spinUntil([&] { return timeline->blueprint().cues.size() == count; });
    }
    // The tempo is polled like the cues, since a new value need not be visible as soon as it is
    // set.
    bool tempoIs(int bpm) const
    {
        return spinUntil([&] { return displayer->bpm() == bpm; });
    }

    // Members are destroyed in reverse order of declaration, so each one stands after those it
    // points to. The link comes before the engine and the displayer, the canvas before the
    // background, and the projections before the set-up.
    AbletonLink link {120.0};
    std::unique_ptr<NetSynchronizer> sync;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<TimelineBackend> timeline;
    std::unique_ptr<SequenceDisplayer> displayer;
    std::unique_ptr<AudioBackend> audioBackend;
    std::unique_ptr<AudioAnalysis> analysis;
    OV_CanvasDrawWidget canvas;
    std::unique_ptr<BackgroundController> background;
    test::FakeProjections projections;
    std::unique_ptr<OutputSetupBackend> setup;
    // Half opacity differs from the full opacity that an unreadable value gives, so a test can
    // tell an untouched value from a defaulted one.
    float opacity = 0.5f;
    int cropUnit = 1;
    SettingsServices s;
};

// The second argument is placed ahead of "settings" as its sibling under the root. The oldest
// files need this, as their timeline is built from the "sequences" block found there.
QByteArray withSettings(const QString& settings, const QString& before = {})
{
    return (QStringLiteral("<Orvane2-project-file>") + before + QStringLiteral("<settings>") + settings
            + QStringLiteral("</settings></Orvane2-project-file>"))
        .toUtf8();
}

} // namespace

// The state is set through the services and written, then read into a new set and written again.
// The inner braces end the first set before the second is built, and just the bytes cross over.
TEST(SettingsElements, WhatIsWrittenReadsBackToTheSameState)
{
    // The services are singletons: one set at a time.
    QByteArray written;
    {
    Services first;
    // A project's output set-up has its displays: those of a default set-up.
    first.read(withSettings(QStringLiteral("<tempo>120</tempo><audioAnalysis><enabled>no</enabled><lows/><mids/><highs/></audioAnalysis>")));
    // The values set from here on differ from what a new set of services holds or what the block
    // read above gave, so the second set can have got them from the written bytes alone.
    first.displayer->setBPM(97);
    ASSERT_TRUE(first.tempoIs(97));
    first.s.autoPilot->setPlaybackDirectionMode(AutoPilotBackend::Random);
    first.s.autoPilot->setTimeDuration(3500);
    first.s.autoPilot->setBeatDuration(Beats{3, 2});
    TimelineBlueprint timeline;
    timeline.duration = 9000;
    timeline.overrideMasterOpacityWhenPaused = true;
    timeline.overriddenMasterOpacityWhenPaused = 0.25f;
    TimelineCueBlueprint cue;
    cue.timestamp = 1500;
    cue.name = QStringLiteral("Go");
    cue.color = QColor(QStringLiteral("#00af52"));
    cue.actionType = TimelineCue::PlaySequence;
    cue.playedSequenceId = SceneID(2);
    timeline.cues.push_back(cue);
    first.timeline->applyBlueprint(timeline);
    // Without this wait the block could be written before the cue has arrived, and the file would
    // then lack it.
    ASSERT_TRUE(first.cuesAre(1));
    first.analysis->setActivated(true);
    first.analysis->setGlobalGain(0.75f);
    first.background->onCustomRequested();
    first.background->onSetPositionRequested(Coordinates(-30, 45));
    first.setup->setCanvasResolution(1280, 720);
    first.opacity = 0.4f;
    first.cropUnit = 0;
    written = first.write();
    }
    // The text is matched without its closing tag, because a float of 0.4 may be written with more
    // digits after it.
    ASSERT_TRUE(written.contains("<masterOpacity>0.4"));

    Services second;
    second.read(written);
    EXPECT_TRUE(second.tempoIs(97));
    EXPECT_EQ(second.s.autoPilot->playbackDirectionMode(), AutoPilotBackend::Random);
    EXPECT_TRUE(second.cuesAre(1));
    EXPECT_TRUE(second.analysis->isActivated());
    EXPECT_EQ(second.background->settings().position, Coordinates(-30, 45));
    EXPECT_EQ(second.setup->canvasWidth(), 1280);
    EXPECT_EQ(second.cropUnit, 0);
    EXPECT_FLOAT_EQ(second.opacity, 0.4f);
    // Comparing the whole text also covers what is not checked one by one above, such as the beat
    // duration, the gain and the cue's name and colour. It has to come after the waits for the
    // tempo and the cue.
    EXPECT_EQ(second.write().toStdString(), written.toStdString());
}

// The background's picture is one of the project's assets: once collected
// into the project's folder, the settings block names its copy.
TEST(SettingsElements, ACollectedBackgroundPictureIsWrittenAsItsCopy)
{
    QTemporaryDir dir;
    AssetManager assets(nullptr);
    Services services;
    // The picture lies outside the show's folder, so its collected copy has a different path and
    // the two cannot be confused in the written block.
    const QString picture = dir.filePath("pictures/back.png");
    QDir().mkpath(dir.filePath("pictures"));
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    services.background->onSetBackgroundImagePathRequested(picture);
    ASSERT_EQ(assets.countCollectableAssets(), 1);

    bool finished = false;
    // The flag takes the result and not just the end of the call. A collection that fails
    // therefore never satisfies the wait below, and the test stops there.
    assets.collectAssets(dir.filePath("show/show.ov"), [&](bool ok) { finished = ok; });
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(services.write()));
    // The path is taken from the parsed document, so any XML escaping in it is undone. If an
    // element on the way is missing, Qt returns a null element with empty text, and the comparison
    // fails.
    const QString written = doc.documentElement()
                                .firstChildElement("settings")
                                .firstChildElement("backgroundSettings")
                                .firstChildElement("backgroundPath")
                                .text();
    // The copy is expected in "MediaFiles" beside show.ov, under its old file name and written as
    // an absolute path.
    EXPECT_EQ(written.toStdString(), QFileInfo(dir.filePath("show/MediaFiles/back.png")).absoluteFilePath().toStdString());
    EXPECT_TRUE(QFileInfo(written).isFile());
}

TEST(SettingsElements, TheOutputSetUpReadsBackAsItWasSavedOpenedOrNot)
{
    const QByteArray audio = withSettings(
        QStringLiteral("<tempo>120</tempo><audioAnalysis><enabled>no</enabled><lows/><mids/><highs/></audioAnalysis>"));
    QByteArray neverOpened;
    QByteArray opened;
    {
        Services first;
        first.read(audio);
        first.setup->setCanvasResolution(1280, 720);
        neverOpened = first.write();
        // A set-up whose outputs were never opened is written with zero rows, although its canvas
        // has been given a size. This is the mark the second set has to recognise.
        ASSERT_TRUE(neverOpened.contains("<screenRows>0</screenRows>"));
        // Opened and made a grid of two.
        bool done = false;
        first.setup->openOutputs([&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done && first.projections.pending() == 0; }));
        // The flag is still true from the opening. Without this reset the next wait could end
        // before the columns have changed.
        done = false;
        first.setup->setScreenColumns(2, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done && first.projections.pending() == 0; }));
        opened = first.write();
    }
    {
        // A set-up never opened stays so, with its canvas.
        Services second;
        second.read(neverOpened);
        EXPECT_EQ(second.setup->screenRows(), 0);
        EXPECT_EQ(second.setup->screenColumns(), 0);
        EXPECT_TRUE(second.setup->displays().empty());
        EXPECT_EQ(second.setup->canvasWidth(), 1280);
        EXPECT_EQ(second.setup->canvasHeight(), 720);
        // Equal bytes show that reading did not open the set-up: an opened one would no longer be
        // written with zero rows.
        EXPECT_EQ(second.write().toStdString(), neverOpened.toStdString());
    }
    Services third;
    third.read(opened);
    EXPECT_EQ(third.setup->screenRows(), 1);
    EXPECT_EQ(third.setup->screenColumns(), 2);
    EXPECT_EQ(third.setup->displays().size(), 2);
    EXPECT_EQ(third.write().toStdString(), opened.toStdString());
    // Read over a set-up that is open, it takes the file's grid.
    third.read(neverOpened);
    // The same file left the second set at 0 x 0, but there the set-up was closed. Over an open
    // set-up of 1 x 2 the zeros become one row and one column, so it keeps a display.
    EXPECT_EQ(third.setup->screenRows(), 1);
    EXPECT_EQ(third.setup->screenColumns(), 1);
}

// A screen grid beyond what the Output Setup dialog makes (a file edited by
// hand: 1000 x 1000 asked for 100,000 displays and the load ran for
// minutes) opens at once, clamped into the dialog's range, and the load's
// notes tell the operator; a grid within the range opens as written, with
// nothing said.
TEST(SettingsElements, AScreenGridOpensWithinTheSetUpDialogsRangeAndAClampIsTold)
{
    // Each case gives the grid as written in the file, the grid expected after the load, and
    // whether the load must leave a note for the operator.
    struct Case
    {
        const char* name;
        int rows, columns;
        int expectedRows, expectedColumns;
        bool told;
    };
    // The limit is taken from the blueprint, so the cases at the maximum and one beyond it follow
    // if it changes.
    constexpr int most = OutputSetupBlueprint::maxGridSide;
    // Each side is clamped by itself to 1..most: -4 x 3 opens as 1 x 3, and the two integer limits
    // as most x 1. The pair 0 x 0 is the exception, since it means never opened and stays as it is
    // with no note. A single zero, as in 0 x 5, is clamped to 1 and told.
    const Case cases[] = {
        {"in range", 2, 3, 2, 3, false},
        {"at the dialog's maximum", most, most, most, most, false},
        {"a thousand by a thousand", 1000, 1000, most, most, true},
        {"one side beyond", most + 1, 2, most, 2, true},
        {"negative", -1000, -1000, 1, 1, true},
        {"negative rows", -4, 3, 1, 3, true},
        {"never opened", 0, 0, 0, 0, false},
        {"zero rows", 0, 5, 1, 5, true},
        {"the integer limits", std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), most, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry is shared by the loads of this process, so notes left by an earlier case
        // would be counted in this one.
        projectLoadingRegistry().clear();
        // Every case needs a new set of services. Over a set-up already opened by the case before,
        // 0 x 0 would not stay 0 x 0.
        Services services;
        const QString grid = QStringLiteral("<outputSetupBackend><showTestCard>false</showTestCard>"
                                            "<canvasWidth>1920</canvasWidth><canvasHeight>1080</canvasHeight>"
                                            "<canvasKeepRatio>false</canvasKeepRatio><screenRows>%1</screenRows>"
                                            "<screenColumns>%2</screenColumns></outputSetupBackend>")
                                 .arg(c.rows)
                                 .arg(c.columns);
        QElapsedTimer clock;
        clock.start();
        services.read(withSettings(QStringLiteral("<tempo>120</tempo><audioAnalysis><enabled>no</enabled><lows/>"
                                                  "<mids/><highs/></audioAnalysis>")
                                   + grid));
        // The failure inside read() has ended that function alone. Without this check the case
        // would go on and compare a half-loaded set-up.
        ASSERT_FALSE(HasFatalFailure()) << "the block did not end within the wait";
        // The dialog's largest grid is 256 displays over fake projections.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(services.setup->screenRows(), c.expectedRows);
        EXPECT_EQ(services.setup->screenColumns(), c.expectedColumns);
        EXPECT_EQ(services.setup->displays().size(), c.expectedRows * c.expectedColumns);
        const QStringList told = projectLoadingRegistry().leftOut();
        if (!c.told) {
            EXPECT_EQ(told, QStringList());
            continue;
        }
        // One note covers both sides, even when rows and columns are both clamped. It gives the
        // numbers of the file first, then those used.
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_EQ(told.first(), QStringLiteral("The output set-up asks for a screen grid of %1 x %2 displays; it was "
                                               "opened as %3 x %4 (from 1 to %5 rows and columns)")
                                    .arg(c.rows)
                                    .arg(c.columns)
                                    .arg(c.expectedRows)
                                    .arg(c.expectedColumns)
                                    .arg(most));
    }
    projectLoadingRegistry().clear();
}

TEST(SettingsElements, MissingOrDamagedValuesTakeTheirDefaults)
{
    Services services;
    // A tempo other than 120 is set first, so that the 120 found after the read shows that the
    // read has put it there.
    services.displayer->setBPM(90);
    ASSERT_TRUE(services.tempoIs(90));
    // No "settings": tempo 120, the rest untouched.
    services.read("<Orvane2-project-file><sequences/></Orvane2-project-file>");
    EXPECT_TRUE(services.tempoIs(120));
    EXPECT_FLOAT_EQ(services.opacity, 0.5f);

    // An unreadable master opacity is full opacity, not a black output; no
    // slice selector is the pixel unit.
    services.cropUnit = 0;
    services.read(withSettings(QStringLiteral("<tempo>100</tempo><audioAnalysis><enabled>no</enabled><lows/><mids/><highs/></audioAnalysis>"
                                              "<masterOpacity>nan</masterOpacity>")));
    // Qt converts the text "nan" to a float without reporting an error, so a test of the
    // conversion alone would let it through.
    EXPECT_FLOAT_EQ(services.opacity, 1.0f);
    // The unit was set to 0 just before the read, so the 1 comes from the block that lacks the
    // selector.
    EXPECT_EQ(services.cropUnit, 1);
    EXPECT_TRUE(services.tempoIs(100)) << "a lone tempo is the middle generation";
    services.read(withSettings(QStringLiteral("<tempo>0</tempo><audioAnalysis><enabled>no</enabled><lows/><mids/><highs/></audioAnalysis>")));
    EXPECT_TRUE(services.tempoIs(SequenceDisplayer::defaultBpm)) << "a tempo of 0 cannot be used";
    services.read(withSettings(QStringLiteral("<tempo>100</tempo><audioAnalysis><enabled>no</enabled><lows/><mids/><highs/></audioAnalysis>")));
    EXPECT_FLOAT_EQ(services.opacity, 1.0f);
}

TEST(SettingsElements, TheOldestFilesBuildTheirTimelineFromTheirSequences)
{
    // Three of the five sequences become cues: scenes 2, 3 and 4. Scene 5 is not activated and
    // scene 6 has no settings, so neither gives a cue or takes up time. Scene 3 has both a time
    // and a number of beats, and the time mode decides which counts.
    const QString sequences = QStringLiteral(
        "<sequences>"
        "<sequence><sceneID>2</sceneID><sequenceSettings><duration>4</duration></sequenceSettings></sequence>"
        "<sequence><sceneID>5</sceneID><activated>false</activated><sequenceSettings><duration>9</duration></sequenceSettings></sequence>"
        "<sequence><sceneID>3</sceneID><sequenceSettings><duration_msec>1500</duration_msec><beats>8</beats></sequenceSettings></sequence>"
        "<sequence><sceneID>4</sceneID><sequenceSettings/></sequence>"
        "<sequence><sceneID>6</sceneID></sequence>"
        "</sequences>");
    // The first marker is the time mode, 0 for time and 1 for beats, and the second is the tempo.
    // The empty "defaultBeats" is there on purpose, to show what the autopilot gets from an empty
    // list.
    const QString legacy = QStringLiteral(
        "<sequencerSettings><playbackMode>1</playbackMode><timeMode>%1</timeMode><defaultTime>7</defaultTime>"
        "<defaultBeats></defaultBeats><tempo>%2</tempo><audioFilePath>/a.wav</audioFilePath></sequencerSettings>"
        "<audioAnalysis><enabled>no</enabled><lows/><mids/><highs/></audioAnalysis>");
    Services services;
    services.read(withSettings(legacy.arg(0).arg(60), sequences));
    ASSERT_TRUE(services.cuesAre(3));
    TimelineBlueprint t = services.timeline->blueprint();
    ASSERT_EQ(t.cues.size(), 3u);
    EXPECT_EQ(t.cues[0].timestamp, 0);
    // Each cue starts where the one before it ends: scene 2 lasts 4 s, so scene 3 starts at 4000,
    // and its 1500 ms put scene 4 at 5500. Scene 4 has no duration and counts as 2000 ms, which
    // ends the timeline at 7500.
    EXPECT_EQ(t.cues[1].timestamp, 4000);
    EXPECT_EQ(t.cues[2].timestamp, 5500);
    EXPECT_EQ(t.duration, 7500);
    EXPECT_EQ(t.audioFilePath, QStringLiteral("/a.wav"));
    EXPECT_EQ(t.cues[0].name, QStringLiteral("Play Intro"));
    EXPECT_EQ(t.cues[0].color, QColor(Qt::red));
    // Scene 3 is not known to sequenceOf, so its cue gets the plain name and the grey, while scene
    // 2 above gives "Play" with its name, and its own colour.
    EXPECT_EQ(t.cues[1].name, QStringLiteral("Cue"));
    EXPECT_EQ(t.cues[1].color, QColor(QStringLiteral("#707070")));
    EXPECT_EQ(t.cues[1].playedSequenceId.value(), 3u);
    EXPECT_EQ(t.cues[0].actionType, TimelineCue::PlaySequence);
    EXPECT_TRUE(services.tempoIs(60));
    EXPECT_EQ(services.s.autoPilot->playbackDirectionMode(), AutoPilotBackend::Random);
    EXPECT_TRUE(services.s.autoPilot->usesTimeDuration());
    // The default time of 7 is in seconds and goes to the autopilot in milliseconds. It is not
    // used for scene 4, whose cue lasted 2000 ms.
    EXPECT_EQ(services.s.autoPilot->timeDurationInt(), 7000);
    EXPECT_EQ(services.s.autoPilot->beatDuration(), (Beats{4, 1})) << "an empty list";

    // In beats mode the cue of the sequence with beats lasts 8 beats at 60 bpm.
    services.read(withSettings(legacy.arg(1).arg(60), sequences));
    // The duration is set before the cues come back on the sequencer's
    // thread: the wait is for both.
    EXPECT_TRUE(spinUntil([&] {
        // One copy of the blueprint is taken per turn, so the three conditions speak of the same
        // state. The size is tested before the third cue is indexed, because the list may still be
        // short while the cues come back.
        const TimelineBlueprint b = services.timeline->blueprint();
        return b.duration == 4000 + 8000 + 2000 && b.cues.size() == 3 && b.cues[2].timestamp == 4000 + 8000;
    }));
    EXPECT_FALSE(services.s.autoPilot->usesTimeDuration());
    // A tempo of 0 is read as the default tempo.
    services.read(withSettings(legacy.arg(1).arg(0), sequences));
    // Three cues were already there from the last read, so their number alone would not show that
    // the new ones have arrived. The start of the third does: at the default 120 bpm, 8 beats last
    // 4000 ms instead of 8000.
    EXPECT_TRUE(spinUntil([&] {
        const TimelineBlueprint b = services.timeline->blueprint();
        return b.cues.size() == 3 && b.cues[2].timestamp == 4000 + 4000;
    }));

    // A required element missing fails the block.
    QXmlGet reader;
    ASSERT_TRUE(reader.fromBytes(withSettings(QStringLiteral("<sequencerSettings><timeMode>0</timeMode></sequencerSettings>"))));
    // readSettings is called directly, as its exception is expected here and there is no end of
    // the block to wait for. The first block has a time mode with nothing beside it, the second a
    // canvas width without a height.
    EXPECT_THROW(readSettings(reader, services.s, [] {}), std::runtime_error);
    ASSERT_TRUE(reader.fromBytes(withSettings(QStringLiteral("<canvasSettings><width>5</width></canvasSettings>"))));
    EXPECT_THROW(readSettings(reader, services.s, [] {}), std::runtime_error);
}
