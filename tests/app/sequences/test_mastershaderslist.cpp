// The names of the master post-shaders and of their actions.
#include "app/sequences/mastershaderslist.h"
#include "app/sequences/callbackassignableaction.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <utility>
#include <vector>

using namespace OV2;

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
    EXPECT_EQ(MasterShadersList::namePrefix.size(), 16);
    EXPECT_EQ(MasterShadersList::allShadersToggleName(), "Master / AllShaders / Toggle");
}

TEST(MasterShadersList, ActionsAreRenamedWhenTheMasterStackChanges)
{
    // The render side installs itself as the map side's GL manager, and
    // stopping it takes it away again.
    auto gl = test::startMapRenderSide(false);
    {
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
        CallbackAssignableAction action([&] { return MasterShadersList::shaderToggleName(unsigned(position)); }, {});
        MasterShadersList::refreshNameOnChanges(&action);
        QSignalSpy renamed(&action, &AssignableAction::nameChanged);
        position = 1;
        emit gl->masterShaderEffectsListChanged();
        ASSERT_TRUE(renamed.count() == 1 || renamed.wait(5000));
        EXPECT_EQ(renamed.at(0).at(0).toString(), "Master / Shader 2 / Toggle");
    }
    test::stopMapRenderSide(gl);
}

namespace {

// A master list over a stack of our own: effects get the next id, their
// place is their index, a switch is recorded and answered at once.
class MasterSwitches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<GLShaderEffectId>();
        auto add = [this](const QString&, GLShaderEffectId, std::function<void(GLShaderEffectId)> done) {
            const GLShaderEffectId id(next++);
            stack.push_back(id);
            stackChanged();
            done(id);
        };
        auto remove = [this](GLShaderEffectId id) {
            stack.erase(std::find(stack.begin(), stack.end(), id));
            stackChanged();
        };
        auto position = [this](GLShaderEffectId id) {
            return unsigned(std::find(stack.begin(), stack.end(), id) - stack.begin());
        };
        auto move = [this](unsigned from, unsigned to) {
            const GLShaderEffectId id = stack[from];
            stack.erase(stack.begin() + from);
            stack.insert(stack.begin() + to, id);
            stackChanged();
        };
        auto refresh = [this](AssignableAction* action) { watched.push_back(action); };
        list = std::make_unique<PostshaderListBackend>([this] { return list.get(); }, add, remove, position, move,
                                                       [] { return MasterShadersList::namePrefix; }, refresh, false,
                                                       std::vector<std::string>(), nullptr);
        list->setActivator([this](GLShaderEffectId id, bool on, std::function<void()> done) {
            switched.push_back({id.value(), on});
            done();
        });
        list->createAssignableInterface();
    }
    void addShaders(int n)
    {
        for (int i = 0; i < n; ++i) {
            bool added = false;
            list->addShader(QStringLiteral("/shaders/s%1.fs").arg(i), [&](bool ok) { added = ok; });
            ASSERT_TRUE(test::spinUntil([&] { return added; }));
        }
    }
    AssignableAction* toggle(int index) const
    {
        return list->shaderAssignableInterface(index)->action(SharedConstants::PostShaderAction::Activate);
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
        for (const QPointer<AssignableAction>& action : watched)
            if (action)
                emit action->nameChanged(action->name());
    }

    std::vector<QPointer<AssignableAction>> watched;
    quint32 next = 1;
    std::vector<GLShaderEffectId> stack;
    std::vector<std::pair<quint32, bool>> switched;
    std::unique_ptr<PostshaderListBackend> list;
};

} // namespace

TEST_F(MasterSwitches, EachShaderTogglesItselfAndTheListSwitchesAll)
{
    addShaders(3);
    EXPECT_EQ(toggle(0)->name(), "Master / Shader 1 / Toggle");
    EXPECT_EQ(toggle(2)->name(), "Master / Shader 3 / Toggle");
    EXPECT_TRUE(list->hasOneShaderActivated());

    QSignalSpy confirmed(list.get(), &PostshaderListBackend::shaderActivatedChanged);
    toggle(1)->trigger(1.0f);
    EXPECT_EQ(states(), (std::vector<bool> {true, false, true}));
    EXPECT_EQ(switched, (std::vector<std::pair<quint32, bool>> {{2, false}}));
    ASSERT_TRUE(confirmed.count() == 1 || confirmed.wait(5000));
    EXPECT_EQ(confirmed.at(0).at(0).value<GLShaderEffectId>(), GLShaderEffectId(2));

    // One on: all go off; none on: all come on. The value plays no part.
    struct Step
    {
        float value;
        std::vector<bool> after;
    };
    for (const Step& step : {Step {1.0f, {false, false, false}}, Step {0.0f, {true, true, true}},
                             Step {1.0f, {false, false, false}}}) {
        toggleAll()->trigger(step.value);
        EXPECT_EQ(states(), step.after);
        EXPECT_EQ(list->hasOneShaderActivated(), step.after.front());
    }
    for (const auto& record : list->blueprints())
        EXPECT_FALSE(record->enabled) << "the stored state follows the switches";

    list->activateAllShaders(true);
    EXPECT_EQ(states(), (std::vector<bool> {true, true, true}));
    switched.clear();
    list->activateAllShaders(true);
    EXPECT_TRUE(switched.empty()) << "a shader already on is not switched again";
}

TEST_F(MasterSwitches, ToggleNamesFollowTheStackAndSwitchedOffRecordsLoadSwitchedOff)
{
    addShaders(2);
    AssignableAction* second = toggle(1);
    QSignalSpy renamed(second, &AssignableAction::nameChanged);
    list->moveShader(1, 0);
    ASSERT_TRUE(renamed.count() >= 1 || renamed.wait(5000));
    EXPECT_EQ(renamed.last().at(0).toString(), "Master / Shader 1 / Toggle");
    EXPECT_EQ(toggle(1)->name(), "Master / Shader 2 / Toggle");
    second->trigger(1.0f);
    EXPECT_EQ(states(), (std::vector<bool> {false, true})) << "the toggle follows its shader, not a place";

    auto on = std::make_shared<PostShaderBlueprint>();
    on->shaderPath = QStringLiteral("/shaders/on.fs");
    auto off = std::make_shared<PostShaderBlueprint>();
    off->shaderPath = QStringLiteral("/shaders/off.fs");
    off->enabled = false;
    switched.clear();
    bool loaded = false;
    list->loadFromBlueprints({on, off}, [&] { loaded = true; });
    ASSERT_TRUE(test::spinUntil([&] { return loaded; }));
    EXPECT_EQ(states(), (std::vector<bool> {true, false}));
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0], std::make_pair(list->effectAt(1).value(), false));
}
