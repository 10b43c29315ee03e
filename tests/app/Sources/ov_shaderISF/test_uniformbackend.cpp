// One ISF input as QML and the controllers see it: the percent, speed,
// index and point scales over the uniform's own units, the bindable actions
// of each kind with their names and ranges, handlers run on the GUI thread
// whatever thread brings the value, and saved states applied.

#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/tempo.h"
#include "src/tools/isfparser.h"

#include "src/ressource/support_animationhost.h"
#include "support/isfinputclient.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace test_uniformbackend {

using namespace OV2;
using Action = SharedConstants::UniformAction;

namespace {

// An ISFInputValue carries its number and a flag saying it was given. Both are filled in here,
// since an input whose MIN and MAX are left unset falls back to the range 0 to 1.
ISFInputValue number(float f)
{
    ISFInputValue v;
    v.isSet = true;
    v.floatValue = f;
    return v;
}

// Holds the input's description and its client, which the backend receives as client.get(). Each
// test declares its Input before the backend, so the backend is destroyed first. Keep that order.
struct Input : test::IsfInputClient
{
    using IsfInputClient::IsfInputClient;
    // Fill in min, max and values in isf before calling this, as the tests do: the backend is
    // built from isf at this point. The prefix is captured by copy, so the name callback stays
    // valid after make returns.
    std::unique_ptr<UniformBackend> make(QString prefix = QStringLiteral("P"),
                                         UniformBackend::ValueBinding binding = UniformBackend::ValueBinding::Action)
    {
        return std::make_unique<UniformBackend>(GLShaderEffectId(), isf, client.get(),
                                                [prefix] { return prefix; }, nullptr, binding);
    }
};

// Reads the parameter itself, in the uniform's own units and not in percent. In a range of -1 to
// 3, a backend set to 25 percent reads 0 here.
float uniformFloat(const UniformBackend& b)
{
    return anyCast<float>(b.parameter()->value());
}

// The result can be null when the backend's kind has no such action, so a test that is not sure of
// the kind checks it before triggering.
AssignableAction* actionOf(const UniformBackend& b, Action id)
{
    return b.assignableInterface()->action(int(id));
}

// Installs a fresh animation host before a test builds any backend, and keeps it as a member so
// that a test can hold back its answers. The host and the tempo are process-wide, hence the fixed
// 120 BPM at each start.
class UniformBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_shared<ManagerHost>();
        setAnimationHost(host);
        Tempo::instance().setBpm(120);
    }
    // The host is set globally, so it is taken out again here. Otherwise it would stay installed
    // after the test that made it.
    void TearDown() override { setAnimationHost(nullptr); }
    std::shared_ptr<ManagerHost> host;
};

} // namespace

TEST_F(UniformBackendTest, FloatValueIsAPercentOfTheInputRange)
{
    Input in(ISFInputType::FLOAT, AnyValue(1.f));
    // The range spans 4 units, from -1 to 3. The default of 1 lies 2 units above the minimum,
    // which gives 50 percent.
    in.isf.min = number(-1.f);
    in.isf.max = number(3.f);
    auto b = in.make();
    EXPECT_EQ(b->type(), UniformBackend::FloatKind);
    EXPECT_FLOAT_EQ(b->value(), 50.f);
    QSignalSpy changed(b.get(), &UniformBackend::valueChanged);
    // 25 percent of the 4 units is 1, and counted from the minimum of -1 that makes 0 in the
    // uniform.
    b->setValue(25.f);
    EXPECT_FLOAT_EQ(uniformFloat(*b), 0.f);
    EXPECT_EQ(changed.count(), 1);
    b->setValue(25.f);
    EXPECT_EQ(changed.count(), 1) << "an equal value changes nothing";

    // Without MIN and MAX the range is the float's own, 0 to 1.
    Input plain(ISFInputType::FLOAT, AnyValue(0.3f));
    auto p = plain.make();
    EXPECT_FLOAT_EQ(p->value(), 30.f);
    EXPECT_FLOAT_EQ(p->uniformMinimum(), 0.f);
    EXPECT_FLOAT_EQ(p->uniformMaximum(), 1.f);
}

TEST_F(UniformBackendTest, AnAnimatedValueIgnoresValueWritesButTakesItsRange)
{
    Input in(ISFInputType::FLOAT, AnyValue(0.5f));
    auto b = in.make();
    b->setAnimationMode(1);
    // The change of source finishes after setAnimationMode has returned. The checks below need the
    // animation in place, so they wait for it.
    ASSERT_TRUE(test::spinUntil([&] { return !b->parameter()->isChangingSource(); }));
    ASSERT_EQ(b->animationMode(), 1);
    QSignalSpy value(b.get(), &UniformBackend::valueChanged);
    b->setValue(10.f);
    EXPECT_FLOAT_EQ(uniformFloat(*b), 0.5f);
    EXPECT_EQ(value.count(), 0);
    // The bounds are written in percent too: 10 percent of the range 0 to 1 is stored as a minimum
    // of 0.1, and reads back as 10.
    b->setLeftValue(10.f);
    EXPECT_FLOAT_EQ(anyCast<float>(b->parameter()->minValue()), 0.1f);
    EXPECT_FLOAT_EQ(b->leftValue(), 10.f);
}

TEST_F(UniformBackendTest, SpeedIsTenTimesTheFrequency)
{
    Input in(ISFInputType::FLOAT, AnyValue(0.5f));
    auto b = in.make();
    b->setSpeed(25.f);
    EXPECT_FLOAT_EQ(b->parameter()->frequency(), 2.5f);
    // The action takes 0 to 1 over the whole speed scale: its top end is a speed of 100, a tenth
    // of which is the frequency of 10.
    actionOf(*b, Action::SetSpeed)->trigger(1.f);
    EXPECT_FLOAT_EQ(b->parameter()->frequency(), 10.f);
}

TEST_F(UniformBackendTest, TempoMultiplierActionPicksFromTheSharedList)
{
    Input in(ISFInputType::FLOAT, AnyValue(0.5f));
    auto b = in.make();
    // The trigger's 0 to 1 selects an entry rather than scaling a number: the top end gives the
    // multiplier 4, the bottom end 0.
    actionOf(*b, Action::SetTempoMultiplier)->trigger(1.f);
    EXPECT_FLOAT_EQ(b->tempoMultiplier(), 4.f);
    actionOf(*b, Action::SetTempoMultiplier)->trigger(0.f);
    EXPECT_FLOAT_EQ(b->tempoMultiplier(), 0.f);
}

TEST_F(UniformBackendTest, PointCoordinatesArePercentWithYDownwards)
{
    Input in(ISFInputType::POINT2D, AnyValue(glm::vec2(0.25f, 0.75f)), AnyValue(glm::vec2(0.f, 0.f)),
             AnyValue(glm::vec2(1.f, 1.f)));
    auto b = in.make();
    // The uniform's y grows upwards and the coordinate's downwards: 0.75 becomes (1 - 0.75) x 100
    // = 25, while x of 0.25 is simply 25.
    EXPECT_EQ(b->coordinates(), QPointF(25, 25));
    b->setCoordinates(QPointF(100, 0));
    const glm::vec2 v = anyCast<glm::vec2>(b->parameter()->value());
    EXPECT_FLOAT_EQ(v.x, 1.f);
    EXPECT_FLOAT_EQ(v.y, 1.f);
    // The action follows the flipped scale as well: its top end is 100 percent down, which is 0 in
    // the uniform.
    actionOf(*b, Action::SetY)->trigger(1.f);
    EXPECT_FLOAT_EQ(anyCast<glm::vec2>(b->parameter()->value()).y, 0.f);
}

TEST_F(UniformBackendTest, ChoiceIndexFollowsTheEntriesValues)
{
    Input in(ISFInputType::LONG, AnyValue(20));
    // The entries' values differ from their positions, so a mix-up of the two shows: the default
    // 20 must read as index 1.
    for (int v : {10, 20, 30}) {
        ISFInputValue e;
        e.isSet = true;
        e.longValue = v;
        in.isf.values.push_back({"v" + std::to_string(v), e});
    }
    auto b = in.make();
    EXPECT_EQ(b->labels(), (QStringList{"v10", "v20", "v30"}));
    EXPECT_EQ(b->currentIndex(), 1);
    QSignalSpy changed(b.get(), &UniformBackend::currentIndexChanged);
    // With three entries the valid indexes are 0 to 2. One past the end and one before the start
    // are both ignored, without a signal.
    b->setCurrentIndex(3);
    b->setCurrentIndex(-1);
    EXPECT_EQ(changed.count(), 0);
    b->setCurrentIndex(2);
    EXPECT_EQ(anyCast<int>(b->parameter()->value()), 30);
    // Written straight to the parameter, past the index setter and its range check, so a value
    // that matches no entry can get in.
    b->parameter()->setUniformValue(AnyValue(99));
    EXPECT_EQ(b->currentIndex(), 0) << "a value of no entry reads the first";
    // The normalised value of the OSC commands lands on a valid entry, the
    // top one included.
    b->setNormalizedValue(1.f);
    EXPECT_EQ(b->currentIndex(), 2);
    // Of three entries 0.4 gives the middle one, whether 0.4 x 3 = 1.2 is cut down or 0.4 x 2 =
    // 0.8 is rounded.
    b->setNormalizedValue(0.4f);
    EXPECT_EQ(b->currentIndex(), 1);
}

TEST_F(UniformBackendTest, ActionsByKindWithTheirCommandNames)
{
    struct Case
    {
        ISFInputType type;
        AnyValue value;
        std::vector<std::pair<Action, QString>> actions;
    };
    // Each row is the complete set for its kind. The count is compared as well as the names, so a
    // new action fails here until it is added to the table.
    const std::vector<Case> cases = {
        {ISFInputType::EVENT, AnyValue(false), {{Action::Trigger, "P / amount / Trigger"}}},
        {ISFInputType::BOOL, AnyValue(false), {{Action::SetChecked, "P / amount / Value"}}},
        {ISFInputType::LONG, AnyValue(0), {{Action::SetCurrentIndex, "P / amount / Value"}}},
        {ISFInputType::FLOAT,
         AnyValue(0.f),
         {{Action::SetAnimationMode, "P / amount / LFO Mode"},
          {Action::SetValue, "P / amount / Value"},
          {Action::SetLeftValue, "P / amount / LFO Min"},
          {Action::SetRightValue, "P / amount / LFO Max"},
          {Action::SetTempoMultiplier, "P / amount / LFO Tempo"},
          {Action::SetSpeed, "P / amount / LFO Speed"}}},
        {ISFInputType::POINT2D, AnyValue(glm::vec2()), {{Action::SetX, "P / amount / X"}, {Action::SetY, "P / amount / Y"}}},
        {ISFInputType::COLOR, AnyValue(glm::vec4()), {}},
    };
    for (const Case& c : cases) {
        Input in(c.type, c.value);
        auto b = in.make();
        ASSERT_EQ(b->assignableInterface()->actionCount(), c.actions.size()) << int(c.type);
        for (const auto& [id, name] : c.actions) {
            AssignableAction* a = actionOf(*b, id);
            ASSERT_NE(a, nullptr) << name.toStdString();
            EXPECT_EQ(a->commandName(), name);
        }
    }
    Input unnamed(ISFInputType::FLOAT, AnyValue(0.f));
    auto b = unnamed.make(QString());
    // An empty prefix does not drop the separator: the name then begins with a space and a slash.
    EXPECT_EQ(actionOf(*b, Action::SetRightValue)->commandName(), QStringLiteral(" / amount / LFO Max"));
}

// Where a settings row binds an input's value (a shader source's), the row
// alone carries that command name: a second registration under it, with the
// action's own range, would take the row's saved binding at the next load.
// The other actions stay.
TEST_F(UniformBackendTest, ValuesBoundByTheirRowsHaveNoActionOfTheRowsName)
{
    const struct
    {
        ISFInputType type;
        AnyValue value;
        // The last part of the command name its row registers.
        const char* row;
        std::vector<Action> kept;
    } cases[] = {
        {ISFInputType::BOOL, AnyValue(false), "Value", {}},
        {ISFInputType::FLOAT,
         AnyValue(0.f),
         "Value",
         {Action::SetAnimationMode, Action::SetLeftValue, Action::SetRightValue, Action::SetTempoMultiplier,
          Action::SetSpeed}},
        // Their rows register other names.
        {ISFInputType::LONG, AnyValue(0), "Choice", {Action::SetCurrentIndex}},
        {ISFInputType::EVENT, AnyValue(false), "Set Uniform Event", {Action::Trigger}},
        {ISFInputType::POINT2D, AnyValue(glm::vec2()), "", {Action::SetX, Action::SetY}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Built on the same prefix as the backend below, so that a clash of names would be an
        // exact match, such as "Source / Shader 2 / amount / Value".
        const QString rowName = QStringLiteral("Source / Shader 2 / amount / ") + QLatin1String(c.row);
        Input in(c.type, c.value);
        auto b = in.make(QStringLiteral("Source / Shader 2"), UniformBackend::ValueBinding::Row);
        const AssignableInterfaceBase& actions = *b->assignableInterface();
        EXPECT_EQ(actions.actionCount(), c.kept.size());
        for (Action id : c.kept)
            EXPECT_NE(actionOf(*b, id), nullptr) << int(id);
        // Walks the ids as integers from SetAnimationMode to Trigger. Ids the kind does not offer
        // come back null and are skipped.
        for (int i = int(Action::SetAnimationMode); i <= int(Action::Trigger); ++i)
            if (const AssignableAction* a = actions.action(i))
                EXPECT_NE(a->commandName().toStdString(), rowName.toStdString());
    }
}

TEST_F(UniformBackendTest, CheckedActionInvertsWhateverTheValue)
{
    Input in(ISFInputType::BOOL, AnyValue(false));
    auto b = in.make();
    EXPECT_EQ(b->type(), UniformBackend::BooleanKind);
    // The number sent plays no part: 0 turns an unchecked input on, and 1 then turns it off.
    actionOf(*b, Action::SetChecked)->trigger(0.f);
    EXPECT_TRUE(b->checked());
    actionOf(*b, Action::SetChecked)->trigger(1.f);
    EXPECT_FALSE(b->checked());
    b->setNormalizedValue(0.7f);
    EXPECT_TRUE(b->checked());
}

TEST_F(UniformBackendTest, ColourWritesTheFourComponents)
{
    Input in(ISFInputType::COLOR, AnyValue(glm::vec4(1.f, 0.f, 0.f, 1.f)));
    auto b = in.make();
    EXPECT_EQ(b->color(), QColor(Qt::red));
    b->setColor(QColor::fromRgbF(0, 0.5, 1, 1));
    const glm::vec4 c = anyCast<glm::vec4>(b->parameter()->value());
    EXPECT_FLOAT_EQ(c.b, 1.f);
    // QColor stores its components as 16-bit integers, so 0.5 comes back as 32768 / 65535, about
    // 0.500008. That is too far off for EXPECT_FLOAT_EQ, whereas 1 survives exactly.
    EXPECT_NEAR(c.g, 0.5f, 1e-3);
}

TEST_F(UniformBackendTest, BoundValuesFromAnotherThreadRunOnTheGuiThread)
{
    Input in(ISFInputType::FLOAT, AnyValue(0.f));
    auto b = in.make();
    std::atomic<QThread*> ranOn{nullptr};
    // A direct connection runs the lambda in whichever thread emits the signal. A queued one would
    // run on the GUI thread in any case and prove nothing.
    QObject::connect(b.get(), &UniformBackend::valueChanged, b.get(), [&] { ranOn = QThread::currentThread(); },
                     Qt::DirectConnection);
    AssignableAction* value = actionOf(*b, Action::SetValue);
    std::thread controller([value] { value->trigger(0.5f); });
    controller.join();
    // The join shows that trigger has returned, not that the value has arrived. It is applied once
    // this thread handles its events.
    ASSERT_TRUE(test::spinUntil([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), QCoreApplication::instance()->thread());
    EXPECT_FLOAT_EQ(uniformFloat(*b), 0.5f);
    // A value still on its way when the backend goes is dropped.
    std::thread late([value] { value->trigger(0.9f); });
    // Joined before the reset because the action belongs to the backend. No events are processed
    // between the two, so the value is still pending when the backend goes.
    late.join();
    b.reset();
    QCoreApplication::processEvents();
}

TEST_F(UniformBackendTest, ApplyingABlueprintEmitsOnceAppliedAndAlwaysCallsDone)
{
    Input source(ISFInputType::FLOAT, AnyValue(0.2f));
    auto from = source.make();
    from->setSpeed(30.f);
    from->setValue(80.f);
    const SharedShaderUniformBlueprint saved = from->blueprint();

    Input target(ISFInputType::FLOAT, AnyValue(0.f));
    auto b = target.make();
    // The spies are attached after the backend is built, so they count what applying the blueprint
    // emits and nothing earlier.
    QSignalSpy value(b.get(), &UniformBackend::valueChanged);
    QSignalSpy phase(b.get(), &UniformBackend::phaseChanged);
    int done = 0;
    b->applyBlueprint({saved}, [&done] { ++done; });
    ASSERT_TRUE(test::spinUntil([&] { return done == 1; }));
    EXPECT_FLOAT_EQ(b->value(), 80.f);
    EXPECT_FLOAT_EQ(b->speed(), 30.f);
    EXPECT_EQ(value.count(), 1);
    EXPECT_EQ(phase.count(), 1);

    // Gone before its animation is set: nothing emitted, done still called.
    auto animated = std::make_shared<ShaderUniformBlueprint>(*saved);
    animated->animableParameters.animType = 2;
    // The host keeps its answers until releaseHeld, which leaves room to destroy the backend
    // between the request and the reply.
    host->holdAnswers = true;
    Input third(ISFInputType::FLOAT, AnyValue(0.f));
    auto gone = third.make();
    int goneDone = 0;
    gone->applyBlueprint({animated}, [&goneDone] { ++goneDone; });
    gone.reset();
    host->releaseHeld();
    ASSERT_TRUE(test::spinUntil([&] { return goneDone == 1; }));
    // One more round of events after the first call, so that a second call of done would be caught
    // by the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(goneDone, 1);
}

} // namespace test_uniformbackend
