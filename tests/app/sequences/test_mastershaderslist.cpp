// The names of the master post-shaders and of their actions, and the
// panel's calls on the list.
#include "app/Binding/bindingcontroller.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/sequences/mastershaderslist.h"
#include "app/qmlregistration.h"
#include "app/qml/mastershaderspanel.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/callbackassignableaction.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/learnmodeswitch.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

using namespace OV2;

// Positions count from zero and names from one, so position 0 gives "Master / Shader 1" and
// position 9 gives "Master / Shader 10", without padding.
TEST(MasterShadersList, Names)
{
    struct Case
    {
        unsigned position;
        const char* shader;
        const char* toggle;
    };
    for (const Case& c : {Case {0, "Master / Shader 1", "Master / Shader 1 / Toggle"},
                          Case {9, "Master / Shader 10", "Master / Shader 10 / Toggle"}}) {
        EXPECT_EQ(MasterShadersList::shaderName(c.position), QLatin1String(c.shader));
        EXPECT_EQ(MasterShadersList::shaderToggleName(c.position), QLatin1String(c.toggle));
    }
    // The 16 characters are those of "Master / Shader " with its trailing space, so the number can
    // follow the prefix directly.
    EXPECT_EQ(MasterShadersList::namePrefix.size(), 16);
    EXPECT_EQ(MasterShadersList::allShadersToggleName(), "Master / AllShaders / Toggle");
}

TEST(MasterShadersList, ActionsAreRenamedWhenTheMasterStackChanges)
{
    // The render side installs itself as the map side's GL manager, and
    // stopping it takes it away again.
    auto gl = test::startMapRenderSide(false);
    {
        // The callback hands back null: the checks in this test need no list from it.
        auto list = MasterShadersList::create([] { return nullptr; });
        EXPECT_EQ(list->learnablePrefix(), "Master / Shader ");
        // The master list carries the switch for all its shaders, empty or not.
        ASSERT_NE(list->assignableInterface(), nullptr);
        EXPECT_EQ(list->assignableInterface()->action(int(SharedConstants::PostShaderListAction::ActivateAll))->name(),
                  "Master / AllShaders / Toggle");
        EXPECT_FALSE(list->forRenderGroups());
        // A shader not yet on the stack is named after the stack's length.
        EXPECT_EQ(list->position(GLShaderEffectId(4242)), 0u);
        int position = 0;
        // The name is computed from position, captured by reference, so changing that variable
        // alone alters what the action would answer without telling anyone.
        CallbackAssignableAction action([&] { return MasterShadersList::shaderToggleName(unsigned(position)); }, {});
        MasterShadersList::refreshNameOnChanges(&action);
        // The spy has to be in place before the signal is emitted, or a rename delivered at once
        // would go uncounted.
        QSignalSpy renamed(&action, &AssignableAction::nameChanged);
        position = 1;
        emit gl->masterShaderEffectsListChanged();
        // The count is looked at first because wait() only notices signals that arrive after it is
        // called; a rename already delivered would otherwise let it run into its timeout.
        ASSERT_TRUE(renamed.count() == 1 || renamed.wait(30000));
        EXPECT_EQ(renamed.at(0).at(0).toString(), "Master / Shader 2 / Toggle");
    }
    // The inner block has ended by now, so the list and the action are destroyed while the GL
    // manager they were used with is still running.
    test::stopMapRenderSide(gl);
}

namespace {

// A master list over a stack of our own: effects get the next id, their
// place is their index, a switch is recorded and answered at once.
class MasterSwitches : public ::testing::Test
{
protected:
    // Builds the list over callbacks that work on this fixture's own stack, so that tests can
    // compare what the list believes with what the render side would hold. It can be called again
    // once the list has been reset.
    void SetUp() override
    {
        qRegisterMetaType<GLShaderEffectId>();
        // The path and the id passed in are ignored. The effect is on the stack, and the watching
        // actions are told, before the answer goes out, so whoever handles the answer can already
        // ask for its position. The answer is copied when held, since it outlives this call.
        auto add = [this](const QString&, GLShaderEffectId, std::function<void(GLShaderEffectId)> done) {
            const GLShaderEffectId id(next++);
            stack.push_back(id);
            stackChanged();
            if (holdAnswers)
                held.push_back([done, id] { done(id); });
            else
                done(id);
        };
        // The id must be on the stack, because erasing the end iterator is undefined.
        auto remove = [this](GLShaderEffectId id) {
            stack.erase(std::find(stack.begin(), stack.end(), id));
            stackChanged();
        };
        // An id that is not on the stack yields the stack's length, as on the real list: with ids
        // 1 and 2 stacked, id 2 is at 1 and an unknown id at 2.
        auto position = [this](GLShaderEffectId id) {
            return unsigned(std::find(stack.begin(), stack.end(), id) - stack.begin());
        };
        // The target index counts after the removal: moving from 0 to 2 in {1, 2, 3} first leaves
        // {2, 3} and then gives {2, 3, 1}.
        auto move = [this](unsigned from, unsigned to) {
            const GLShaderEffectId id = stack[from];
            stack.erase(stack.begin() + from);
            stack.insert(stack.begin() + to, id);
            stackChanged();
        };
        auto refresh = [this](AssignableAction* action) { watched.push_back(action); };
        // The first callback reads the pointer when it is called, not now: list is only assigned
        // once the constructor has returned.
        list = std::make_unique<PostshaderListBackend>([this] { return list.get(); }, add, remove, position, move,
                                                       [] { return MasterShadersList::namePrefix; }, refresh, false,
                                                       std::vector<std::string>(), nullptr);
        list->setActivator([this](GLShaderEffectId id, bool on, std::function<void()> done) {
            switched.push_back({id.value(), on});
            done();
        });
        // Makes the list's own actions, which toggleAll() and the learn mode test reach through
        // assignableInterface().
        list->createAssignableInterface();
    }
    // Waits for each shader before adding the next, so list order and id order agree, and the
    // callback's reference to the local flag is used while the flag still exists.
    void addShaders(int n)
    {
        for (int i = 0; i < n; ++i) {
            bool added = false;
            list->addShader(QStringLiteral("/shaders/s%1.fs").arg(i), [&](bool ok) { added = ok; });
            ASSERT_TRUE(test::spinUntil([&] { return added; }));
        }
    }
    // The index is resolved at the time of the call. The action returned belongs to the shader
    // found there and stays with it when the shader moves.
    AssignableAction* toggle(int index) const
    {
        return list->shaderAssignableInterface(index)->action(int(SharedConstants::PostShaderAction::Activate));
    }
    AssignableAction* toggleAll() const
    {
        return list->assignableInterface()->action(int(SharedConstants::PostShaderListAction::ActivateAll));
    }
    std::vector<bool> states() const
    {
        std::vector<bool> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->isShaderActivated(i));
        return out;
    }

    // What the master stack's change signal does to the actions watching it.
    void stackChanged()
    {
        // The QPointer turns null when an action is destroyed, so actions of removed shaders are
        // skipped. The name is asked for anew at each emission and therefore carries the current
        // position.
        for (const QPointer<AssignableAction>& action : watched)
            if (action)
                emit action->nameChanged(action->name());
    }

    // While set, the render side's answers wait here.
    bool holdAnswers = false;
    std::vector<std::function<void()>> held;
    std::vector<QPointer<AssignableAction>> watched;
    // In a fresh fixture the shader at index i gets id i + 1, until something is moved or
    // reloaded.
    quint32 next = 1;
    std::vector<GLShaderEffectId> stack;
    // Each switch the list asked for, as effect id and wanted state, in the order asked.
    std::vector<std::pair<quint32, bool>> switched;
    // Declared last and so destroyed first, while the stack and the records its callbacks touch
    // still exist.
    std::unique_ptr<PostshaderListBackend> list;
};

} // namespace

TEST_F(MasterSwitches, EachShaderTogglesItselfAndTheListSwitchesAll)
{
    addShaders(3);
    EXPECT_EQ(toggle(0)->name(), "Master / Shader 1 / Toggle");
    EXPECT_EQ(toggle(2)->name(), "Master / Shader 3 / Toggle");
    EXPECT_TRUE(list->hasOneShaderActivated());

    // The shader tells its new state at once and again once the render
    // side has taken it; the others tell nothing.
    QSignalSpy confirmed(list->shaderBackend(1), &PostshaderBackend::activatedChanged);
    QSignalSpy other(list->shaderBackend(0), &PostshaderBackend::activatedChanged);
    toggle(1)->trigger(1.0f);
    EXPECT_EQ(states(), (std::vector<bool> {true, false, true}));
    // Index 1 holds id 2, and it is the only shader the render side was asked to switch.
    EXPECT_EQ(switched, (std::vector<std::pair<quint32, bool>> {{2, false}}));
    ASSERT_TRUE(test::spinUntil([&] { return confirmed.count() == 2; }));
    EXPECT_EQ(other.count(), 0);
    EXPECT_FALSE(list->shaderBackend(1)->isActivated());

    // One on: all go off; none on: all come on. The value plays no part.
    struct Step
    {
        float value;
        std::vector<bool> after;
    };
    // The first step starts from {true, false, true}, so it also covers the mixed case: a single
    // shader that is on is enough to make the toggle switch everything off.
    for (const Step& step : {Step {1.0f, {false, false, false}}, Step {0.0f, {true, true, true}},
                             Step {1.0f, {false, false, false}}}) {
        toggleAll()->trigger(step.value);
        EXPECT_EQ(states(), step.after);
        // Within a step all shaders end in the same state, so the first one tells whether any is
        // on.
        EXPECT_EQ(list->hasOneShaderActivated(), step.after.front());
    }
    for (const auto& record : list->blueprints())
        EXPECT_FALSE(record->enabled) << "the stored state follows the switches";

    list->activateAllShaders(true);
    EXPECT_EQ(states(), (std::vector<bool> {true, true, true}));
    // Forgets the switches made so far, so that only those of the second, redundant call would
    // show.
    switched.clear();
    list->activateAllShaders(true);
    EXPECT_TRUE(switched.empty()) << "a shader already on is not switched again";
}

TEST_F(MasterSwitches, ToggleNamesFollowTheStackAndSwitchedOffRecordsLoadSwitchedOff)
{
    addShaders(2);
    AssignableAction* second = toggle(1);
    QSignalSpy renamed(second, &AssignableAction::nameChanged);
    // The stack goes from {1, 2} to {2, 1}, so the action taken from index 1 now names itself
    // Shader 1, and the other shader's action becomes Shader 2.
    list->moveShader(1, 0);
    // At least one rename is asked for, not exactly one, and the last is the one compared, so
    // intermediate announcements do not matter.
    ASSERT_TRUE(renamed.count() >= 1 || renamed.wait(30000));
    EXPECT_EQ(renamed.last().at(0).toString(), "Master / Shader 1 / Toggle");
    EXPECT_EQ(toggle(1)->name(), "Master / Shader 2 / Toggle");
    second->trigger(1.0f);
    EXPECT_EQ(states(), (std::vector<bool> {false, true})) << "the toggle follows its shader, not a place";

    auto on = std::make_shared<PostShaderBlueprint>();
    on->shader->path = QStringLiteral("/shaders/on.fs");
    auto off = std::make_shared<PostShaderBlueprint>();
    off->shader->path = QStringLiteral("/shaders/off.fs");
    off->enabled = false;
    switched.clear();
    bool loaded = false;
    list->loadFromBlueprints({on, off}, [&] { loaded = true; });
    ASSERT_TRUE(test::spinUntil([&] { return loaded; }));
    EXPECT_EQ(states(), (std::vector<bool> {true, false}));
    // Effects start switched on, so only the disabled record needs a switch. Its id is looked up
    // through the list because ids keep counting up across loads.
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0], std::make_pair(list->effectAt(1).value(), false));
}

// A shader of the list is one of the project's assets while it is in the
// list: collected when its file exists.
TEST_F(MasterSwitches, ShaderFilesOfTheListAreTheProjectsAssets)
{
    // The fixture's first list was made before the asset manager existed. It is dropped and built
    // anew, so that the list under test is created, filled and destroyed within the manager's
    // lifetime.
    list.reset();
    AssetManager assets(nullptr);
    SetUp();
    QTemporaryDir dir;
    const QString file = dir.filePath("glow.fs");
    test::writeAll(file, "void main() {}");
    bool added = false;
    list->addShader(file, [&](bool ok) { added = ok; });
    ASSERT_TRUE(test::spinUntil([&] { return added; }));
    // This file is never written, so its shader is in the list but its path must not be among the
    // collectable ones.
    list->addShader(dir.filePath("gone.fs"), {});
    EXPECT_EQ(assets.collectableAssetPaths(), std::set<QString>{QFileInfo(file).absoluteFilePath()});
    list.reset();
    EXPECT_TRUE(assets.collectableAssetPaths().empty());
}

TEST_F(MasterSwitches, AShaderMadeForAListReplacedSinceLeavesTheRenderSideToo)
{
    holdAnswers = true;
    list->addShader(QStringLiteral("/shaders/late.fs"), {});
    // The effect is already on the stack while its answer is held back, so the list has not yet
    // been told its id.
    ASSERT_EQ(stack.size(), 1u);
    bool replaced = false;
    list->loadFromBlueprints({}, [&] { replaced = true; });
    // Checked without spinning: loading an empty set has to finish within the call, even with an
    // answer still outstanding.
    ASSERT_TRUE(replaced);
    // The late answer brings an id for a shader the list has dropped. The list has to take that
    // effect off the stack again, and must not adopt it.
    for (const std::function<void()>& answer : held)
        answer();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(stack.empty()) << "nothing the list no longer holds is drawn";
}

namespace {

// The panel over the stack above, its questions answered here.
class MasterPanel : public MasterSwitches
{
protected:
    void SetUp() override
    {
        MasterSwitches::SetUp();
        // The prompts are shared by all lists, so the previous ones are kept here and put back in
        // TearDown() for the tests that follow.
        saved = PostshaderListBackend::prompts();
        PostshaderListBackend::Prompts prompts;
        // Both prompts read the fixture's members when asked, so a test can change the chosen
        // files or the answer between two clicks.
        prompts.chooseShaderFiles = [this] { return chosen; };
        prompts.confirm = [this](const QString& question) {
            questions << question;
            return answer;
        };
        PostshaderListBackend::setPrompts(prompts);
        sequences = std::make_unique<SequenceManager>();
        // The module the panel's learn overlays import, as main() registers it.
        static const bool qmlTypes = (registerQmlTypes(), true);
        (void)qmlTypes;
        panel = std::make_unique<MasterShadersPanel>(list.get(), sequences.get());
        ASSERT_TRUE(panel->errors().isEmpty()) << panel->errors().first().toString().toStdString();
        root = panel->rootObject();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        // The panel holds plain pointers to the sequence manager and the list, so it goes first;
        // the list follows later with the fixture.
        panel.reset();
        sequences.reset();
        PostshaderListBackend::setPrompts(saved);
    }
    // A missing control is recorded as a failure but still returned as null, so callers assert on
    // the result before using it.
    QObject* control(const char* name) const
    {
        QObject* found = root->findChild<QObject*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // What a click on the control does.
    static void click(QObject* button) { QMetaObject::invokeMethod(button, "clicked"); }
    // What the operator's toggle of a switch or a box does.
    static void toggleTo(QObject* toggle, bool checked)
    {
        // Setting the property from code does not emit toggled, which Qt Quick Controls reserves
        // for user interaction, so the signal is raised separately.
        toggle->setProperty("checked", checked);
        QMetaObject::invokeMethod(toggle, "toggled");
    }
    QStringList paths() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->shaderPath(i);
        return out;
    }

    PostshaderListBackend::Prompts saved;
    QStringList chosen;
    QStringList questions;
    // Refuses by default, so a test has to agree explicitly before anything is deleted.
    bool answer = false;
    std::unique_ptr<SequenceManager> sequences;
    std::unique_ptr<MasterShadersPanel> panel;
    QQuickItem* root = nullptr;
};

} // namespace

TEST_F(MasterPanel, TheAddButtonAppendsTheChosenFilesInTheirOrder)
{
    QObject* add = control("masterShadersAdd");
    ASSERT_NE(add, nullptr);
    click(add);
    EXPECT_EQ(list->count(), 0) << "nothing chosen, nothing added";
    chosen = QStringList {QStringLiteral("/shaders/a.fs"), QStringLiteral("/shaders/b.fs")};
    click(add);
    ASSERT_TRUE(test::spinUntil([&] { return list->count() == 2; }));
    EXPECT_EQ(paths(), chosen);
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_EQ(list->shaderName(1), "Master / Shader 2");
}

TEST_F(MasterPanel, TheGlobalSwitchTurnsAllOffAndOnAndFollowsTheList)
{
    addShaders(2);
    QObject* all = control("masterShadersSwitch");
    ASSERT_NE(all, nullptr);
    // The switch may pick up the list's state only after events have run, hence the spin.
    EXPECT_TRUE(test::spinUntil([&] { return all->property("checked").toBool(); }));
    toggleTo(all, false);
    EXPECT_EQ(states(), (std::vector<bool> {false, false}));
    toggleTo(all, true);
    EXPECT_EQ(states(), (std::vector<bool> {true, true}));
    // A shader switched off elsewhere is read back by the panel.
    list->activateAllShaders(false);
    EXPECT_TRUE(test::spinUntil([&] { return !all->property("checked").toBool(); }));
}

TEST_F(MasterPanel, DeletingAllAsksFirstAndADropBelowTheLastMovesToTheBottom)
{
    addShaders(3);
    QObject* cross = control("masterShadersDeleteAll");
    ASSERT_NE(cross, nullptr);
    click(cross);
    ASSERT_EQ(questions, QStringList {"Are you sure you want to delete all master shaders?"});
    EXPECT_EQ(list->count(), 3) << "refused: nothing deleted";

    const QStringList before = paths();
    // Functions declared in QML take their arguments as QVariant. Dropping index 0 at the bottom
    // turns {s0, s1, s2} into {s1, s2, s0}.
    QMetaObject::invokeMethod(root, "dropOnBottom", Q_ARG(QVariant, 0));
    EXPECT_EQ(paths(), (QStringList {before[1], before[2], before[0]}));
    EXPECT_EQ(stack.front().value(), list->effectAt(0).value()) << "the render side moved along";

    answer = true;
    click(cross);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(stack.empty()) << "every shader left the render side";
}

TEST_F(MasterPanel, TheClippingBoxIsTheSequenceManagersFlag)
{
    QObject* box = root->property("clipBox").value<QObject*>();
    ASSERT_NE(box, nullptr);
    // The starting value is read, not assumed, so the test holds whichever way the flag begins.
    const bool initial = sequences->areMasterShadersClipped();
    EXPECT_EQ(box->property("checked").toBool(), initial);
    QSignalSpy changed(sequences.get(), &SequenceManager::masterShadersClippingChanged);
    toggleTo(box, !initial);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sequences->areMasterShadersClipped(), !initial);
    // The other direction: the flag is changed behind the panel's back and the box has to follow.
    sequences->toggleMasterShadersClipping(initial);
    EXPECT_TRUE(test::spinUntil([&] { return box->property("checked").toBool() == initial; }));
}

TEST_F(MasterPanel, InLearnModeAClickOnTheEmptyListsSwitchPicksItsAction)
{
    // No shader: the switch itself is disabled, its overlay still answers.
    ASSERT_EQ(list->count(), 0);
    auto* overlay = qobject_cast<QQuickItem*>(control("masterShadersSwitchOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    panel->show();
    // The window has to be exposed before the overlay's place in the scene is computed and the
    // click sent there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 30000));
    LearnModeSwitch::keyboard().setLearningActive(true);
    // Setting the switch is followed by this call so that the controller takes the new state over;
    // the same pair ends learning below.
    BindingController::instance().updateLearningState();
    ASSERT_TRUE(test::spinUntil([&] { return overlay->isVisible(); }));
    const QPointF centre = overlay->mapToScene(QPointF(overlay->width() / 2, overlay->height() / 2));
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    const int all = list->assignableInterface()->globalIdOf(1);
    EXPECT_TRUE(test::spinUntil([&] { return BindingController::instance().activeActionId() == all; }));
    EXPECT_TRUE(overlay->property("active").toBool());
    // The switch and the controller are process-wide, so learning is ended here, or later tests
    // would start in learn mode.
    LearnModeSwitch::keyboard().setLearningActive(false);
    BindingController::instance().updateLearningState();
    EXPECT_FALSE(BindingController::instance().hasActiveLearningAction());
}
