// The effect parameter sets: how a value reaches the looks of a group's
// shapes (spread by phase, clamped, skipped where the effect is absent),
// each set's defaults and uniforms, their XML round trip, and the values a
// file or a controller may not impose.

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/support_effectsrenderside.h"
#include "src/ressource/support_animationhost.h"
#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"
#include "support/testsupport.h"
#include "support/samevalue.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cmath>
#include <set>

namespace OV2::test {
namespace {

// Four shapes that carry one effect, the look of shape n being 100 + n.
struct Shapes
{
    // Shape i of the list gets object id i + 1 and look 101 + i. With the usual four shapes the
    // front of the list has look 101 and the back 104, the numbers the tests below ask for.
    explicit Shapes(Effect effect, int count = 4)
    {
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<FakeGroupObject>(quint32(i + 1)));
            owned.back()->setAppearanceID(toInt(effect), GLAppearanceID(quint32(101 + i)));
            list.push_back(owned.back().get());
        }
    }
    // Holds the shapes' lifetime, while list is what the functions under test take. Removing an
    // entry here destroys the shape, so a test that does so takes it out of list as well.
    std::vector<std::unique_ptr<FakeGroupObject>> owned;
    GroupObjectList list;
};

// NaN stands for "nothing was sent to this look". It fails any EXPECT_NEAR, so a missing send
// cannot pass as a plausible 0.
float sentTo(const RecordingRenderSide& side, const std::string& name, quint32 look)
{
    const SentParameter* p = side.lastSent(name, GLAppearanceID(look));
    return p ? p->asFloat() : NAN;
}

// The spread starts at the back of the list: the last shape gets the value itself and each shape
// before it one more fraction, wrapped into the range. Value 0 with fraction 0.25 gives 0, 0.25,
// 0.5 and 0.75 from back to front.
TEST(EffectSpread, SpreadsAFixedValueOverTheShapesByPhase)
{
    InstalledRecorder side;
    struct Case
    {
        float value;
        float fraction;
        std::array<float, 4> expected; // first shape of the list .. last
    };
    // A fraction outside 0..1 acts through its part within one turn: 1.25 as 0.25 and -0.25 as
    // 0.75. A wrap takes off slightly more than the range, which lets 1.0 itself stand. In the
    // second row 0.5 + 3 * 0.25 = 1.25 becomes 0.2499881. With -0.25 the steps from the back are
    // 0, 0.75, then 1.5 wrapped to 0.4999881, then 1.2499881 wrapped to 0.2499762, so the
    // shortfall adds up.
    const Case cases[] = {
        {0.0f, 0.25f, {0.75f, 0.5f, 0.25f, 0.0f}},
        {0.5f, 0.25f, {0.2499881f, 1.0f, 0.75f, 0.5f}},
        {0.0f, 1.25f, {0.75f, 0.5f, 0.25f, 0.0f}},
        // The widened wrap range: each wrap falls short by 1.19e-5.
        {0.0f, -0.25f, {0.2499762f, 0.4999881f, 0.75f, 0.0f}},
        {0.3f, 0.0f, {0.3f, 0.3f, 0.3f, 0.3f}},
        // Above the absolute maximum: sent as the maximum.
        {7.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " fraction " << c.fraction);
        Shapes shapes(Effect::FillInside);
        // The count of four sends below has to be this case's alone.
        side->clearRecords();
        // After the value come the range 0..1, the place at which the list's last shape stands in
        // the spread, and the fraction of the range between neighbours.
        spreadParameterToGroupObjects(shapes.list, c.value, 0.0f, 1.0f, 0, c.fraction, "fillPercentage",
                                      Effect::FillInside);
        ASSERT_EQ(side->sent.size(), 4u);
        // The tolerance of 2e-6 is finer than the 1.19e-5 lost at a wrap, so a wrap by the plain
        // range would fail here.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(sentTo(*side.side, "fillPercentage", quint32(101 + i)), c.expected[std::size_t(i)], 2e-6f);
    }
}

TEST(EffectSpread, ShapesWithoutTheEffectNeitherReceiveNorTakeAStep)
{
    InstalledRecorder side;
    Shapes shapes(Effect::FillInside);
    // The third shape, look 103, loses the effect. The step it would have taken goes to the next
    // carrier: 104 gets 0, 102 gets 0.25 and 101 gets 0.5.
    shapes.owned[2]->removeAppearanceID(toInt(Effect::FillInside));
    spreadParameterToGroupObjects(shapes.list, 0.0f, 0.0f, 1.0f, 0, 0.25f, "fillPercentage", Effect::FillInside);
    ASSERT_EQ(side->sent.size(), 3u);
    EXPECT_NEAR(sentTo(*side.side, "fillPercentage", 104), 0.0f, 1e-6f);
    EXPECT_NEAR(sentTo(*side.side, "fillPercentage", 102), 0.25f, 1e-6f);
    EXPECT_NEAR(sentTo(*side.side, "fillPercentage", 101), 0.5f, 1e-6f);

    // One shape attached alone gets what the whole list would give it.
    side->clearRecords();
    GroupObjectList single{shapes.list.front()};
    // Place 2 says that two carriers come before this shape in the spread, so it gets 0 + 2 * 0.25
    // = 0.5, the value it had from the whole list.
    spreadParameterToGroupObjects(single, 0.0f, 0.0f, 1.0f, 2, 0.25f, "fillPercentage", Effect::FillInside);
    EXPECT_NEAR(sentTo(*side.side, "fillPercentage", 101), 0.5f, 1e-6f);
}

// A shape attached alone far down a big group (its phase taken in one step)
// gets what the walk over the whole group gives it, wraps included.
TEST(EffectSpread, AShapeAloneFarDownABigGroupGetsWhatTheWalkGivesIt)
{
    InstalledRecorder side;
    constexpr int count = 1000;
    // One fraction that wraps at irregular places, one negative, and zero, where no shape may move
    // away from the value.
    for (const float fraction : {0.37f, -0.25f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "fraction " << fraction);
        Shapes shapes(Effect::FillInside, count);
        side->clearRecords();
        spreadParameterToGroupObjects(shapes.list, 0.2f, 0.0f, 1.0f, 0, fraction, "fillPercentage", Effect::FillInside);
        ASSERT_EQ(side->sent.size(), std::size_t(count));
        for (const quint32 place : {1u, 10u, 500u, quint32(count - 1)}) {
            // The walk starts from the list's back: place k is shape count - k.
            const quint32 look = quint32(101 + count - 1 - int(place));
            // Read before the single send below, which then becomes the last one recorded for this
            // look.
            const float walked = sentTo(*side.side, "fillPercentage", look);
            GroupObjectList single{shapes.owned[std::size_t(count - 1 - int(place))].get()};
            spreadParameterToGroupObjects(single, 0.2f, 0.0f, 1.0f, place, fraction, "fillPercentage",
                                          Effect::FillInside);
            // The tolerance leaves room for the rounding a long walk gathers, but not for ignoring
            // the wraps. At place 999 with fraction 0.37 the value has gone round about 369 times,
            // and 369 * 1.19e-5 is roughly 0.0044. The direct computation must therefore count the
            // wraps and take off the same shortfall.
            EXPECT_NEAR(sentTo(*side.side, "fillPercentage", look), walked, 1e-4f) << "place " << place;
        }
    }
}

TEST(EffectSpread, ABrokenRangeOrPhaseIsRefusedWithoutEndingTheProgram)
{
    InstalledRecorder side;
    Shapes shapes(Effect::FillInside);
    MessageCapture log;
    // A range whose minimum equals its maximum has no width to spread over, so the call sends
    // nothing and reports it.
    spreadParameterToGroupObjects(shapes.list, 0.5f, 1.0f, 1.0f, 0, 0.25f, "fillPercentage", Effect::FillInside);
    EXPECT_TRUE(side->sent.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("min >= max")));
    spreadParameterToGroupObjects(shapes.list, 0.5f, 0.0f, 1.0f, 0, NAN, "fillPercentage", Effect::FillInside);
    // A fraction that is not a number does not stop the value: all four shapes still receive one.
    // The refused call before sent nothing, so the count starts from zero.
    EXPECT_EQ(side->sent.size(), 4u);
    EXPECT_TRUE(log.contains(QStringLiteral("Phase fraction is not a number")));
}

TEST(EffectSpread, ColoursGoUnchangedToEveryShapeAndEmptyListsOnlyStore)
{
    InstalledRecorder side;
    Shapes shapes(Effect::Border);
    BorderEffectParameters border;
    // A phase factor is given to the colour on purpose: it must leave the colour alone, although a
    // number would be spread by it.
    border.color.setInterSetPhaseFactor(0.3f, {}, 0);
    border.setField<&BorderEffectParameters::color>(glm::vec4(0.2f, 0.4f, 0.6f, 1.0f), {}, 0);
    // With an empty list there is no look to send to. The call still goes through and stores the
    // colour in the set.
    EXPECT_TRUE(side->sent.empty());
    border.setField<&BorderEffectParameters::color>(glm::vec4(0.2f, 0.4f, 0.6f, 1.0f), shapes.list, 0);
    ASSERT_EQ(side->sentNamed("borderColor").size(), 4u);
    for (const SentParameter& p : side->sent)
        EXPECT_EQ(p.asColor(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
}

// What a new set sends when it is applied to a shape carrying its effect:
// one row per uniform, a table per set.
struct Default
{
    const char* uniform;
    AnyValue value;
};
struct SetDefaults
{
    Effect effect;
    std::vector<Default> sent;
};

// A row is the least its set must send. A uniform that the row leaves out is not reported as
// missing or unexpected; it is checked just for going to the right look.
TEST(EffectSets, EverySetSendsItsDefaultsToItsOwnUniforms)
{
    // The tempo is shared by the whole process, so it is fixed before values that depend on it are
    // compared. 120 beats a minute are 2 a second.
    Tempo::instance().setBpm(120);
    const glm::vec4 white(1.0f);
    const glm::vec4 blue(0.0f, 0.6f, 1.0f, 1.0f);
    const std::vector<SetDefaults> table = {
        {Effect::Border,
         {{"borderColor", white}, {"borderThickness", 0.005f}, {"borderMode", 0}, {"borderSwitchFrequency", 2.0f},
          {"repeatDepth", 1.0f}, {"innerOffset", 0.5f}, {"repeatScaleFactor", 1.0f}, {"repeatInstancesNumber", 1},
          {"usesCustomCenter", true}, {"phaseOffset", 0.0f}}},
        {Effect::Line,
         {{"linesColor", white}, {"linesThickness", 0.01f}, {"linesFade", 0.5f}, {"linesRevolutionFrequency", 0.5f},
          {"linesClockwisePath", true}, {"linesDashesNumber", 1}, {"linesLength", 0.5f}, {"linesMode", 0},
          {"linesRepeatDephase", 0.5f}, {"repeatScaleFactor", 0.5f}}},
        {Effect::PlainColorNormal, {{"plainColor", blue}}},
        {Effect::PlainColorGradient,
         {{"gradientColor1", blue}, {"gradientColor2", glm::vec4(1.0f, 0.0f, 0.6f, 1.0f)}, {"blendMode", 0},
          {"gradientMode", 0}, {"colorsProportion", 0.5f}, {"gradientAngle", 0.0f}}},
        {Effect::FillInside,
         {{"insideColor", white}, {"fillPercentage", 0.5f}, {"insideSmooth", 0.5f}, {"usesCustomCenter", true}}},
        {Effect::FillOutside, {{"outsideColor", white}, {"fillPercentage", 0.5f}, {"outsideSmooth", 0.5f}}},
        {Effect::FillCorner, {{"cornersColor", white}, {"fillPercentage", 0.5f}, {"cornersSmooth", 0.5f}}},
        {Effect::FillSwipeSolo, {{"swipeColor", white}, {"swipeAngle", 0.0f}, {"swipeSmooth", 0.5f}}},
        {Effect::FillSwipeGlobal, {{"swipeColor", white}, {"swipeGlobal", true}}},
        {Effect::FillStairs, {{"stairsColor", white}, {"stairsAngle", 0.0f}, {"stairsStepsNumber", 10.0f}}},
        {Effect::FillHypno,
         {{"bandsNb", 6.0f}, {"curve", 0.0f}, {"color", white}, {"frequency", 0.5f}, {"phaseOffset", 0.0f}}},
        {Effect::FillStripes,
         {{"width", 0.1f}, {"spacing", 0.1f}, {"inColor", white}, {"angle", 0.0f}, {"speed", 0.5f}}},
        {Effect::FillDoubleStripes,
         {{"width1", 0.1f}, {"width2", 0.2f}, {"spacing1", 0.1f}, {"spacing2", 0.2f}, {"speed1", 0.5f},
          {"angle2", 0.0f}}},
        {Effect::FillMosaic, {{"mosaicColor", white}, {"mosaicSparkleFrequency", 0.5f}, {"usesCustomCenter", true}}},
        {Effect::StructRadialGlow,
         {{"color", white}, {"thickness", 0.01f}, {"speed", 0.5f}, {"strokes", 1}, {"waves", 1},
          {"innerPhase", 0.5f}}},
        {Effect::StructWireFrame, {{"strokes", 1}, {"waves", 1}, {"path", 0}}},
        {Effect::StructRoundTrip, {{"depth", 1.0f}, {"path", 0}, {"usesCustomCenter", true}}},
        {Effect::StructStrokes, {{"strokes", 1}, {"path", 0}}},
        {Effect::StructOrigami, {{"frequency", 0.5f}, {"instances", 1}, {"innerOffset", 0.5f}}},
        {Effect::StructElastic, {{"instances", 1}, {"stringToggled", false}, {"type", 0}}},
    };
    for (const SetDefaults& row : table) {
        SCOPED_TRACE(toInt(row.effect));
        // A fresh recorder for each row, so that lastSent cannot find a uniform of the same name
        // sent by an earlier set; usesCustomCenter, for one, appears in several rows.
        InstalledRecorder side;
        Shapes shapes(row.effect, 1);
        std::unique_ptr<EffectParameters> set = EffectParameters::create(toInt(row.effect));
        ASSERT_TRUE(set);
        // create is keyed by the effect's number, and this catches a number wired to another set's
        // class.
        EXPECT_EQ(set->effect, row.effect);
        set->apply(shapes.list, 0);
        for (const Default& d : row.sent) {
            SCOPED_TRACE(d.uniform);
            const SentParameter* p = side->lastSent(d.uniform);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->appearance, GLAppearanceID(101));
            EXPECT_TRUE(sameValue(p->value, d.value));
        }
        // Every send went to the set's own look.
        for (const SentParameter& p : side->sent)
            EXPECT_EQ(p.appearance, GLAppearanceID(101)) << p.name;
    }
}

// Compares the text of two writes rather than the fields, so it holds for each set without knowing
// its members. An element that is written but not read back would still pass while its value is
// the default, which is why the next test works with changed values.
TEST(EffectSets, EverySetWritesWhatItReads)
{
    for (Effect e : parameterEffects) {
        SCOPED_TRACE(toInt(e));
        std::unique_ptr<EffectParameters> set = EffectParameters::create(toInt(e));
        const QByteArray first = writeSet(*set);
        std::unique_ptr<EffectParameters> read = readSet(toInt(e), first);
        ASSERT_TRUE(read);
        EXPECT_EQ(writeSet(*read), first);
    }
}

TEST(EffectSets, ChangedValuesSurviveTheRoundTrip)
{
    InstalledRecorder side;
    StructElasticEffectParameters elastic;
    elastic.setStringToggled(true, {});
    elastic.setType(2, {});
    // The empty list makes this store the value without sending it anywhere.
    elastic.thickness.applyValue(0.07f, {}, 0);
    elastic.thickness.setFrequency(3.5f);
    elastic.thickness.storeAnimationMode(2);
    auto read = readSet(toInt(Effect::StructElastic), writeSet(elastic));
    auto& e = static_cast<StructElasticEffectParameters&>(*read);
    EXPECT_TRUE(e.stringToggled);
    EXPECT_EQ(e.type, 2);
    EXPECT_FLOAT_EQ(e.thickness.floatValue(), 0.07f);
    EXPECT_FLOAT_EQ(e.thickness.frequency(), 3.5f);
    EXPECT_EQ(e.thickness.animationMode(), 2);

    PlainColorRandomEffectParameters random;
    // Each entry pairs a colour with its weight. Two entries with different weights show that the
    // order and the pairing survive.
    random.setColorsPool({{glm::vec4(0.5f), 3}, {glm::vec4(0.25f), 9}});
    random.setTempoMode(false);
    auto readRandom = readSet(toInt(Effect::PlainColorRandom), writeSet(random));
    auto& r = static_cast<PlainColorRandomEffectParameters&>(*readRandom);
    ASSERT_EQ(r.pool().size(), 2u);
    EXPECT_EQ(r.pool()[1].weight, 9);
    EXPECT_FALSE(r.tempoMode);

    // A border in tempo mode keeps the user's speed in the file.
    Tempo::instance().setBpm(120);
    BorderEffectParameters border;
    border.setSpeed(0.75f, {}, 0);
    // Choosing a multiplier puts the border on the tempo: 120 beats a minute times 1 is 2 switches
    // a second, which replaces the 0.75 as the running speed. The 0.75 stays in storedSpeed.
    border.setTempoMultiplier(1.0f, {}, 0);
    EXPECT_FLOAT_EQ(border.speed.floatValue(), 2.0f);
    auto readBorder = readSet(toInt(Effect::Border), writeSet(border));
    // What the file carries is the user's 0.75, not the 2.0 derived from the tempo, so leaving
    // tempo mode after a reload can still bring it back.
    EXPECT_FLOAT_EQ(static_cast<BorderEffectParameters&>(*readBorder).storedSpeed, 0.75f);
    // Writing the set must not disturb the running one, which keeps its tempo speed.
    EXPECT_FLOAT_EQ(border.speed.floatValue(), 2.0f);
}

TEST(EffectSets, OptionalElementsKeepTheirDefaultsAndRequiredOnesFailTheRead)
{
    // Without "usesCustomCenter" a fill reads true, without "stringToggled"
    // an elastic reads true; "0" reads false.
    QByteArray fill = writeSet(FillInsideEffectParameters());
    // The text searched for must match what writeSet produces to the letter, as replace leaves the
    // bytes unchanged when it finds nothing.
    fill.replace("<usesCustomCenter>yes</usesCustomCenter>", "");
    EXPECT_TRUE(static_cast<FillInsideEffectParameters&>(*readSet(6, fill)).usesCustomCenter);
    QByteArray fillFalse = writeSet(FillInsideEffectParameters());
    fillFalse.replace("<usesCustomCenter>yes</usesCustomCenter>", "<usesCustomCenter>0</usesCustomCenter>");
    EXPECT_FALSE(static_cast<FillInsideEffectParameters&>(*readSet(6, fillFalse)).usesCustomCenter);

    QByteArray elastic = writeSet(StructElasticEffectParameters());
    elastic.replace("<stringToggled>no</stringToggled>", "");
    // The default for an absent element differs from that of a new set: a new elastic writes "no",
    // yet a file without the element reads true.
    EXPECT_TRUE(static_cast<StructElasticEffectParameters&>(*readSet(21, elastic)).stringToggled);

    // An older gradient: a plain "angle", none of the optional numbers, a
    // direction that is no number.
    const QByteArray gradient = "<set><gradientMode>1</gradientMode><color1>0.1;0.2;0.3;1</color1>"
                                "<color2>1;0;0;1</color2><angle>0.125</angle>"
                                "<rotateDirection>x</rotateDirection></set>";
    // The bare numbers given to readSet here are effect numbers: 4 is the linear or radial
    // gradient, 22 the snake.
    const std::unique_ptr<EffectParameters> gradientSet = readSet(4, gradient);
    ASSERT_TRUE(gradientSet);
    const auto& g = static_cast<PlainColorGradientEffectParameters&>(*gradientSet);
    EXPECT_EQ(g.gradientMode, 1);
    EXPECT_EQ(g.motionMode, 0);
    EXPECT_EQ(g.color1, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_FLOAT_EQ(g.colorsProportion, 0.5f);
    EXPECT_FLOAT_EQ(g.maxAngle, 0.25f);
    // The plain "angle" number lands in the animable angle as its fixed value.
    EXPECT_FLOAT_EQ(g.angle.floatValue(), 0.125f);
    // Text that is no number does not fail the read; the direction falls back to LEFT.
    EXPECT_EQ(g.rotateDirection, int(LEFT));
    // The colours are there, but neither the gradient mode nor an angle in either form, and that
    // fails the whole read.
    EXPECT_THROW(readSet(4, "<set><color1>0;0;0;1</color1><color2>1;1;1;1</color2></set>"), std::runtime_error);

    // An older snake: no tempo flag (tempo then), its path as points, times
    // with a fraction kept in whole milliseconds.
    const QByteArray snake = "<set><sustain>120.7</sustain><release>80</release><frequency>2</frequency>"
                             "<tempoMultiplier>1</tempoMultiplier><pathPoints>0.1;0.2;0.3;0.4</pathPoints>"
                             "<applyOnColor>no</applyOnColor><applyOnSpecial>yes</applyOnSpecial>"
                             "<direction>1</direction></set>";
    const std::unique_ptr<EffectParameters> snakeSet = readSet(22, snake);
    ASSERT_TRUE(snakeSet);
    const auto& s = static_cast<SnakeEffectParameters&>(*snakeSet);
    // The fraction is cut off, not rounded: 120.7 gives 120.
    EXPECT_EQ(s.sustain, 120);
    EXPECT_EQ(s.releaseMs, 80);
    EXPECT_TRUE(s.tempoMode);
    EXPECT_FLOAT_EQ(s.frequency, 2.0f);
    // The numbers are taken in pairs, x then y, so four of them make two points.
    ASSERT_EQ(s.pathPoints.size(), 2u);
    EXPECT_EQ(s.pathPoints[1], QPointF(0.3, 0.4));
    EXPECT_TRUE(s.snakeObjects.empty());
    EXPECT_FALSE(s.applyOnColor);
    EXPECT_EQ(s.direction, 1);
    // The path has no default: without its points the read fails, whereas the missing tempo flag
    // above did not matter.
    EXPECT_THROW(readSet(22, QByteArray(snake).replace("<pathPoints>0.1;0.2;0.3;0.4</pathPoints>", "")),
                 std::runtime_error);

    QByteArray stripes = writeSet(FillStripesEffectParameters());
    const int at = stripes.indexOf("<phaseOffset>");
    // Removes the element with its content, whatever the value; 14 is the length of the closing
    // tag.
    stripes.remove(at, stripes.indexOf("</phaseOffset>") + 14 - at);
    EXPECT_THROW(readSet(13, stripes), std::runtime_error);

    // Swipe elements out of order: fade is looked for after fillPercentage.
    QByteArray swipe = writeSet(FillSwipeSoloEffectParameters());
    const int fade = swipe.indexOf("<fade>");
    const QByteArray fadeElement = swipe.mid(fade, swipe.indexOf("</fade>") + 7 - fade);
    swipe.remove(fade, fadeElement.size());
    // The insertion point is looked up after the removal, which has shifted the bytes. The reader
    // moves forward through the elements, so a fade that comes before fillPercentage is already
    // behind it when it is wanted.
    swipe.insert(swipe.indexOf("<fillPercentage>"), fadeElement);
    EXPECT_THROW(readSet(9, swipe), std::runtime_error);
}

TEST(EffectSets, BadValuesFromAFileOrAControllerAreRefusedOrClamped)
{
    InstalledRecorder side;
    MessageCapture log;
    // A line direction neither left nor right.
    QByteArray line = writeSet(LineEffectParameters());
    line.replace("<rotationDirection>1</rotationDirection>", "<rotationDirection>7</rotationDirection>");
    auto read = readSet(1, line);
    // The 7 is dropped and the line keeps the direction a new set has, RIGHT.
    EXPECT_EQ(static_cast<LineEffectParameters&>(*read).direction, int(RIGHT));
    Shapes shapes(Effect::Line, 1);
    LineEffectParameters live;
    live.setDirection(LEFT, shapes.list);
    // LEFT was set first so that a refusal can be told from a fall back to the default: after the
    // 5 both the stored direction and the last value sent are still LEFT's.
    live.setDirection(5, shapes.list);
    EXPECT_EQ(live.direction, int(LEFT));
    EXPECT_FALSE(side->lastSent("linesClockwisePath")->asBool());
    EXPECT_TRUE(log.contains(QStringLiteral("Rotation direction must be either LEFT or RIGHT")));

    // An absolute range with min >= max keeps the built-in one.
    QByteArray corner = writeSet(FillCornerEffectParameters());
    const int fill = corner.indexOf("<fillPercentage>");
    // The search starts at fillPercentage so that the minimum changed belongs to this parameter
    // and not to one written before it.
    const int min = corner.indexOf("<absoluteMin>0</absoluteMin>", fill);
    // 28 is the length of the element found. The new minimum of 3 lies above the maximum of 1,
    // which makes the range impossible.
    corner.replace(min, 28, "<absoluteMin>3</absoluteMin>");
    auto readCorner = readSet(8, corner);
    const auto& c = static_cast<FillCornerEffectParameters&>(*readCorner);
    // The range is refused as a whole, so the 3 is not paired with anything: both bounds are the
    // built-in ones.
    EXPECT_FLOAT_EQ(anyCast<float>(c.fillPercentage.absoluteMin()), 0.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(c.fillPercentage.absoluteMax()), 1.0f);

    // Counts from a controller stay within 1..50 and travel as integers.
    Shapes glow(Effect::StructRadialGlow, 1);
    StructRadialGlowEffectParameters radial;
    // Fractions are cut, so 3.9 gives 3, and values outside the bounds go to the nearer one. NaN
    // needs a rule of its own, because converting it to an integer is undefined in C++; it counts
    // as 1.
    const std::pair<float, int> counts[] = {{3.9f, 3}, {1e5f, 50}, {-4.0f, 1}, {0.0f, 1}, {NAN, 1}};
    for (const auto& [given, expected] : counts) {
        radial.setStrokes(given, glow.list);
        EXPECT_EQ(side->lastSent("strokes")->asInt(), expected) << given;
        radial.setWaves(given, glow.list);
        EXPECT_EQ(side->lastSent("waves")->asInt(), expected) << given;
    }
    StructOrigamiEffectParameters origami;
    Shapes folds(Effect::StructOrigami, 1);
    origami.setInstances(77.0f, folds.list);
    // The same upper bound holds for the origami's instances: 77 becomes 50.
    EXPECT_EQ(side->lastSent("instances")->asInt(), 50);

    // Counts from a file go through the same bounds, reported.
    QByteArray glowFile = writeSet(StructRadialGlowEffectParameters());
    // The replaced values lie one on each side of the bounds, 0 below and 80 above, so both ends
    // are tried in one read.
    glowFile.replace("<strokes>1</strokes>", "<strokes>0</strokes>");
    glowFile.replace("<waves>1</waves>", "<waves>80</waves>");
    auto readGlow = readSet(16, glowFile);
    EXPECT_EQ(static_cast<StructRadialGlowEffectParameters&>(*readGlow).strokes, 1u);
    EXPECT_EQ(static_cast<StructRadialGlowEffectParameters&>(*readGlow).waves, 50u);
    EXPECT_TRUE(log.contains(QStringLiteral("strokes 0 kept in 1..50")));
    EXPECT_TRUE(log.contains(QStringLiteral("waves 80 kept in 1..50")));
    QByteArray elasticFile = writeSet(StructElasticEffectParameters());
    elasticFile.replace("<instances>1</instances>", "<instances>12</instances>");
    EXPECT_EQ(static_cast<StructElasticEffectParameters&>(*readSet(21, elasticFile)).instances, 12u);
}

TEST(EffectSets, AnAudioBandWithoutAudioCaptureBindsNothing)
{
    auto host = std::make_shared<ManagerHost>();
    // The animation host is shared by the whole process. It is put back at the end of the test so
    // that later tests do not run on this one.
    setAnimationHost(host);
    // Null identifiers for the three bands stand for a machine on which no audio is captured.
    for (int band = 0; band < 3; ++band)
        setAudioBandRessource(band, RessourceID());
    InstalledRecorder side;
    MessageCapture log;
    Shapes shapes(Effect::FillMosaic, 2);
    FillMosaicEffectParameters mosaic;
    // The three animation types that follow an audio band.
    for (int type : {8, 9, 10}) {
        mosaic.frequency.setAnimationMode(type, shapes.list, 0);
        // A change of source may finish on a later turn of the event loop, so each switch is
        // waited for before the next is asked for.
        EXPECT_TRUE(spinUntil([&] { return !mosaic.frequency.isChangingSource(); }));
    }
    EXPECT_TRUE(side->bound.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("No audio input")));
    // Back to a fixed value: it is sent again.
    mosaic.frequency.setAnimationMode(0, shapes.list, 0);
    // Two shapes, two sends. Nothing was cleared since the start of the test, so this also shows
    // that the three failed switches sent no fixed value.
    EXPECT_EQ(side->sentNamed("mosaicSparkleFrequency").size(), 2u);
    resetAnimationHost(host.get());
}

TEST(EffectSets, AnAnimatedParameterBindsItsLooksAndItsLFOGoesWithTheSet)
{
    auto host = std::make_shared<ManagerHost>();
    setAnimationHost(host);
    InstalledRecorder side;
    Shapes shapes(Effect::FillInside, 3);
    // Sources are counted against this number, both while the set lives and after it is gone.
    const std::size_t before = host->manager.size();
    {
        FillInsideEffectParameters fill;
        fill.fillPercentage.setAnimationMode(1, shapes.list, 0);
        // The binding waits until the source exists, so it is polled for rather than expected
        // right after the call.
        ASSERT_TRUE(spinUntil([&] { return side->bound.size() == 3u; }));
        for (const BoundParameter& b : side->bound) {
            EXPECT_EQ(b.name, "fillPercentage");
            // The three shapes follow one and the same source, not one each.
            EXPECT_EQ(b.ressource, fill.fillPercentage.outputRessourceId());
        }
        // While animated a new fixed value is only stored.
        side->clearRecords();
        fill.fillPercentage.applyValue(0.9f, shapes.list, 0);
        // The looks are bound to the source, so the new value waits in the set until the parameter
        // is fixed again.
        EXPECT_TRUE(side->sent.empty());
        EXPECT_GT(host->manager.size(), before);
    }
    // The set went out of scope and took its LFO with it, without a release being called.
    EXPECT_EQ(host->manager.size(), before);
    resetAnimationHost(host.get());
}

TEST(EffectSets, RotationWritesTheLooksOfEveryOtherEffect)
{
    InstalledRecorder side;
    FakeGroupObject shape(1);
    shape.setAppearanceID(toInt(Effect::Border), GLAppearanceID(11));
    shape.setAppearanceID(toInt(Effect::FillHypno), GLAppearanceID(12));
    // Rotation has no look of its own: its identifier is null and merely marks that the shape
    // carries the effect. What turns are the looks of the other effects, here 11 and 12.
    shape.setAppearanceID(toInt(Effect::Rotation), GLAppearanceID());
    // A shape whose effects all have null looks leaves the rotation nothing to write to.
    FakeGroupObject snakeOnly(2);
    snakeOnly.setAppearanceID(toInt(Effect::Snake), GLAppearanceID());
    snakeOnly.setAppearanceID(toInt(Effect::Rotation), GLAppearanceID());
    RotationEffectParameters rotation;
    rotation.apply({&shape, &snakeOnly}, 0);
    for (quint32 look : {11u, 12u}) {
        EXPECT_TRUE(side->lastSent("rotationXActive", GLAppearanceID(look))->asBool());
        EXPECT_FALSE(side->lastSent("rotationYActive", GLAppearanceID(look))->asBool());
        EXPECT_FLOAT_EQ(side->lastSent("rotationFrequency", GLAppearanceID(look))->asFloat(), 0.5f);
        EXPECT_TRUE(side->lastSent("usesCustomRotationCenter", GLAppearanceID(look))->asBool());
    }
    for (const SentParameter& p : side->sent)
        EXPECT_EQ(p.object, SceneObjectID(1));
    // The sign given is dropped: a frequency is a magnitude, and the direction decides which way
    // it is sent. So -2 is sent as 2, and turning RIGHT sends -2.
    rotation.setFrequency(-2.0f, {&shape});
    EXPECT_FLOAT_EQ(side->lastSent("rotationFrequency")->asFloat(), 2.0f);
    rotation.setDirection(RIGHT, {&shape});
    EXPECT_FLOAT_EQ(side->lastSent("rotationFrequency")->asFloat(), -2.0f);
    // Releasing a shape has to stop it: the looks stay with the other effects and would go on
    // turning with the values last sent.
    rotation.release({&shape});
    EXPECT_FLOAT_EQ(side->lastSent("rotationFrequency")->asFloat(), 0.0f);
    EXPECT_FALSE(side->lastSent("rotationXActive")->asBool());
}

TEST(EffectSets, GradientMotionDrivesTheAngleAnimation)
{
    InstalledRecorder side;
    PlainColorGradientEffectParameters gradient;
    gradient.setMotionMode(1, {}, 0);
    // The rotating motion has one animation type per direction: 5 for LEFT, the direction a new
    // set has, and 6 for RIGHT.
    EXPECT_EQ(gradient.angle.animationMode(), 5);
    gradient.setRotateDirection(RIGHT, {}, 0);
    EXPECT_EQ(gradient.angle.animationMode(), 6);
    // A radial gradient has no use for an angle, so the animation stops. The motion and direction
    // stay stored, which is how going back to the linear gradient below finds type 6 again.
    gradient.setGradientMode(1, {}, 0);
    EXPECT_EQ(gradient.angle.animationMode(), 0);
    gradient.setGradientMode(0, {}, 0);
    EXPECT_EQ(gradient.angle.animationMode(), 6);
    // Bounds given in the wrong order are swapped.
    gradient.setAngleRange(0.3f, 0.1f);
    EXPECT_FLOAT_EQ(gradient.minAngle, 0.1f);
    EXPECT_FLOAT_EQ(gradient.maxAngle, 0.3f);
}

namespace {

// A gradient set on two shapes while the render side holds its answers to
// the set's animation switches; at the end the set lets its shapes go and
// the host is put back.
struct HeldGradient
{
    // Members are built in this order and destroyed in reverse. The host comes first so that it is
    // installed before the gradient exists, and the gradient comes last so that the shapes and the
    // recorder outlive it.
    std::shared_ptr<ManagerHost> host = installHeldHost();
    InstalledRecorder side;
    Shapes shapes {Effect::PlainColorGradient, 2};
    PlainColorGradientEffectParameters gradient;

    // This body runs before the members are destroyed. The gradient lets its shapes go while its
    // host is still installed; resetting the host first would take it away from under that
    // release.
    ~HeldGradient()
    {
        gradient.release(shapes.list);
        resetAnimationHost(host.get());
    }
    static std::shared_ptr<ManagerHost> installHeldHost()
    {
        auto held = std::make_shared<ManagerHost>();
        // Set before the host is installed, so no request can be answered at once.
        held->holdAnswers = true;
        setAnimationHost(held);
        return held;
    }
};

} // namespace

TEST(EffectSets, ARadialGradientAppliedKeepsItsAngleStillWhileTheRenderSideAnswers)
{
    // The render side holds its answers: what the set is until then is
    // what a project saved meanwhile writes.
    HeldGradient held;
    auto& host = held.host;
    auto& shapes = held.shapes;
    auto& gradient = held.gradient;
    // As a project reads it: a radial gradient with the rotating motion,
    // whose angle does not move.
    gradient.gradientMode = 1;
    gradient.motionMode = 1;
    // The two modes were written straight into the fields, as a read does, so this is the first
    // call that can act on them together.
    gradient.apply(shapes.list, 0);
    // Checked before any answer is released: the mode must already be right at this moment, not
    // after an exchange with the render side.
    EXPECT_EQ(gradient.angle.animationMode(), 0);
    // No LFO was even requested. The set does not start the rotation to still it afterwards.
    EXPECT_EQ(host->added, 0);
    host->releaseHeld();
    EXPECT_TRUE(spinUntil([&] { return !gradient.angle.isChangingSource(); }));
    EXPECT_EQ(gradient.angle.animationMode(), 0);
    // The linear one rotates with the same motion.
    gradient.setGradientMode(0, shapes.list, 0);
    // The request goes out at once and is counted even though its answer is still held.
    EXPECT_EQ(host->added, 1);
    host->releaseHeld();
    EXPECT_TRUE(spinUntil([&] { return !gradient.angle.isChangingSource(); }));
    EXPECT_EQ(gradient.angle.animationMode(), 5);
}

// The angle switched twice while the render side holds its answers: the
// turning motion (an LFO on its way), then the radial gradient that stills
// it. A project saved meanwhile writes the still angle asked for last; the
// shapes still get the turning angle bound, then the still one.
TEST(EffectSets, AGradientSavedWhileItsAngleSwitchesWritesTheLastSwitchAskedFor)
{
    HeldGradient held;
    auto& host = held.host;
    auto& side = held.side;
    auto& shapes = held.shapes;
    auto& gradient = held.gradient;
    gradient.apply(shapes.list, 0);
    // Saves the set as a project would and picks out the animation type written for the angle. The
    // lazy match across lines stops at the first animType after the opening animableAngle. A
    // missing element gives -1, which cannot be mistaken for the fixed type 0.
    const auto savedAngleType = [&gradient] {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.writeStartElement(QStringLiteral("set"));
        gradient.writeXml(xml);
        xml.writeEndElement();
        const QRegularExpression type(QStringLiteral("<animableAngle>.*?<animType>(-?\\d+)</animType>"),
                                      QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch found = type.match(QString::fromUtf8(bytes));
        return found.hasMatch() ? found.captured(1).toInt() : -1;
    };
    ASSERT_EQ(savedAngleType(), 0);
    gradient.setMotionMode(1, shapes.list, 0);
    ASSERT_EQ(host->added, 1);
    gradient.setGradientMode(1, shapes.list, 0);
    // Makes sure that the first switch is still under way. Had it finished, the checks below would
    // pass without testing an overlap.
    ASSERT_TRUE(gradient.angle.isChangingSource());
    EXPECT_EQ(savedAngleType(), 0);
    // animationMode tells the type asked for last, already 0 here, while activeAnimationMode
    // further down tells the one that has taken effect.
    EXPECT_EQ(gradient.angle.animationMode(), 0);

    // Forgets the angles sent by apply, so that the last loop finds values sent after the answers
    // came.
    side->sent.clear();
    host->releaseHeld();
    // Both conditions are needed: the second switch is queued behind the first, and its calls may
    // still be pending.
    EXPECT_TRUE(spinUntil([&] { return !gradient.angle.isChangingSource() && gradient.angle.pendingSourceCalls() == 0; }));
    EXPECT_EQ(gradient.angle.activeAnimationMode(), 0);
    EXPECT_EQ(savedAngleType(), 0);
    // Stilling the angle takes no LFO, so the count stays at the one the motion asked for.
    EXPECT_EQ(host->added, 1);
    EXPECT_EQ(host->manager.size(), 0u) << "the turning angle's LFO went";
    ASSERT_EQ(side->bound.size(), 2u) << "both shapes followed the turning angle first";
    for (const BoundParameter& b : side->bound)
        EXPECT_EQ(b.name, "gradientAngle");
    // A fixed angle reached each shape once the animation was gone; sentTo gives NaN where none
    // did.
    for (quint32 look : {101u, 102u})
        EXPECT_FALSE(std::isnan(sentTo(*side.side, "gradientAngle", look))) << look;
}

TEST(EffectSets, RandomColourPoolEditsWaitForTheSourcesAndReachThem)
{
    InstalledRecorder side;
    // The recorder holds its work until flush, so the set can be edited while its sources are not
    // there yet.
    side->deferred = true;
    Shapes shapes(Effect::PlainColorRandom, 2);
    PlainColorRandomEffectParameters random;
    random.apply(shapes.list, 0);
    // Positions outside the pool are ignored, past the end and negative alike, and the one colour
    // of a new pool stays.
    random.removeColor(10);
    random.removeColor(-1);
    EXPECT_EQ(random.pool().size(), 1u);
    EXPECT_FALSE(random.isReady());
    side->flush();
    side->flush();
    EXPECT_TRUE(random.isReady());
    // One binding per shape, made once the sources exist.
    ASSERT_EQ(side->bound.size(), 2u);
    EXPECT_EQ(side->bound[0].name, "plainColor");
    // Two sources and their oscillators.
    EXPECT_EQ(side->ressourceCount(), 4);
    // The list of shapes is empty, yet the sources go: they belong to the set and not to the
    // shapes named in the call.
    random.release({});
    EXPECT_EQ(side->ressourceCount(), 0);
    // The first removal empties the pool; the others find nothing to remove and must do no harm.
    PlainColorRandomEffectParameters empty;
    empty.removeColor(0);
    empty.removeColor(0);
    empty.removeColor(0);
    empty.removeColor(0);
    EXPECT_TRUE(empty.pool().empty());
}

TEST(EffectSets, SnakeRunsOneEnvelopeAlongItsPath)
{
    InstalledRecorder side;
    side->deferred = true;
    Shapes shapes(Effect::PlainColorNormal, 4);
    {
        SnakeEffectParameters snake;
        snake.setPathObjects(shapes.list);
        snake.setDirection(LEFT);
        // The list given here is empty because the snake runs over its path objects, set above,
        // and not over the shapes it is applied to.
        snake.apply({}, 0);
        // The envelope does not exist until the flush, so there is nothing to give a phase to.
        EXPECT_TRUE(side->phaseFactors.empty());
        side->flush();
        ASSERT_FALSE(snake.envelope().isNull());
        ASSERT_FALSE(side->phaseFactors.empty());
        // The envelope is spread once over the path: four objects make steps of 1/4. LEFT gives a
        // positive step and RIGHT the same one negated.
        EXPECT_FLOAT_EQ(side->phaseFactors.back().second, 0.25f);
        // A set drops repeats, so this checks which looks were bound and not how often.
        std::set<quint32> boundLooks;
        for (const BoundParameter& b : side->bound) {
            EXPECT_EQ(b.name, "mainOpacity");
            EXPECT_EQ(b.ressource, snake.envelope());
            boundLooks.insert(b.appearance.value());
        }
        EXPECT_EQ(boundLooks, (std::set<quint32>{101, 102, 103, 104}));
        snake.setDirection(RIGHT);
        EXPECT_FLOAT_EQ(side->phaseFactors.back().second, -0.25f);
        snake.setApplyOnColor(false);
        EXPECT_EQ(side->unbound.size(), 4u);
        // Unbinding alone would leave the looks at whatever opacity the envelope gave last, so
        // full opacity is sent after it.
        EXPECT_FLOAT_EQ(side->lastSent("mainOpacity")->asFloat(), 1.0f);
        EXPECT_FALSE(snake.appliesTo(10));
        // The envelope outlives the unbinding, ready for other looks to be bound to it.
        EXPECT_EQ(side->ressourceCount(), 1);
        // A path object deleted without notice leaves the path.
        shapes.list.pop_back();
        // Destroys the last shape while the snake still has it in its path; the snake is not told.
        shapes.owned.pop_back();
        EXPECT_EQ(snake.pathObjects().size(), 3u);
        snake.setDirection(LEFT);
        // With three objects left the step is worked out anew as 1/3, not kept at 1/4.
        EXPECT_FLOAT_EQ(side->phaseFactors.back().second, 1.0f / 3.0f);
    }
    // The envelope goes with its set.
    EXPECT_EQ(side->ressourceCount(), 0);
}

} // namespace
} // namespace OV2::test
