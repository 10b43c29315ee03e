// The scene tree without GL: ordering and moves in the opaque lists, the
// mode flags, the effect stack, transitions and settings defaults.

#include "src/appearance/blankappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/core/base/anyvalue.h"
#include "src/core/clippingdefaults.h"
#include "src/core/gltransition.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneindex.h"
#include "src/core/scenemanager.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/geoobject.h"
#include "src/ressource/ressourceclient.h"
#include "support/testsupport.h"
#include "support/testmesh.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <any>

namespace test_scenetree {

using namespace OV2;

namespace {

// A look whose type number is chosen by the test, which makes the sort key of the appearance list
// free to set. Its shader paths are empty and its backend is null, so it serves list and index
// checks and must not be drawn.
class TypedAppearance : public GLAppearance
{
public:
    explicit TypedAppearance(int type) : m_type(type) {}
    int typeId() const override { return m_type; }

protected:
    QString vertexShaderPath() const override { return {}; }
    QString fragmentShaderPath() const override { return {}; }
    std::unique_ptr<GLAppearanceBackend> createBackend() override { return nullptr; }

private:
    int m_type;
};

// A mesh that reports itself as a warp grid. displayable is read at the moment of the call, so a
// test can change the answer after a scene object was built on the grid.
class WarpGrid : public TestMesh
{
public:
    bool isWarpGrid() const override { return true; }
    bool isDisplayable() const override { return displayable; }
    bool displayable = true;
};

// Reads the types in list order, so one comparison covers both the content and the sorting.
std::vector<int> typesOf(const SceneGLObject& object)
{
    std::vector<int> types;
    for (SceneLook* a : object.appearances())
        types.push_back(a->typeId());
    return types;
}

// The three mode flags are compared as one value, so a case also fails when an operation leaves a
// flag set that it should have cleared.
struct Flags {
    bool clipShape, clipped, mask;
};
Flags flagsOf(const SceneGLObject& o) { return {o.clipShape(), o.clipped(), o.mask()}; }
bool operator==(Flags a, Flags b) { return a.clipShape == b.clipShape && a.clipped == b.clipped && a.mask == b.mask; }

GLShaderEffectId fx(quint32 v) { return GLShaderEffectId(v); }

// Plain numbers let the expected order be written as a literal list.
std::vector<quint32> idsOf(ShaderEffectStack& stack)
{
    std::vector<quint32> out;
    for (GLShaderEffectId id : stack.ids())
        out.push_back(id.value());
    return out;
}

// Clears the settings store around a test. The clipping defaults are kept in memory apart from the
// store, so clearing it is not enough: the reload must follow, or values of an earlier test would
// stay in force.
class SettingsReset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().clear();
        reloadClippingDefaults();
    }
    // The store outlives the process, so it is emptied again for the tests and runs that follow.
    void TearDown() override
    {
        QSettings().clear();
        reloadClippingDefaults();
    }
};

} // namespace

TEST(SceneGLObject, AppearancesSortedByTypeLargestFirstAndStable)
{
    TestMesh curve;
    SceneGLObject object(&curve);
    auto* firstNine = new TypedAppearance(9);
    // Added as 1, 21, 9: neither this order nor its reverse is the expected 21, 9, 1, so the list
    // must really sort.
    object.addAppearance(new TypedAppearance(1));
    object.addAppearance(new TypedAppearance(21));
    const GLAppearanceID nineId = object.addAppearance(firstNine);
    EXPECT_EQ(typesOf(object), (std::vector<int>{21, 9, 1}));
    // A second 9 goes behind the first one, since equal types keep the order in which they were
    // added.
    const GLAppearanceID secondNine = object.addAppearance(new TypedAppearance(9));
    EXPECT_EQ(typesOf(object), (std::vector<int>{21, 9, 9, 1}));
    // Identifier order follows the element order.
    EXPECT_EQ(object.appearances().ids()[1], nineId);
    EXPECT_EQ(object.appearances().ids()[2], secondNine);
    EXPECT_EQ(object.appearances().at(nineId), firstNine);
    EXPECT_EQ(firstNine->sceneObject(), &object);

    // Removal goes by identifier, which tells the two looks of type 9 apart where the type could
    // not.
    object.removeAppearance(nineId);
    EXPECT_EQ(typesOf(object), (std::vector<int>{21, 9, 1}));
}

TEST(SceneGLObject, AttachesToGeometryForItsLifetime)
{
    // Declared outside the block so that it outlives both objects, whose destructors detach from
    // it.
    TestMesh curve;
    {
        SceneGLObject a(&curve);
        SceneGLObject b(&curve);
        EXPECT_EQ(curve.sceneObjects(), (std::vector<SceneGLObject*>{&a, &b}));
        // The default look comes back as the general look type; the cast relies on the installed
        // factory making a GLAppearance.
        EXPECT_EQ(static_cast<GLAppearance*>(a.defaultAppearance())->sceneObject(), &a);
    }
    // Both objects are gone at the end of the block, and no pointer to them may stay behind in the
    // geometry.
    EXPECT_TRUE(curve.sceneObjects().empty());
}

TEST(SceneGLObject, WithoutADefaultLookFactoryAnObjectWorksAndSaysSoOnce)
{
    TestMesh curve;
    std::unique_ptr<SceneGLObject> bare;
    {
        test::MessageCapture capture;
        // The factory is shared by the whole program. It is emptied for the one construction below
        // and installed again before anything is checked, so a failing expectation cannot leave
        // later tests without it.
        setDefaultSceneLookFactory({});
        bare = std::make_unique<SceneGLObject>(&curve);
        installDefaultSceneLook();
        EXPECT_EQ(capture.count(QStringLiteral("no default look installed")), 1);
    }
    EXPECT_EQ(bare->defaultAppearance(), nullptr);
    // From here to the reset, the calls run on an object whose default look is null, so none of
    // them may count on having one.
    bare->setResolution(64, 32);
    bare->setProjection(glm::mat4(1.0f));
    bare->setCustomCenter(QVector2D(0.5f, 0.5f));
    bare->updateCentroid();
    bare->setMask(true);
    EXPECT_TRUE(bare->mask());
    // Destruction without a default look is part of the check, hence the explicit reset.
    bare.reset();

    // Built after the factory is back: the bare object did not spoil the default for new ones.
    SceneGLObject dressed(&curve);
    ASSERT_NE(dressed.defaultAppearance(), nullptr);
    EXPECT_EQ(dressed.defaultAppearance()->typeId(), int(GLAppearanceBackend::Blank));
}

TEST(SceneGLObject, ModeOperationsKeepFlagsExclusive)
{
    struct Case {
        const char* name;
        bool warp;
        std::function<void(SceneGLObject&)> ops;
        Flags expected;
    };
    // A curve rests with all flags off, a warp grid with clipShape on. Leaving clipped mode or
    // resetting returns to the rest state of the geometry: clipped on then off gives {false,
    // false, false} on a curve but {true, false, false} on a grid. Otherwise the last mode set
    // replaces the one before it.
    const std::vector<Case> cases = {
        {"new curve", false, [](SceneGLObject&) {}, {false, false, false}},
        {"new warp grid", true, [](SceneGLObject&) {}, {true, false, false}},
        {"mask then clip shape", false, [](SceneGLObject& o) { o.setMask(true); o.setClipShape(true); }, {true, false, false}},
        {"clip shape then mask", false, [](SceneGLObject& o) { o.setClipShape(true); o.setMask(true); }, {false, false, true}},
        {"clipped off on curve", false, [](SceneGLObject& o) { o.setClipped(true); o.setClipped(false); }, {false, false, false}},
        {"clipped on warp grid", true, [](SceneGLObject& o) { o.setClipped(true); }, {false, true, false}},
        {"clipped off on warp grid", true, [](SceneGLObject& o) { o.setClipped(true); o.setClipped(false); }, {true, false, false}},
        {"clipped then mask", false, [](SceneGLObject& o) { o.setClipped(true); o.setMask(true); }, {false, false, true}},
        {"mask then clipped", false, [](SceneGLObject& o) { o.setMask(true); o.setClipped(true); }, {false, true, false}},
        {"reset on warp grid", true, [](SceneGLObject& o) { o.setMask(true); o.resetClipping(); }, {true, false, false}},
        {"reset on curve", false, [](SceneGLObject& o) { o.setClipShape(true); o.setClipped(true); o.resetClipping(); }, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarpGrid grid;
        TestMesh curve;
        // The cast gives both branches of the conditional a common pointer type. Both geometries
        // are declared before the object and so outlive it.
        SceneGLObject object(c.warp ? static_cast<GeoObject*>(&grid) : &curve);
        c.ops(object);
        EXPECT_TRUE(flagsOf(object) == c.expected);
        // Holds for every row whatever its expected flags: a mask is neither a clip shape nor
        // clipped.
        EXPECT_FALSE(object.mask() && (object.clipShape() || object.clipped()));
    }
}

TEST(SceneGLObject, HiddenFollowsWarpGridDisplayability)
{
    WarpGrid grid;
    grid.displayable = false;
    SceneGLObject onGrid(&grid);
    EXPECT_TRUE(onGrid.hidden()) << "a grid that is not displayable hides its new object";
    // The call hands back the grid when the object sits on one, and null for the plain curve
    // further down. The request to show is refused here, as the grid is still not displayable.
    EXPECT_EQ(onGrid.setHidden(false), &grid);
    EXPECT_TRUE(onGrid.hidden());
    grid.displayable = true;
    // The object is asked again after the grid has changed, and this time the request is granted.
    onGrid.setHidden(false);
    EXPECT_FALSE(onGrid.hidden());

    TestMesh curve;
    SceneGLObject onCurve(&curve);
    EXPECT_EQ(onCurve.setHidden(true), nullptr);
    EXPECT_TRUE(onCurve.hidden());
    onCurve.setHidden(false);
    EXPECT_FALSE(onCurve.hidden());
}

TEST(SceneGLObject, DetachOfUnknownObjectIsReported)
{
    TestMesh curve;
    test::MessageCapture capture;
    // The pointer is a scene object in type alone: it holds the address of the curve, which
    // matches nothing attached. It may be compared but never followed.
    curve.detachSceneObject(reinterpret_cast<SceneGLObject*>(&curve));
    EXPECT_TRUE(capture.contains(QStringLiteral("Attached scobj not found")));
}

TEST(GeoObject, CentroidIsMeanOfVertices)
{
    TestMesh geo;
    // Four corners of a 2 by 4 rectangle: x is (0 + 2 + 2 + 0) / 4 = 1 and y is (0 + 0 + 4 + 4) /
    // 4 = 2.
    geo.setTessellation({{0, 0}, {2, 0}, {2, 4}, {0, 4}}, {0, 1, 2, 0, 2, 3});
    EXPECT_FLOAT_EQ(geo.centroid().x, 1.0f);
    EXPECT_FLOAT_EQ(geo.centroid().y, 2.0f);
    // The size counts indices, three for a triangle, so two triangles give 6.
    EXPECT_EQ(geo.triangles().size(), 6u);
}

TEST_F(SettingsReset, GroupClippingDefaultsFromSettings)
{
    {
        // With an empty store both flags are off, and opacity starts at 100 rather than 1.
        RenderGroup group;
        EXPECT_FALSE(group.shadersClipped());
        EXPECT_FALSE(group.effectsClipped());
        EXPECT_FLOAT_EQ(group.opacity(), 100.0f);
    }
    // One general key sets the default of both group flags.
    QSettings().setValue("ClipGroupEnabled", true);
    reloadClippingDefaults();
    {
        RenderGroup group;
        EXPECT_TRUE(group.shadersClipped());
        EXPECT_TRUE(group.effectsClipped());
    }
    // A key of its own overrides the general one for the shaders flag; the effects flag still
    // follows ClipGroupEnabled.
    QSettings().setValue("defaultGroupShadersClippping", false);
    reloadClippingDefaults();
    {
        RenderGroup group;
        EXPECT_FALSE(group.shadersClipped());
        EXPECT_TRUE(group.effectsClipped());
    }
    // Scenes take their defaults from the output key, in the way groups take theirs from the group
    // key.
    QSettings().setValue("ClipOutputEnabled", true);
    reloadClippingDefaults();
    {
        Scene scene(nullptr, nullptr);
        EXPECT_TRUE(scene.shadersClipped());
        EXPECT_TRUE(scene.transitionClipped());
    }
    // A stored scene key overrides the output default for that flag alone.
    QSettings().setValue("defaultSequenceTransitionClippping", false);
    reloadClippingDefaults();
    {
        Scene scene(nullptr, nullptr);
        EXPECT_TRUE(scene.shadersClipped());
        EXPECT_FALSE(scene.transitionClipped());
    }
    QSettings().setValue("ClipOutputEnabled", false);
    reloadClippingDefaults();
    // The override works in the other direction too: with the output default off, the stored key
    // turns the shaders flag on. The transition flag stays off.
    QSettings().setValue("defaultSequenceShadersClippping", true);
    reloadClippingDefaults();
    Scene scene(nullptr, nullptr);
    EXPECT_TRUE(scene.shadersClipped());
    EXPECT_FALSE(scene.transitionClipped());
}

// Making a group or a scene does not read the store: a write counts once
// the defaults are reloaded.
TEST_F(SettingsReset, ClippingDefaultsKeptUntilReloaded)
{
    QSettings().setValue("ClipGroupEnabled", true);
    QSettings().setValue("ClipOutputEnabled", true);
    {
        // Still built with the values that SetUp loaded from the empty store, although both keys
        // now say true.
        RenderGroup group;
        EXPECT_FALSE(group.shadersClipped());
        Scene scene(nullptr, nullptr);
        EXPECT_FALSE(scene.transitionClipped());
    }
    reloadClippingDefaults();
    RenderGroup group;
    EXPECT_TRUE(group.shadersClipped());
    EXPECT_TRUE(group.effectsClipped());
    Scene scene(nullptr, nullptr);
    EXPECT_TRUE(scene.shadersClipped());
    EXPECT_TRUE(scene.transitionClipped());
}

TEST(RenderGroup, OpacityClientTakesFloatsOnly)
{
    RenderGroup group;
    group.ressourceClient()->setValue(AnyValue(42.5f));
    EXPECT_FLOAT_EQ(group.opacity(), 42.5f);
    // The 7 is held as an int, and the value is taken out by exact type with no conversion to
    // float. The throw comes before the opacity is touched, so 42.5 remains.
    EXPECT_THROW(group.ressourceClient()->setValue(AnyValue(7)), std::bad_any_cast);
    EXPECT_FLOAT_EQ(group.opacity(), 42.5f);
}

TEST(RenderGroup, ObjectPositionsClampAndNegativeMoveGoesLast)
{
    TestMesh geo;
    RenderGroup group;
    std::vector<SceneGLObject*> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(new SceneGLObject(&geo));
        // Position 1000 lies past the end and is clamped to it, so the objects line up in the
        // order of their creation. The default identifier lets the group choose one.
        group.addSceneObject(objects.back(), 1000, SceneObjectID());
    }
    // Copies the list at the moment of the call, so it must be called again after each change.
    auto order = [&] { return std::vector<SceneGLObject*>(group.sceneObjects().begin(), group.sceneObjects().end()); };
    EXPECT_EQ(order(), objects);

    auto* first = new SceneGLObject(&geo);
    // When adding, a negative position is clamped to the front. An identifier that is given, here
    // 77, is kept.
    const SceneObjectID firstId = group.addSceneObject(first, -5, SceneObjectID(77));
    EXPECT_EQ(firstId, SceneObjectID(77));
    EXPECT_EQ(order().front(), first);
    EXPECT_EQ(group.sceneObjects().ids().front(), firstId);

    // When moving, a negative position means the end instead, unlike in addSceneObject.
    group.moveSceneObject(firstId, -1);
    EXPECT_EQ(order().back(), first);
    EXPECT_EQ(group.sceneObject(firstId), first);

    // The group owns its objects, so first dangles after this call and must not be used again.
    group.removeSceneObject(firstId);
    EXPECT_FALSE(group.hasSceneObject(firstId));
    EXPECT_EQ(geo.sceneObjects().size(), 3u) << "removing deletes the object, which detaches";
}

TEST(ShaderEffectStack, MovesClampAndAlwaysSignal)
{
    struct Case {
        unsigned from, to;
        std::vector<quint32> expected;
    };
    // The effect is taken out first and then inserted at the target index. From 1, 2, 3, moving 0
    // to 2 leaves 2, 3 and puts 1 at the end. For 1 to 7 the target is clamped to the end, giving
    // 1, 3, 2. Moving 1 to 1 changes nothing, yet the signal is still sent.
    const std::vector<Case> cases = {
        {0, 2, {2, 3, 1}}, {2, 0, {3, 1, 2}}, {1, 7, {1, 3, 2}}, {1, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        ShaderEffectStack stack;
        for (quint32 v : {1u, 2u, 3u})
            stack.addShaderEffect(fx(v));
        // Connected after the effects are added, so that the count covers the move alone.
        QSignalSpy spy(&stack, &ShaderEffectStack::shaderEffectsListChanged);
        stack.moveShaderEffect(c.from, c.to);
        EXPECT_EQ(idsOf(stack), c.expected);
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST(ShaderEffectStack, IndexAndRemoval)
{
    ShaderEffectStack stack;
    for (quint32 v : {1u, 2u, 3u})
        stack.addShaderEffect(fx(v));
    EXPECT_EQ(stack.shaderEffectIndex(fx(2)), 1u);
    // An unknown effect yields the number of effects, here 3, one past the last valid index. A
    // caller must compare the result with the size before using it.
    EXPECT_EQ(stack.shaderEffectIndex(fx(9)), 3u);

    QSignalSpy spy(&stack, &ShaderEffectStack::shaderEffectsListChanged);
    test::MessageCapture capture;
    // An unknown identifier is logged and changes nothing, so listeners get no signal.
    stack.removeShaderEffect(fx(9));
    EXPECT_TRUE(capture.contains(QStringLiteral("removeShaderEffect : impossible to find shader id 9")));
    EXPECT_EQ(spy.count(), 0);
    stack.removeShaderEffect(fx(2));
    EXPECT_EQ(idsOf(stack), (std::vector<quint32>{1, 3}));
    EXPECT_EQ(spy.count(), 1);
}

TEST(GLTransition, AdvanceTruncatedStepsEndOnFrame63)
{
    GLTransition t(QString(), 1000, GLShaderEffectId());
    QSignalSpy ended(&t, &GLTransition::transitionEnded);
    t.start();
    ASSERT_TRUE(t.isRunning());
    EXPECT_DOUBLE_EQ(t.progress(), 0.0);
    int frames = 0;
    // The bound on frames keeps a transition that never ends from hanging the test.
    while (t.isRunning() && frames < 1000) {
        // The cast drops the fraction, so a step is 16 ms. After 62 steps 992 ms have passed, less
        // than 1000; the 63rd reaches 1008 and ends the transition.
        t.advance(static_cast<std::int64_t>(16.6f));
        ++frames;
    }
    EXPECT_EQ(frames, 63);
    EXPECT_EQ(ended.count(), 1);
    // Ending puts the elapsed time back to 0 instead of leaving it at 1008.
    EXPECT_EQ(t.elapsed(), 0);
}

TEST(GLTransition, DurationChanges)
{
    struct Case {
        const char* name;
        std::int64_t duration, elapsedBefore, newDuration;
        bool running;
        int endSignals;
    };
    // A new duration is checked against the time already elapsed. With 600 ms gone, 500 ends the
    // transition at once; with 400 gone it runs on. Setting zero sends the end signal even though
    // the transition was never started.
    const std::vector<Case> cases = {
        {"zero on idle", 1000, -1, 0, false, 1},
        {"shorter than elapsed", 1000, 600, 500, false, 1},
        {"longer than elapsed", 1000, 400, 500, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLTransition t(QString(), c.duration, GLShaderEffectId());
        QSignalSpy ended(&t, &GLTransition::transitionEnded);
        // A negative elapsedBefore marks a case in which the transition is left idle.
        if (c.elapsedBefore >= 0) {
            t.start();
            t.advance(c.elapsedBefore);
        }
        t.setDuration(c.newDuration);
        EXPECT_EQ(t.isRunning(), c.running);
        EXPECT_EQ(ended.count(), c.endSignals);
        if (c.running) {
            // 400 + 100 is exactly the new duration of 500, so reaching the duration is enough to
            // end.
            t.advance(100);
            EXPECT_FALSE(t.isRunning());
            EXPECT_EQ(ended.count(), 1);
        }
    }
    GLTransition zero(QString(), 0, GLShaderEffectId());
    // With a duration of zero there is nothing to run, and start leaves the transition stopped.
    zero.start();
    EXPECT_FALSE(zero.isRunning());
}

TEST(Scene, GroupOrderSortsStablySmallestFirst)
{
    Scene scene(nullptr, nullptr);
    const RenderGroupID a = scene.addRenderGroup(RenderGroupID());
    const RenderGroupID b = scene.addRenderGroup(RenderGroupID());
    const RenderGroupID c = scene.addRenderGroup(RenderGroupID(40));
    EXPECT_EQ(c, RenderGroupID(40));
    // The groups were added as a, b, c; orders 2, 0, 1 sort them to b, c, a.
    scene.setRenderGroupOrder(a, 2);
    scene.setRenderGroupOrder(b, 0);
    scene.setRenderGroupOrder(c, 1);
    EXPECT_EQ(scene.renderGroups().ids(), (std::vector<RenderGroupID>{b, c, a}));
    std::vector<int> orders;
    for (RenderGroup* g : scene.renderGroups())
        orders.push_back(g->order());
    EXPECT_EQ(orders, (std::vector<int>{0, 1, 2}));

    // Equal orders keep their relative place.
    const RenderGroupID d = scene.addRenderGroup(RenderGroupID());
    // c and d now share order 1. c stays ahead of d, and a with order 2 comes last.
    scene.setRenderGroupOrder(d, 1);
    EXPECT_EQ(scene.renderGroups().ids(), (std::vector<RenderGroupID>{b, c, d, a}));

    // Several orders at once land as one by one would: reversed here.
    scene.setRenderGroupOrders({{a, 0}, {d, 1}, {c, 2}, {b, 3}});
    EXPECT_EQ(scene.renderGroups().ids(), (std::vector<RenderGroupID>{a, d, c, b}));
}

TEST(Scene, ObjectGetsTreeIdentifiersAndTransitionRelaysEnd)
{
    // Made first, so that it outlives the scene object the manager deletes.
    TestMesh geo;
    SceneManager manager;
    const SceneID sid = manager.addScene(SceneID());
    const SceneID other = manager.addScene(SceneID(9));
    EXPECT_EQ(other, SceneID(9));
    Scene* scene = manager.scene(sid);
    EXPECT_EQ(scene->id(), sid);

    const RenderGroupID gid = scene->addRenderGroup(RenderGroupID());
    auto* object = new SceneGLObject(&geo);
    // Adding through the scene fills in all three identifiers on the object, which lets it name
    // its own place in the tree.
    const SceneObjectID oid = scene->addSceneObject(gid, object, 0, SceneObjectID());
    EXPECT_EQ(object->id(), oid);
    EXPECT_EQ(object->sceneID(), sid);
    EXPECT_EQ(object->renderGroupID(), gid);
    manager.applyToScene(sid, [&](Scene& s) { s.setSceneObjectMask(gid, oid, true); });
    EXPECT_TRUE(object->mask());

    // No transition, then begin scene equal to itself: never started.
    scene->startTransition();
    scene->setTransition(QString(), 100, GLShaderEffectId());
    scene->setTransitionBeginScene(scene);
    scene->startTransition();
    EXPECT_FALSE(scene->transition()->isRunning());

    // The manager takes identifiers where the scene took a pointer. With another scene to begin
    // from, the start now takes effect.
    manager.setTransitionBeginScene(sid, other);
    manager.startTransition(sid);
    ASSERT_TRUE(scene->transition()->isRunning());
    // The spy listens to the scene, not the transition: the scene passes the end on and adds its
    // own identifier as the argument.
    QSignalSpy ended(scene, &Scene::transitionEnded);
    // The step equals the duration of 100 set above, so a single call ends it.
    scene->transition()->advance(100);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<SceneID>(), sid);

    // Removing the begin scene leaves the transition without one.
    manager.removeScene(other);
    // The scene and its transition both refer to the begin scene, so both must let go of it, or
    // they would point at a removed scene.
    EXPECT_EQ(scene->transitionBeginScene(), nullptr);
    EXPECT_EQ(scene->transition()->beginSceneField(), nullptr);
    EXPECT_FALSE(manager.hasScene(other));
    // An unknown scene gives null, and the null first argument is not needed to find that out.
    EXPECT_EQ(manager.beginSceneTextureRead(nullptr, other), nullptr);
}

// The index answers for the tree without the manager's lock: every edit of
// the tree through the scene shows in it, a removal with everything below.
TEST(Scene, IndexFollowsEveryEditOfTheTree)
{
    using Missing = SceneIndex::Missing;
    TestMesh geo;
    SceneManager manager;
    // One reference is kept through all the edits below, so it has to show the current tree and
    // not a snapshot.
    const SceneIndex& index = manager.index();
    const SceneID sid = manager.addScene(SceneID());
    Scene* scene = manager.scene(sid);
    EXPECT_EQ(index.scene(sid), scene);
    const RenderGroupID gid = scene->addRenderGroup(RenderGroupID());
    // An object that comes with a look of its own brings it into the index.
    auto* object = new SceneGLObject(&geo);
    const GLAppearanceID carried = object->addAppearance(new TypedAppearance(1));
    const SceneObjectID oid = scene->addSceneObject(gid, object, 0, SceneObjectID());
    const GLAppearanceID added = scene->addAppearance(gid, oid, new TypedAppearance(2));
    const SceneObjectID second = scene->addSceneObject(gid, new SceneGLObject(&geo), 1, SceneObjectID());

    EXPECT_EQ(index.find(sid), Missing::None);
    EXPECT_EQ(index.find(sid, gid), Missing::None);
    EXPECT_EQ(index.find(sid, gid, oid, carried), Missing::None);
    EXPECT_EQ(index.find(sid, gid, oid, added), Missing::None);
    const struct
    {
        const char* name;
        SceneID scene;
        RenderGroupID group;
        SceneObjectID object;
        GLAppearanceID look;
        Missing missing;
    } unknown[] = {
        {"scene 0", SceneID(), gid, oid, added, Missing::Scene},
        {"another scene", SceneID(sid.value() + 7), gid, oid, added, Missing::Scene},
        {"another group", sid, RenderGroupID(gid.value() + 7), oid, added, Missing::Group},
        {"object 0", sid, gid, SceneObjectID(), added, Missing::Object},
        {"another object's look", sid, gid, second, added, Missing::Look},
        {"another look", sid, gid, oid, GLAppearanceID(added.value() + 7), Missing::Look},
    };
    // The answer names the first level that is missing, going from the scene down: a wrong scene
    // gives Scene even though the group, object and look exist. A look is searched under its own
    // object, so the existing look of oid is missing under second.
    for (const auto& c : unknown) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index.find(c.scene, c.group, c.object, c.look), c.missing);
    }

    scene->removeAppearance(gid, oid, added);
    EXPECT_EQ(index.find(sid, gid, oid, added), Missing::Look);
    EXPECT_EQ(index.find(sid, gid, oid, carried), Missing::None);
    scene->removeSceneObject(gid, oid);
    // Asking for a look of the removed object now stops at the object level, so Object is reported
    // and not Look.
    EXPECT_EQ(index.find(sid, gid, oid, carried), Missing::Object);
    EXPECT_EQ(index.find(sid, gid, second), Missing::None);
    scene->removeRenderGroup(gid);
    EXPECT_EQ(index.find(sid, gid, second), Missing::Group);
    // A group made again under the same identifier starts empty.
    EXPECT_EQ(scene->addRenderGroup(gid), gid);
    // The old object must not reappear with the reused identifier: the group is found again, but
    // second is not.
    EXPECT_EQ(index.find(sid, gid, second), Missing::Object);
    manager.removeScene(sid);
    EXPECT_EQ(index.find(sid), Missing::Scene);
    EXPECT_EQ(index.scene(sid), nullptr);
}

} // namespace test_scenetree
