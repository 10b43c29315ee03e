// The window's panel and menu edits on a real main window, each run through
// the call its control makes: every one is one undo step, its undo gives
// back the saved project byte for byte and its redo the edited one.

#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/ov_backgroundsettings.h"
#include "app/Groups/groupbackend.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/layers/sliceselector.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"
#include "app/layers/support_layersfixture.h"
#include "app/qml/qmldialog.h"
#include "app/sequences/sequenceaudioassetfactory.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/support_audiosignals.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/ressource/animableparameterbackend.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace OV2::test {
namespace {

// The helpers build on each other: saved() settles and serialises the project once, steady()
// repeats that until two readings agree, and the tests compare those bytes or the undo stack's
// count of done steps.
class PanelEditsTest : public LayersTest
{
protected:
    // Settling comes first, so that the bytes include replies still queued from the last edit.
    QByteArray saved()
    {
        settle();
        return window->projectManager()->projectFileBytes();
    }
    // Every render task and reply has run, the stack and the layers panel
    // are idle, and the project reads the same twice in a row.
    QByteArray steady()
    {
        EXPECT_TRUE(spinUntil(idle));
        QByteArray last = saved();
        // Each pass compares a new reading with the one before it and then keeps the new one, so a
        // project still changing goes round again. At least one reading is taken after the first,
        // so equality is never assumed.
        EXPECT_TRUE(spinUntil([&] {
            const QByteArray now = saved();
            const bool same = now == last && idle();
            last = now;
            return same;
        }));
        // A timeout is recorded as a failure without stopping the test, and the latest reading is
        // returned even then.
        return last;
    }
    // Looked up on every call, so an edit or check run after an undo or redo uses the backend of
    // the group that is current then, not a reference kept from earlier.
    static GroupBackend& group() { return *edited().currentGroupContent()->groupBackend(); }
};

TEST_F(PanelEditsTest, EachEditIsOneStepThatUndoAndRedoGiveBackExactly)
{
    addGroup();
    // The identifier is kept rather than the position, so later edits name the same group whatever
    // the order of the groups.
    const quint32 g0 = groupIdAt(0);
    const MappingGeoObjectID face = addFace(g0, 0.1f, 0.1f);
    const MappingGeoObjectID other = addFace(groupIdAt(1), -0.4f, 0.1f);
    ASSERT_FALSE(face.isNull());
    ASSERT_FALSE(other.isNull());
    // Players are the shapes whose clipping by their group is kept.
    PlayerBackend* player = addPlayer(0.3f);
    PlayerBackend* secondPlayer = addPlayer(-0.6f);
    ASSERT_TRUE(player && secondPlayer);
    const MappingGeoObjectID playerShape = player->player()->shapeId();
    const MappingGeoObjectID secondPlayerShape = secondPlayer->player()->shapeId();
    // Both lambdas go from the shape's identifier to its backend at each use, because the loop
    // undoes and redoes between edits and a stored pointer could outlive its object.
    auto shapePanel = [&] { return map().mappingGeoObject(face)->qmlBackend(); };
    auto playerPanel = [&] { return map().mappingGeoObject(playerShape)->qmlBackend(); };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sound = folder.filePath(QStringLiteral("beat.wav"));
    ASSERT_TRUE(writeWav(sound, 44100));
    QStringList pictures;
    for (const char* name : {"left.png", "right.png"}) {
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        pictures << folder.filePath(QLatin1String(name));
        ASSERT_TRUE(picture.save(pictures.back()));
    }

    struct Edit
    {
        const char* name;
        std::function<void()> run;
    };
    // The edits run in this order on one project and each is left redone, so every entry starts
    // from the result of those before it. Toggles read the current state and so always ask for a
    // change; entries with a fixed value, such as blend mode 2 or opacity 40, need the project to
    // hold another value when they run, or no step appears and the wait in the loop fails.
    const std::vector<Edit> edits = {
        {"blend mode", [] { group().setBlendMode(2); }},
        {"effects clipping", [] { group().editEffectsClipped(!group().effectsClipped()); }},
        {"shaders clipping", [] { group().editShadersClipped(!group().shadersClipped()); }},
        {"MSAA correction", [] { group().editMsaaCorrection(!group().msaaCorrection()); }},
        {"opacity value", [] { group().opacity()->setValue(40.0f); }},
        {"opacity animation", [] { group().opacity()->setAnimationMode(1); }},
        {"group name", [&] { layers().renameGroup(g0, QStringLiteral("Front")); }},
        {"group colour", [&] { layers().changeGroupColor(g0, QColor(Qt::cyan)); }},
        {"player clipped", [&] { playerPanel()->setClipped(!playerPanel()->clipped()); }},
        {"shape rendering", [&] { shapePanel()->setAccurateRendering(!shapePanel()->accurateRendering()); }},
        {"player clipped in the layers", [&] { layers().setGroupObjectClipped(secondPlayerShape.value(), true); }},
        {"hide every group", [] { layers().hideAllObjectsOfAllGroups(); }},
        {"lock every group", [] { layers().lockAllObjectsOfAllGroups(); }},
        {"sequence name", [] { edited().setProperty("name", QStringLiteral("Opening")); }},
        {"master shaders clipping",
         [] { SequenceManager::instance()->clipMasterShaders(!SequenceManager::instance()->areMasterShadersClipped()); }},
        {"sequence audio file", [&] { SequenceAudioAssetFactory::chooseFile(edited().id(), sound); }},
        {"text source added", [] { emit MediaController::instance()->sourcesBinPanel()->addTextRequested(); }},
        {"two pictures imported",
         [&] { emit MediaController::instance()->sourcesBinPanel()->addFileBasedSourcesRequested(pictures); }},
        {"background dialog",
         [&] {
             // Choosing the custom background, setting x and pressing OK must together make one
             // step: the loop undoes just once and then expects the count from before the dialog
             // opened.
             window->openBackgroundSettings();
             BackgroundController* background = window->backgroundController();
             background->onCustomRequested();
             background->onSetXRequested(120);
             QTest::mouseClick(window->backgroundSettingsDialog()->findChild<QPushButton*>(QStringLiteral("pb_ok")),
                               Qt::LeftButton);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // The selection is emptied before the reference bytes are read, so every edit starts from
        // the same selection.
        select({});
        const QByteArray before = steady();
        const size_t done = undo().doneCount();
        edit.run();
        // Waits for at least one new step, not exactly one; the count after the single undo
        // settles that. With 5 steps done before, an edit that pushed two would reach 7, and one
        // undo would leave 6 instead of 5.
        ASSERT_TRUE(spinUntil([&] { return idle() && undo().doneCount() > done; }));
        const QByteArray after = steady();
        // Without this check, a step that left the project as it was would pass both comparisons
        // below.
        EXPECT_NE(after, before);
        undo().undoLastDoneAction();
        EXPECT_EQ(undo().doneCount(), done) << "one undo takes the whole edit back";
        EXPECT_EQ(steady(), before);
        undo().redoLastUndoneAction();
        EXPECT_EQ(steady(), after);
    }
}

// The slice selector's session, from its opening to its closing, is one
// step; a cancelled one is none.
TEST_F(PanelEditsTest, ACropSessionIsOneStepAndACancelledOneNone)
{
    PlayerBackend* player = addPlayer(0.2f);
    ASSERT_TRUE(player);
    SliceSelector& slices = *SliceSelector::instance();
    const QRectF whole = player->cropArea();
    // Runs one whole session: the player is set before the dialog opens, the areas are applied in
    // turn, and the session ends by cancelling or by closing, which keeps the last area. It
    // returns once the dialog is hidden and the work is idle, so the count can be read straight
    // after.
    auto crop = [&](std::initializer_list<QRectF> areas, bool cancel) {
        slices.setAssociatedPlayer(player);
        slices.open();
        for (const QRectF& area : areas)
            slices.editCropArea(area);
        if (cancel)
            slices.onCancelRequested();
        else
            slices.dialog()->close();
        EXPECT_TRUE(spinUntil([&] { return !slices.dialog()->isVisible() && idle(); }));
        settle();
    };
    const size_t done = undo().doneCount();
    const QRectF cropped(0.2, 0.1, 0.5, 0.6);
    // Two areas in one session tell a step per session from a step per change: the count rises by
    // one, and the undo goes back to the whole area, not to the intermediate 0.8 by 0.8 one.
    crop({QRectF(0.1, 0.1, 0.8, 0.8), cropped}, false);
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_EQ(player->cropArea(), cropped);
    undo().undoLastDoneAction();
    settle();
    EXPECT_EQ(player->cropArea(), whole);
    undo().redoLastUndoneAction();
    settle();
    EXPECT_EQ(player->cropArea(), cropped);

    // The count stays at the first session's single step, and the crop returns to what it was when
    // this session opened, not to the uncropped area.
    crop({QRectF(0.0, 0.0, 0.3, 0.3)}, true);
    EXPECT_EQ(undo().doneCount(), done + 1);
    EXPECT_EQ(player->cropArea(), cropped);
}

TEST_F(PanelEditsTest, BoundControlsAndAppliedRecordsPushNoStep)
{
    AnimableParameterBackend* opacity = group().opacity();
    const size_t done = undo().doneCount();
    // What a controller bound to the opacity sends, and a preset's record.
    opacity->triggerAction(AnimableParameterBackend::SetValue, 25.0f);
    // Waiting for the value to arrive shows that the trigger took effect, so the unchanged count
    // below cannot come from an ignored call. The tolerance allows for float rounding.
    ASSERT_TRUE(spinUntil([&] { return std::abs(opacity->value() - 25.0f) < 0.01f; }));
    // Starting from the current blueprint and replacing only the value keeps the parameter's other
    // settings as they are.
    AnimableParameterBlueprint record = opacity->blueprint();
    record.value = AnyValue(60.0f);
    opacity->applyBlueprint(record);
    EXPECT_EQ(undo().doneCount(), done);
    // The operator's own edit is one step, and nothing more.
    opacity->setValue(70.0f);
    EXPECT_EQ(undo().doneCount(), done + 1);
}

TEST_F(PanelEditsTest, EditsThatChangeNothingPushNothing)
{
    const MappingGeoObjectID face = addFace(groupIdAt(0), 0.1f, 0.1f);
    ASSERT_TRUE(spinUntil(idle));
    settle();
    // Counted only after the face is in place and the work is idle, so steps from the preparation
    // are not taken for steps of the edits below.
    const size_t done = undo().doneCount();
    // Each call passes back the value just read, so the setter itself has to notice that nothing
    // changes.
    group().setBlendMode(group().blendMode());
    group().setName(group().name());
    layers().setGroupObjectClipped(face.value(), map().mappingGeoObject(face)->clipped());
    edited().setProperty("name", edited().name());
    SequenceManager::instance()->clipMasterShaders(SequenceManager::instance()->areMasterShadersClipped());
    // A dialog opened and cancelled.
    window->openBackgroundSettings();
    // Unlike the calls above, this one does change a value while the dialog is open; cancelling
    // has to drop it without leaving a step.
    window->backgroundController()->onSetXRequested(300);
    QTest::mouseClick(window->backgroundSettingsDialog()->findChild<QPushButton*>(QStringLiteral("pb_cancel")),
                      Qt::LeftButton);
    // A step pushed late would be missed if the count were read before the work is idle.
    ASSERT_TRUE(spinUntil(idle));
    EXPECT_EQ(undo().doneCount(), done);
}

} // namespace
} // namespace OV2::test

ORVANE_LAYERS_TEST_MAIN
