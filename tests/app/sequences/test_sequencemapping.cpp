// A sequence's switch to another map and its undo, its groups found by
// name, the bindable actions it holds, and its audio file: loaded through
// the asset table and played while the sequence is shown.

#include "app/Groups/support_groupfixture.h"

#include "app/Groups/groupbackend.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/audioengine.h"
#include "app/sequences/audiohelper.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequenceaudioassetfactory.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencesettings.h"
#include "support_audiosignals.h"

#include <QTemporaryDir>

#include <optional>

using namespace OV2;
using namespace OV2::test;

namespace {

// Gives the group fixture a second map, other, holding the squares D and E, and reads groups and
// their shapes as plain ID vectors, so that order and content can be compared in one step.
class SequenceMapping : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        // A fatal assertion only leaves the function it is in. Without this return, a failed base
        // set-up would be followed by calls on a half-built fixture.
        if (HasFatalFailure())
            return;
        other = maps->addNewMapping();
        // d and e own the blueprints, while the call below gets raw pointers. Both stay in scope
        // until spinUntil() has seen the callback run.
        auto d = polygon(square(-0.8f, -0.2f, 0.3f), QStringLiteral("D"));
        auto e = polygon(square(0.2f, -0.2f, 0.3f), QStringLiteral("E"));
        bool done = false;
        maps->mapping(other)->addObjectsFromBlueprints(
            [&](SharedMGOIDVec ids, std::function<void()>) {
                // The new IDs are taken in the order of the blueprints, so index 0 is D and index
                // 1 is E.
                D = ids->at(0);
                E = ids->at(1);
                done = true;
            },
            std::vector<const MappingGeoObjectBlueprint*> {d.get(), e.get()});
        ASSERT_TRUE(spinUntil([&] { return done; }));
        settle();
    }
    // Gives the group's shapes front first. An unknown group gives an empty vector, just like a
    // group without shapes, so this can be polled while groups come and go.
    std::vector<MappingGeoObjectID> objectsOf(GroupID id) const
    {
        OV_GroupContent* g = sequence->getGroupContent(id);
        return g ? idsOf(g->shapes) : std::vector<MappingGeoObjectID> {};
    }
    std::vector<GroupID> ids() const
    {
        std::vector<GroupID> out;
        for (OV_GroupContent* g : sequence->groupContents())
            out.push_back(g->groupId);
        return out;
    }

    MappingID other;
    MappingGeoObjectID D, E;
};

} // namespace

// Runs the switch, its undo and its redo in turn. Writing the property offers no completion to
// wait for, so each stage polls the sequence's state instead.
TEST_F(SequenceMapping, WritingTheMapFillsTheCurrentGroupAndOneUndoStepGivesTheOldMapBack)
{
    OV_GroupContent* back = addGroup();
    add(*back, A);
    OV_GroupContent* front = addGroup();
    add(*front, B);
    add(*front, C);
    // The group added last stands in front, so 2 is front and 1 is back in the rest of the test.
    ASSERT_EQ(ids(), (std::vector<GroupID> {2, 1}));
    // Objects run front first: the last one added is in front.
    const std::vector<MappingGeoObjectID> frontObjects = objectsOf(2);
    ASSERT_EQ(frontObjects, (std::vector<MappingGeoObjectID> {C, B}));
    // The render group IDs are noted because the undo must bring them back unchanged. From the
    // switch on, the test looks groups up by ID again and no longer uses the front and back
    // pointers.
    const RenderGroupID frontRid = front->renderGroupID();
    const RenderGroupID backRid = back->renderGroupID();
    // The new map's shapes go into the current group alone, so the expectations below hold only if
    // that is the front one.
    ASSERT_EQ(sequence->currentGroupContent(), front);
    // Drops the steps recorded during set-up, so that the one step counted later belongs to the
    // switch.
    undo->clear();

    QSignalSpy changed(sequence, &SequenceBackend::mappingIdChanged);
    // setProperty() returns false for a name that is not a declared property, so the assertion
    // covers the name as well as the write.
    ASSERT_TRUE(sequence->setProperty("mappingId", QVariant::fromValue(other)));
    ASSERT_TRUE(spinUntil([&] { return objectsOf(2).size() == 2; }));
    settle();
    EXPECT_EQ(sequence->mappingId(), other);
    EXPECT_GE(changed.count(), 1);
    // Every group let go of the old map's shapes; the current one shows the
    // new map's, added in the map's order (so the last one in front).
    EXPECT_EQ(objectsOf(2), (std::vector<MappingGeoObjectID> {E, D}));
    // The back group loses its shape but stays in the sequence and takes on the new map's ID.
    EXPECT_TRUE(objectsOf(1).empty());
    for (OV_GroupContent* g : sequence->groupContents())
        EXPECT_EQ(g->mappingID(), other);
    // Changing the ID, emptying the groups and filling the current one must share a single step;
    // otherwise one undo would not lead all the way back.
    ASSERT_EQ(undo->doneCount(), 1u) << "one step, recorded as done";

    undo->undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return sequence->mappingId() == mid && objectsOf(2).size() == 2; }));
    settle();
    EXPECT_EQ(ids(), (std::vector<GroupID> {2, 1}));
    // The order has to return along with the shapes: C in front of B again, and A back in the
    // other group.
    EXPECT_EQ(objectsOf(2), frontObjects);
    EXPECT_EQ(objectsOf(1), (std::vector<MappingGeoObjectID> {A}));
    EXPECT_EQ(sequence->getGroupContent(2)->renderGroupID(), frontRid);
    EXPECT_EQ(sequence->getGroupContent(1)->renderGroupID(), backRid);
    EXPECT_EQ(sequence->getGroupContent(1)->mappingID(), mid);
    // The map's own shapes were never touched.
    EXPECT_NE(map->mappingGeoObject(A), nullptr);

    // Redo must reach the same result as the first switch, E in front of D and the back group
    // empty, without adding a second step.
    undo->redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return sequence->mappingId() == other && objectsOf(2).size() == 2; }));
    settle();
    EXPECT_EQ(objectsOf(2), (std::vector<MappingGeoObjectID> {E, D}));
    EXPECT_TRUE(objectsOf(1).empty());
    EXPECT_EQ(undo->doneCount(), 1u);
}

// Calls changeMapping() directly with false as its third argument, which leaves no undo step,
// unlike the property write. The completion must still come exactly once, even when there are no
// shapes to add.
TEST_F(SequenceMapping, WithoutUndoOrShapesOrAMapTheSwitchStillCompletes)
{
    OV_GroupContent* group = addGroup();
    add(*group, A);
    undo->clear();
    // shapes goes in as the second argument and asks for the map's shapes to be added; existing
    // chooses between the second map and an ID without a map; objects is the number expected in
    // group 1 afterwards.
    struct Case
    {
        bool shapes;
        bool existing;
        std::size_t objects;
    };
    // The cases build on each other. The first moves to the second map without shapes, so A goes
    // and 0 remain. The next asks for shapes of a map that does not exist and still gets 0. The
    // last returns to the second map with shapes and gets 2, D and E.
    for (const Case c : {Case {false, true, 0}, Case {true, false, 0}, Case {true, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.shapes << c.existing);
        const MappingID target = c.existing ? other : MappingID(4242);
        int calls = 0;
        sequence->changeMapping(target, c.shapes, false, [&] { ++calls; });
        ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(sequence->mappingId(), target) << "the id is stored even for a map that does not exist";
        EXPECT_EQ(objectsOf(1).size(), c.objects);
        EXPECT_EQ(undo->doneCount(), 0u);
    }
}

TEST_F(SequenceMapping, GroupsAreFoundByNameWhateverTheCaseAndBlanksAndByIndexOrOrder)
{
    OV_GroupContent* g1 = addGroup();
    OV_GroupContent* g2 = addGroup();
    OV_GroupContent* g3 = addGroup();
    ASSERT_TRUE(g1 && g2 && g3);
    // Front to back: 3, 2, 1; indices count from the back.
    struct Case
    {
        const char* name;
        OV_GroupContent* group;
        int index;
    };
    // Lower-cased and stripped of blanks, " Group  1 " becomes "group1" and finds g1. The empty
    // name matches no group. A miss is a default RenderGroupID from one lookup and -1 from the
    // other.
    for (const Case& c : {Case {"group3", g3, 2}, Case {"GROUP 2", g2, 1}, Case {" Group  1 ", g1, 0},
                          Case {"Group 4", nullptr, -1}, Case {"", nullptr, -1}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(sequence->findRenderGroupIdByName(name), c.group ? c.group->renderGroupID() : RenderGroupID());
        EXPECT_EQ(sequence->findGroupPositionByName(name), c.index);
    }
    // Indices from the back, orders from the front.
    EXPECT_EQ(sequence->groupAt(0), g1->renderGroupID());
    EXPECT_EQ(sequence->groupAt(2), g3->renderGroupID());
    for (int bad : {-1, 3})
        EXPECT_EQ(sequence->groupAt(bad), RenderGroupID()) << bad;
    EXPECT_EQ(sequence->groupIdAtOrder(0), 3);
    EXPECT_EQ(sequence->groupIdAtOrder(2), 1);
    EXPECT_EQ(sequence->groupIdAtOrder(3), -1);
    EXPECT_TRUE(sequence->hasRenderGroup(g2->renderGroupID()));
    EXPECT_FALSE(sequence->hasRenderGroup(RenderGroupID(9999)));
    GroupBackend* reached = nullptr;
    // The function is called before applyOnGroupBackend() returns, so reached can be checked
    // straight away. For an unknown render group it must not be called at all, which ADD_FAILURE()
    // would report.
    EXPECT_TRUE(sequence->applyOnGroupBackend(g2->renderGroupID(), [&](GroupBackend* b) { reached = b; }));
    EXPECT_EQ(reached, g2->groupBackend());
    EXPECT_FALSE(sequence->applyOnGroupBackend(RenderGroupID(9999), [&](GroupBackend*) { ADD_FAILURE(); }));

    // Two groups of one name: the render group of the front one, the index
    // of the back one.
    g1->setName(QStringLiteral("Lights"));
    g3->setName(QStringLiteral("lights"));
    // The names differ only in case and so count as equal. The first lookup ends at g3 and the
    // second at g1, so for a shared name the two results do not describe the same group.
    EXPECT_EQ(sequence->findRenderGroupIdByName(QStringLiteral("LIGHTS")), g3->renderGroupID());
    EXPECT_EQ(sequence->findGroupPositionByName(QStringLiteral("LIGHTS")), 0);
}

TEST_F(SequenceMapping, BindingsListTheSequenceActionsThenEachGroupFrontToBack)
{
    // Comes first because assignableInterface() is dereferenced below to read the sequence's own
    // actions.
    sequence->createAssignableInterface(SequencesGridID());
    OV_GroupContent* back = addGroup();
    OV_GroupContent* front = addGroup();
    ASSERT_TRUE(back && front);
    std::vector<int> expected;
    for (const BindingDescription& d : sequence->assignableInterface()->bindingDescriptions())
        expected.push_back(d.commandId);
    ASSERT_EQ(expected.size(), 2u);
    const std::size_t own = expected.size();
    for (OV_GroupContent* g : {front, back})
        for (const BindingDescription& d : g->groupBackend()->bindingDescriptions())
            expected.push_back(d.commandId);
    // If the groups added nothing, the comparison below would still pass and the order of the
    // groups would go untested.
    ASSERT_GT(expected.size(), own) << "groups have bindable actions";
    std::vector<int> got;
    for (const BindingDescription& d : sequence->bindings())
        got.push_back(d.commandId);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(sequence->bindings().front().name.endsWith(QStringLiteral("/ Play")));
}

namespace {

// A sequence of the manager shown by the displayer, its sound played by the
// audio engine on the null device.
class SequenceAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<SceneID>();
        ASSERT_TRUE(dir.isValid());
        // The null backend needs no sound hardware, yet its playing position still advances, which
        // the playback test relies on.
        audio = std::make_unique<AudioEngine>(AudioBackend::createNull());
        ASSERT_TRUE(audio->hasMixer());
        // The notifier belongs to the class, not to one manager, and captures this fixture.
        // TearDown() therefore replaces it with an empty one before the fixture goes.
        SequenceManager::setModifiedNotifier([this] { ++modified; });
        manager = std::make_unique<SequenceManager>();
        engine = std::make_unique<SequenceDisplayerPrivate>(&link);
        displayer = std::make_unique<SequenceDisplayer>(engine.get(), &link);
        for (SceneID id : {SceneID(51), SceneID(52)}) {
            SequenceBackend* s = manager->addSequence(id);
            ASSERT_NE(s, nullptr);
            s->setInitialized(true);
        }
        seq = manager->sequence(SceneID(51));
        // 44100 * 5 samples at 44100 a second last five seconds, the 5000 ms expected of the
        // loaded sound.
        ASSERT_TRUE(writeWav(dir.filePath("tone.wav"), 44100 * 5));
    }
    // Takes things down from the user to the used: first nothing is shown any more, which stops
    // the sound, then the displayer goes before the engine it was given, the engine before the
    // manager whose sequences it showed, and the audio last.
    void TearDown() override
    {
        engine->setDisplayedSequence(nullptr);
        displayer.reset();
        engine.reset();
        manager.reset();
        SequenceManager::setModifiedNotifier({});
        audio.reset();
    }

    QTemporaryDir dir;
    int modified = 0;
    // Declared ahead of the engine and the displayer, which both receive its address. Members are
    // destroyed in reverse order, so the link outlives them.
    AbletonLink link {120.0};
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<SequenceManager> manager;
    std::unique_ptr<SequenceDisplayerPrivate> engine;
    std::unique_ptr<SequenceDisplayer> displayer;
    SequenceBackend* seq = nullptr;
};

} // namespace

TEST_F(SequenceAudio, AFoundFileIsLoadedAMissingOneOnlyRememberedUntilLocated)
{
    SequenceSettings* settings = seq->settings();
    AssetController assets;
    modified = 0;
    QSignalSpy pathChanged(settings, &SequenceSettings::audioFilePathChanged);

    const QString missing = dir.filePath("gone.wav");
    // An optional tells a completion that never ran from one that reported false. It is checked
    // without waiting, as assignFile() has called back by the time it returns.
    std::optional<bool> found;
    SequenceAudioAssetFactory::assignFile(assets, settings, missing, [&](bool f) { found = f; });
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(*found);
    EXPECT_EQ(settings->audioFilePath(), missing);
    EXPECT_FALSE(settings->audioPlayer()->hasSound());
    EXPECT_EQ(modified, 0) << "a missing file does not modify the project";
    ASSERT_EQ(assets.missingAssets().size(), 1u);
    EXPECT_EQ(assets.missingAssets().begin()->second.kind, SequenceAudioAssetFactory::AudioKind);
    EXPECT_EQ(pathChanged.count(), 1);

    // The operator locates it.
    bool located = false;
    ASSERT_TRUE(assets.hasRequested(missing));
    // The entry is addressed by its old path. Relocating stores the new path, loads the sound and
    // reports back before returning; only now does the project count as modified, and the path
    // signal goes from 1 to 2.
    assets.relocateAsset(missing, dir.filePath("tone.wav"), [&] { located = true; });
    EXPECT_TRUE(located);
    EXPECT_TRUE(assets.missingAssets().empty());
    EXPECT_EQ(settings->audioFilePath(), dir.filePath("tone.wav"));
    EXPECT_TRUE(settings->audioPlayer()->hasSound());
    EXPECT_EQ(settings->audioPlayer()->durationMs(), 5000);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(pathChanged.count(), 2);

    settings->removeAudioFile();
    EXPECT_FALSE(settings->audioPlayer()->hasSound());
    EXPECT_TRUE(settings->audioFilePath().isEmpty());
}

TEST_F(SequenceAudio, TheSoundPlaysFromTheStartWhileTheSequenceIsShown)
{
    AssetController assets;
    bool found = false;
    SequenceAudioAssetFactory::assignFile(assets, seq->settings(), dir.filePath("tone.wav"), [&](bool f) { found = f; });
    ASSERT_TRUE(found);
    AudioHelper::AudioPlayer* player = seq->settings()->audioPlayer();
    ASSERT_TRUE(player->hasSound());
    EXPECT_FALSE(player->isPlaying()) << "a loaded sound waits for its sequence";

    engine->setDisplayedSequence(seq);
    EXPECT_TRUE(player->isPlaying());
    // Lets the sound run past 100 ms, so that a rewind to 0 and a fresh start can be told from a
    // sound that merely carried on.
    ASSERT_TRUE(spinUntil([&] { return player->positionMs() > 100; }));

    // Another sequence shown: stopped and rewound; shown again: from the
    // start.
    const long long before = player->positionMs();
    engine->setDisplayedSequence(manager->sequence(SceneID(52)));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->positionMs(), 0);
    engine->setDisplayedSequence(seq);
    EXPECT_TRUE(player->isPlaying());
    // Compared with the earlier position and not with 0, because the sound is already running
    // again when it is read.
    EXPECT_LT(player->positionMs(), before);

    engine->setDisplayedSequence(nullptr);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->positionMs(), 0);
}
