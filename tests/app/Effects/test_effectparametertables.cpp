// One table over the 23 effect parameter sets: each set's stored defaults
// and ranges as its XML shows them, a round trip of every field changed,
// and the spread of each animable value and of the phase offset over a
// group's shapes (for the random colours and the snake: their sources).

#include "app/Effects/effectparameters.h"
#include "app/Effects/support_lookdescriptor.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/support_effectfieldchanges.h"
#include "app/support_effectsrenderside.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/glappearance.h"
#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"

#include <gtest/gtest.h>

#include <QXmlStreamWriter>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace OV2::test {
namespace {


// One animable parameter: its element, uniform, value, animation range,
// absolute range and whether a fixed value is spread over the shapes.
struct Animable
{
    // The rows fill this struct by position, so a new member in the middle would shift each brace
    // list and each helper below.
    const char* element;
    const char* uniform;
    // The number of values also tells the kind: the spread test takes four values for a colour and
    // compares the first value alone for the rest.
    Values value;
    // The animation range need not contain the fixed value: the struct thickness starts at 0.01
    // while its range begins at 0.02.
    Values min;
    Values max;
    // The spread test wraps in this range, and the descriptor test requires it to fit inside the
    // look's own range.
    Values absMin;
    Values absMax;
    // True for colours too, though they are never spread: the size check comes first there. False
    // marks the speeds, which the phase offset step relies on to find them.
    bool spreads;
};

// One plain member: its element and default text ("yes"/"no" for flags, a
// number or ";"-joined numbers otherwise).
struct Plain
{
    const char* element;
    // The text picks the comparison: "yes" and "no" must match exactly, anything else is parsed
    // into numbers and compared within a tolerance.
    const char* text;
};

// One row per effect, filled by position. The two bounds come last so that a row may leave them
// out.
struct SetTable
{
    Effect effect;
    std::vector<Animable> animables;
    std::vector<Plain> plains;
    // The uniform the "phaseOffset" element spreads over the shapes, if any,
    // from 0 in [phaseLow, phaseHigh].
    const char* phaseUniform;
    // Used by each row that gives no bounds of its own. Only the rotation does, with 0 to 1.
    float phaseLow = -0.5f;
    float phaseHigh = 0.5f;
};

const Values W{1, 1, 1, 1};
const Values WFade{1, 1, 1, 0};
const Values Z{0, 0, 0, 0};
const Values Blue{0, 0.6, 1, 1};

// Between WFade and W only the fourth component moves, from 0 to 1, so the default animation range
// changes no other component. The element is "color" in each set using this, while the uniform
// differs.
Animable colour(const char* uniform)
{
    return {"color", uniform, W, WFade, W, Z, W, true};
}
// For a value that starts at 0.5 and may take anything from 0 to 1. A set with other defaults
// needs its row written out, as the stripe widths are.
Animable unit(const char* element, const char* uniform)
{
    return {element, uniform, {0.5}, {0.2}, {0.8}, {0}, {1}, true};
}
// Not spread: the fixed value reaches each shape unchanged even when a phase factor is set. The
// Border speed has other ranges and so does not use this.
Animable speed(const char* element, const char* uniform)
{
    return {element, uniform, {0.5}, {0.4}, {1.6}, {0}, {2}, false};
}
// The default of 1.0 lies above the animation maximum of 0.8 but on the absolute maximum, so a
// spread wraps at its first step.
Animable depth(const char* uniform)
{
    return {"depth", uniform, {1.0}, {0.2}, {0.8}, {0}, {1}, true};
}
// Border and Line also have a "thickness" element, but with an absolute maximum of 0.5 instead of
// 0.1, so they keep their own rows.
Animable structThickness()
{
    return {"thickness", "thickness", {0.01}, {0.02}, {0.08}, {0}, {0.1}, true};
}

const std::vector<SetTable>& tables()
{
    // Built once on the first call and constant from then on, so the indices handed out by
    // everySet() keep naming the same rows. Element and uniform names are listed separately
    // because they often differ: the "speed" element of StructOrigami feeds the uniform
    // "frequency", and "fade" feeds "insideSmooth" in FillInside.
    static const std::vector<SetTable> t = {
        {Effect::Border,
         {colour("borderColor"),
          {"thickness", "borderThickness", {0.005}, {0.025}, {0.125}, {0}, {0.5}, true},
          {"speed", "borderSwitchFrequency", {0.5}, {0.2}, {8.8}, {0}, {10}, false},
          depth("repeatDepth")},
         {{"mode", "0"},
          {"speedOrTempo", "0"},
          {"phaseOffset", "0"},
          {"tempoMultiplier", "1"},
          {"innerOffset", "0.5"},
          {"scaleMode", "yes"},
          {"nbRepeats", "1"},
          {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::Line,
         {colour("linesColor"),
          {"thickness", "linesThickness", {0.01}, {0.025}, {0.125}, {0}, {0.5}, true},
          unit("fade", "linesFade"),
          speed("speed", "linesRevolutionFrequency"),
          unit("length", "linesLength"),
          depth("repeatDepth")},
         {{"rotationDirection", "1"},
          {"linesNumber", "1"},
          {"phaseOffset", "0"},
          {"mode", "0"},
          {"innerOffset", "0.5"},
          {"scaleMode", "no"},
          {"nbRepeats", "1"},
          {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::PlainColorNormal, {{"color", "plainColor", Blue, {0, 0.6, 1, 0}, Blue, Z, W, true}}, {}, nullptr},
        {Effect::PlainColorGradient,
         {{"animableAngle", "gradientAngle", {0}, {0}, {0.25}, {0}, {1}, true}},
         {{"gradientMode", "0"},
          {"motionMode", "0"},
          {"color1", "0;0.6;1;1"},
          {"color2", "1;0;0.6;1"},
          {"colorsProportion", "0.5"},
          {"blendMode", "0"},
          {"gradientAnimationMinAngle", "0"},
          {"gradientAnimationMaxAngle", "0.25"},
          {"rotateDirection", "3"}},
         nullptr},
        {Effect::PlainColorRandom,
         {},
         {{"frequency", "2"}, {"tempoMultiplier", "1"}, {"tempoMode", "yes"}, {"fade", "0"}},
         nullptr},
        {Effect::FillInside,
         {colour("insideColor"), unit("fillPercentage", "fillPercentage"), unit("fade", "insideSmooth")},
         {{"usesCustomCenter", "yes"}},
         nullptr},
        {Effect::FillOutside,
         {colour("outsideColor"), unit("fillPercentage", "fillPercentage"), unit("fade", "outsideSmooth")},
         {{"usesCustomCenter", "yes"}},
         nullptr},
        {Effect::FillCorner,
         {colour("cornersColor"), unit("fillPercentage", "fillPercentage"), unit("fade", "cornersSmooth")},
         {},
         nullptr},
        {Effect::FillSwipeSolo,
         {colour("swipeColor"), unit("fade", "swipeSmooth"), unit("fillPercentage", "fillPercentage")},
         {{"angle", "0"}},
         nullptr},
        {Effect::FillSwipeGlobal,
         {colour("swipeColor"), unit("fade", "swipeSmooth"), unit("fillPercentage", "fillPercentage")},
         {{"angle", "0"}},
         nullptr},
        {Effect::FillStairs,
         {colour("stairsColor"), unit("fade", "stairsSmooth"), unit("fillPercentage", "fillPercentage")},
         {{"angle", "0"}, {"stepsNumber", "10"}},
         nullptr},
        {Effect::FillHypno,
         {colour("color"), speed("frequency", "frequency")},
         {{"bandsNb", "6"}, {"phaseOffset", "0"}, {"curve", "0"}, {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::FillStripes,
         {{"width", "width", {0.1}, {0.05}, {0.25}, {0}, {1}, true},
          {"spacing", "spacing", {0.1}, {0.05}, {0.25}, {0}, {1}, true},
          colour("inColor"),
          speed("speed", "speed")},
         {{"angle", "0"}, {"phaseOffset", "0"}},
         "phaseOffset"},
        {Effect::FillDoubleStripes,
         {{"width1", "width1", {0.1}, {0.05}, {0.25}, {0}, {1}, true},
          {"width2", "width2", {0.2}, {0.1}, {0.3}, {0}, {1}, true},
          {"spacing1", "spacing1", {0.1}, {0.05}, {0.25}, {0}, {1}, true},
          {"spacing2", "spacing2", {0.2}, {0.1}, {0.3}, {0}, {1}, true},
          colour("inColor"),
          speed("speed1", "speed1"),
          speed("speed2", "speed2")},
         {{"angle1", "0"}, {"angle2", "0"}, {"phaseOffset", "0"}},
         "phaseOffset"},
        {Effect::FillMosaic,
         {colour("mosaicColor"), speed("frequency", "mosaicSparkleFrequency")},
         {{"phaseOffset", "0"}, {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::StructRadialGlow,
         {colour("color"), structThickness(), speed("speed", "speed")},
         {{"strokes", "1"},
          {"waves", "1"},
          {"innerPhase", "0.5"},
          {"phaseOffset", "0"},
          {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::StructWireFrame,
         {colour("color"), structThickness(), speed("speed", "speed")},
         {{"strokes", "1"},
          {"waves", "1"},
          {"innerPhase", "0.5"},
          {"direction", "0"},
          {"phaseOffset", "0"},
          {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::StructRoundTrip,
         {colour("color"), structThickness(), depth("depth"), speed("speed", "speed")},
         {{"strokes", "1"},
          {"waves", "1"},
          {"innerPhase", "0.5"},
          {"phaseOffset", "0"},
          {"direction", "0"},
          {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::StructStrokes,
         {colour("color"), structThickness(), speed("speed", "speed")},
         {{"strokes", "1"},
          {"innerPhase", "0.5"},
          {"direction", "0"},
          {"phaseOffset", "0"},
          {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::StructOrigami,
         {colour("color"), structThickness(), speed("speed", "frequency")},
         {{"instances", "1"}, {"innerPhase", "0.5"}, {"phaseOffset", "0"}, {"usesCustomCenter", "yes"}},
         "phaseOffset"},
        {Effect::StructElastic,
         {colour("color"), structThickness(), speed("speed", "speed")},
         {{"type", "0"},
          {"phaseOffset", "0"},
          {"instances", "1"},
          {"innerPhase", "0.5"},
          {"usesCustomCenter", "yes"},
          {"stringToggled", "no"}},
         "phaseOffset"},
        {Effect::Snake,
         {},
         {{"sustain", "250"},
          {"release", "250"},
          {"tempoMode", "yes"},
          {"frequency", "1"},
          {"tempoMultiplier", "1"},
          {"applyOnColor", "yes"},
          {"applyOnSpecial", "yes"},
          {"direction", "1"}},
         nullptr},
        {Effect::Rotation,
         {},
         {{"applyOnX", "yes"},
          {"applyOnY", "no"},
          {"applyOnZ", "no"},
          {"direction", "3"},
          {"frequency", "0.5"},
          {"phaseOffset", "0"},
          {"usesCustomCenter", "yes"}},
         "rotationPhaseOffset",
         0.0f,
         1.0f},
    };
    return t;
}

// Goes through real XML text rather than handing over the tree, so a test can edit one field and
// still exercise the reader a stored set would use. Callers check the result for null before using
// it.
std::unique_ptr<EffectParameters> readTree(Effect effect, const XmlElement& tree)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    writeTree(xml, tree);
    return readSet(toInt(effect), text);
}

// Looks at direct children only and returns the first match, or null. The pointer leads into the
// parent's own list, so writing through it edits that tree, and it must not outlive the tree.
XmlElement* child(XmlElement& parent, const QString& name)
{
    for (XmlElement& c : parent.children)
        if (c.name == name)
            return &c;
    return nullptr;
}

void expectValues(const QString& text, const Values& expected, const char* what)
{
    const Values got = numbers(text);
    // The sizes must agree before the loop indexes both lists. A failure here leaves only this
    // helper; the calling test goes on with its next check.
    ASSERT_EQ(got.size(), expected.size()) << what << ": " << text.toStdString();
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6) << what << "[" << i << "]";
}

// The parameter is an index into tables(), not the row itself, so a test instance stays a plain
// number.
class EffectSetTable : public testing::TestWithParam<std::size_t>
{
protected:
    // The tempo is shared by the whole process, so each test sets it afresh. The Border check
    // depends on it: 120 beats a minute are 2 beats a second, the switch frequency expected there.
    void SetUp() override { Tempo::instance().setBpm(120); }
    const SetTable& table() const { return tables()[GetParam()]; }
};

TEST_P(EffectSetTable, DefaultsAndRangesAreTheSetsOwn)
{
    const SetTable& t = table();
    std::unique_ptr<EffectParameters> set = EffectParameters::create(toInt(t.effect));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->effect, t.effect);
    // The defaults are judged from the written XML, so this covers both the values a new set holds
    // and the names and form they are stored under.
    XmlElement tree = treeOf(writeSet(*set));

    // Collects the element names from both lists, for the reverse check at the end of the test.
    std::set<QString> listed;
    for (const Animable& a : t.animables) {
        SCOPED_TRACE(a.element);
        listed.insert(QString::fromLatin1(a.element));
        XmlElement* e = child(tree, QString::fromLatin1(a.element));
        ASSERT_NE(e, nullptr);
        ASSERT_NE(child(*e, QStringLiteral("clientName")), nullptr);
        EXPECT_EQ(child(*e, QStringLiteral("clientName"))->text, QString::fromLatin1(a.uniform));
        EXPECT_EQ(child(*e, QStringLiteral("effect"))->text.toInt(), toInt(t.effect));
        EXPECT_EQ(child(*e, QStringLiteral("animType"))->text.toInt(), 0);
        expectValues(child(*e, QStringLiteral("value"))->text, a.value, "value");
        expectValues(child(*e, QStringLiteral("min"))->text, a.min, "min");
        expectValues(child(*e, QStringLiteral("max"))->text, a.max, "max");
        expectValues(child(*e, QStringLiteral("absoluteMin"))->text, a.absMin, "absoluteMin");
        expectValues(child(*e, QStringLiteral("absoluteMax"))->text, a.absMax, "absoluteMax");
    }
    for (const Plain& p : t.plains) {
        SCOPED_TRACE(p.element);
        listed.insert(QString::fromLatin1(p.element));
        XmlElement* e = child(tree, QString::fromLatin1(p.element));
        ASSERT_NE(e, nullptr);
        const QString want = QString::fromLatin1(p.text);
        // Flags are words and need an exact match. Numbers are compared by value, so "0.5" and
        // "0.50" count as equal, and a joined default such as "0;0.6;1;1" is checked component by
        // component.
        if (want == QLatin1String("yes") || want == QLatin1String("no"))
            EXPECT_EQ(e->text, want);
        else
            expectValues(e->text, numbers(want), p.element);
    }
    // The set writes nothing the table does not know, but for the random
    // colour pool and the snake's path, which have their own tests.
    for (const XmlElement& c : tree.children) {
        if (c.name == QLatin1String("colorsPool") || c.name == QLatin1String("snakeObjects"))
            continue;
        // The loops above find a missing element; this one finds an extra one. A field newly
        // written by a set fails here until its row lists it.
        EXPECT_TRUE(listed.count(c.name)) << c.name.toStdString();
    }
}

// Counts the childless elements at any depth, leaving out the two names that must stay as they
// are. An animable holding clientName, effect, value and min would count as 2.
int countLeaves(const XmlElement& e)
{
    if (e.children.empty())
        return (e.name == QLatin1String("clientName") || e.name == QLatin1String("effect")) ? 0 : 1;
    int n = 0;
    for (const XmlElement& c : e.children)
        n += countLeaves(c);
    return n;
}

TEST_P(EffectSetTable, EveryFieldChangedSurvivesTheRoundTrip)
{
    const SetTable& t = table();
    std::unique_ptr<EffectParameters> set = EffectParameters::create(toInt(t.effect));
    const XmlElement defaults = treeOf(writeSet(*set));
    XmlElement changed = defaults;
    changeEveryField(changed, setName(t.effect));
    // Every field but the uniform names and effects is touched.
    ASSERT_EQ(countChangedLeaves(defaults, changed), countLeaves(defaults));

    std::unique_ptr<EffectParameters> read = readTree(t.effect, changed);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->effect, t.effect);
    // A field the reader drops falls back to its default and then differs from the changed tree,
    // as does one the writer leaves out.
    expectSameTree(treeOf(writeSet(*read)), changed);
    // A copy carries every field too.
    expectSameTree(treeOf(writeSet(*read->clone())), changed);
}

// Keeps the shapes alive in owned while list holds plain pointers to them in the same order, so
// this object must outlive each use of list. Shape i has the id i + 1 and the look 101 + i, the
// numbers the checks below search for.
struct FourShapes
{
    explicit FourShapes(Effect effect)
    {
        for (int i = 0; i < 4; ++i) {
            owned.push_back(std::make_unique<FakeGroupObject>(quint32(i + 1)));
            // The effect's own look stays a default id here, and the numbered looks go to Border.
            // The rotation's phase offset is therefore looked up on the Border looks 101 to 104.
            if (effect == Effect::Rotation) {
                // The rotation drives the looks of the other effects.
                owned.back()->setAppearanceID(toInt(Effect::Rotation), GLAppearanceID());
                owned.back()->setAppearanceID(toInt(Effect::Border), GLAppearanceID(quint32(101 + i)));
            } else {
                owned.back()->setAppearanceID(toInt(effect), GLAppearanceID(quint32(101 + i)));
            }
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<FakeGroupObject>> owned;
    GroupObjectList list;
};

// The values one uniform last received, first shape of the list to last.
std::array<float, 4> floatsSent(const RecordingRenderSide& side, const char* uniform)
{
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const SentParameter* p = side.lastSent(uniform, GLAppearanceID(quint32(101 + i)));
        // A uniform that was never sent becomes NaN, which fails each later comparison. A zero
        // would not do: it is the expected first value of the phase offset.
        out[std::size_t(i)] = p ? p->asFloat() : NAN;
    }
    return out;
}

// Walking from the last shape to the first, each value is one step further,
// wrapping in [lo, hi].
void expectSpreadBy(const std::array<float, 4>& v, float first, float step, float lo, float hi)
{
    // The last shape is the anchor and shows the unshifted value; the others are only compared
    // with their neighbour, so small errors do not add up along the row.
    EXPECT_NEAR(v[3], first, 1e-5f);
    // The wrap range is a little wider than the range itself.
    const double wrap = double(hi - lo) + 1.1920928955078125e-5;
    for (int i = 2; i >= 0; --i) {
        // The difference is taken modulo the range. For 0.5 stepped by 0.25 in 0 to 1, the values
        // from last to first are 0.5, 0.75, 1.0 and about 0.25. The step is not scaled to the
        // range: a thickness of 0.01 in 0 to 0.1 goes to 0.26, which wraps twice to about 0.06.
        double d = std::fmod(double(v[std::size_t(i)]) - double(v[std::size_t(i + 1)]) - double(step), wrap);
        // The remainder keeps the sign of the difference, so a correct value may leave one close
        // to a full lap instead of close to 0. Folding it into half a lap either way makes both
        // cases come out near 0.
        if (d > wrap / 2)
            d -= wrap;
        if (d < -wrap / 2)
            d += wrap;
        EXPECT_NEAR(d, 0.0, 1e-4) << "shape " << i;
        EXPECT_GE(v[std::size_t(i)], lo);
        EXPECT_LE(v[std::size_t(i)], hi);
    }
}

TEST_P(EffectSetTable, ValuesSpreadOverTheShapesByPhase)
{
    const SetTable& t = table();
    if (t.effect == Effect::PlainColorRandom) {
        // Each shape draws its colours from a source of its own.
        InstalledRecorder side;
        FourShapes shapes(t.effect);
        std::unique_ptr<EffectParameters> set = EffectParameters::create(toInt(t.effect));
        set->apply(shapes.list, 0);
        std::set<quint32> sources;
        std::set<quint32> looks;
        for (const BoundParameter& b : side->bound) {
            EXPECT_EQ(b.name, "plainColor");
            sources.insert(b.ressource.value());
            looks.insert(b.appearance.value());
        }
        // Sets drop repeats, so four distinct values here mean that no two shapes share a source,
        // however often each one was bound.
        EXPECT_EQ(sources.size(), 4u);
        EXPECT_EQ(looks, (std::set<quint32>{101, 102, 103, 104}));
        set->release(shapes.list);
        // What apply() created must be gone after release(); a count above 0 would mean a source
        // is left behind.
        EXPECT_EQ(side->ressourceCount(), 0);
        return;
    }
    if (t.effect == Effect::Snake) {
        // One envelope runs along the path, a quarter of a cycle a shape,
        // backwards for the default direction.
        InstalledRecorder side;
        // The snake gets shapes wearing another effect's look, as it has no animable uniform of
        // its own in the table.
        FourShapes shapes(Effect::PlainColorNormal);
        std::unique_ptr<EffectParameters> set = EffectParameters::create(toInt(t.effect));
        // The cast is unchecked and relies on create() having built the type that belongs to this
        // effect. The shapes come in through the path, which is why apply() below gets an empty
        // list.
        static_cast<SnakeEffectParameters&>(*set).setPathObjects(shapes.list);
        set->apply({}, 0);
        // Guards the calls to back() below, which need at least one entry.
        ASSERT_FALSE(side->phaseFactors.empty());
        // One cycle over four shapes gives 1 / 4 = 0.25, negative for the default direction.
        EXPECT_FLOAT_EQ(side->phaseFactors.back().second, -0.25f);
        EXPECT_EQ(side->phaseFactors.back().first, static_cast<SnakeEffectParameters&>(*set).envelope());
        return;
    }
    const XmlElement defaults = treeOf(writeSet(*EffectParameters::create(toInt(t.effect))));
    for (const Animable& a : t.animables) {
        SCOPED_TRACE(a.element);
        // A fresh copy for each animable, so only the one under test carries a phase factor and
        // the others cannot disturb the result.
        XmlElement tree = defaults;
        child(*child(tree, QString::fromLatin1(a.element)), QStringLiteral("interSetPhaseFactor"))->text =
            QStringLiteral("0.25");
        std::unique_ptr<EffectParameters> set = readTree(t.effect, tree);
        ASSERT_TRUE(set);
        InstalledRecorder side;
        FourShapes shapes(t.effect);
        set->apply(shapes.list, 0);
        // Comes before the look at spreads, because colours are flagged true there yet must reach
        // each shape with their default value despite the factor of 0.25.
        if (a.value.size() == 4) {
            // Colours are never spread.
            for (int i = 0; i < 4; ++i) {
                const SentParameter* p = side->lastSent(a.uniform, GLAppearanceID(quint32(101 + i)));
                ASSERT_NE(p, nullptr);
                const glm::vec4 c = p->asColor();
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(c[k], a.value[std::size_t(k)], 1e-6);
            }
            continue;
        }
        const std::array<float, 4> v = floatsSent(*side.side, a.uniform);
        // Has to be handled before the general speed check, which would expect the stored 0.5.
        // With a multiplier of 1 the beat gives 120 / 60 = 2 instead.
        if (t.effect == Effect::Border && std::string(a.element) == "speed") {
            // In tempo mode the switch frequency follows the beat.
            for (float x : v)
                EXPECT_FLOAT_EQ(x, 2.0f);
            continue;
        }
        // Spread values start from the default at the last shape and wrap in the absolute range,
        // not in the narrower animation range.
        if (a.spreads)
            expectSpreadBy(v, float(a.value[0]), 0.25f, float(a.absMin[0]), float(a.absMax[0]));
        else {
            // The phase factor was set for this speed as well, so equal values here show that it
            // leaves a fixed speed alone.
            for (float x : v)
                EXPECT_FLOAT_EQ(x, float(a.value[0]));
        }
    }
    // Sets without such a uniform stop here; the lines above have already covered their animables.
    if (t.phaseUniform) {
        SCOPED_TRACE(t.phaseUniform);
        // As a set writes it: the offset is also the speeds' phase factor.
        XmlElement tree = defaults;
        child(tree, QStringLiteral("phaseOffset"))->text = QStringLiteral("0.25");
        for (const Animable& a : t.animables)
            if (!a.spreads)
                child(*child(tree, QString::fromLatin1(a.element)), QStringLiteral("interSetPhaseFactor"))->text =
                    QStringLiteral("0.25");
        std::unique_ptr<EffectParameters> set = readTree(t.effect, tree);
        ASSERT_TRUE(set);
        InstalledRecorder side;
        FourShapes shapes(t.effect);
        set->apply(shapes.list, 0);
        // From the last shape to the first the offsets are 0, 0.25, 0.5 and then 0.75, which wraps
        // to about -0.25 in the default range. The rotation's range of 0 to 1 keeps 0.75 as it is.
        expectSpreadBy(floatsSent(*side.side, t.phaseUniform), 0.0f, 0.25f, t.phaseLow, t.phaseHigh);
    }
}

// Derived from the table's size, so a new row gets all the parameterised tests without a change
// here.
std::vector<std::size_t> everySet()
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < tables().size(); ++i)
        out.push_back(i);
    return out;
}

// Each animable value goes to a uniform its look's descriptor declares, and
// the value's absolute range lies within the range the descriptor gives the
// uniform: what the set may send, the look takes.
TEST(EffectSetTables, EachAnimableUniformIsItsLooksWithinTheLooksRange)
{
    for (const SetTable& t : tables()) {
        // The random colours, the snake and the rotation send no animable
        // value of their own.
        if (t.animables.empty())
            continue;
        SCOPED_TRACE(toInt(t.effect));
        // The look is owned here and needed only for the path of its descriptor.
        std::unique_ptr<GLAppearance> look(createEffectAppearance(toInt(t.effect)));
        ASSERT_NE(look, nullptr);
        const std::map<QString, DescriptorRange> uniforms = readDescriptor(look->descriptorPath());
        for (const Animable& a : t.animables) {
            SCOPED_TRACE(a.uniform);
            const auto found = uniforms.find(QString::fromLatin1(a.uniform));
            ASSERT_NE(found, uniforms.end()) << "not in " << look->descriptorPath();
            const DescriptorRange& range = found->second;
            // A uniform whose descriptor gives no minimum has no range to compare with, so finding
            // its name is enough.
            if (range.minimum.empty())
                continue;
            // The component counts must match before the loop indexes both sides, four for a
            // colour and one for a single value.
            ASSERT_EQ(range.minimum.size(), a.absMin.size());
            ASSERT_EQ(range.maximum.size(), a.absMax.size());
            for (std::size_t i = 0; i < a.absMin.size(); ++i) {
                // The small margin absorbs rounding in the parsed numbers. For the Border
                // thickness the descriptor must reach from 0 or lower to 0.5 or higher.
                EXPECT_LE(range.minimum[i], a.absMin[i] + 1e-6) << "[" << i << "]";
                EXPECT_GE(range.maximum[i], a.absMax[i] - 1e-6) << "[" << i << "]";
            }
        }
    }
}

// The suffix makes a failure name the effect's number instead of the row's index. GoogleTest wants
// these names unique, so two rows for the same effect would clash.
INSTANTIATE_TEST_SUITE_P(AllSets, EffectSetTable, testing::ValuesIn(everySet()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "effect" + std::to_string(toInt(tables()[info.param].effect));
                         });

TEST(EffectSetTables, TheTableNamesEverySetOnce)
{
    std::set<int> seen;
    for (const SetTable& t : tables())
        seen.insert(toInt(t.effect));
    std::set<int> all;
    for (Effect e : parameterEffects)
        all.insert(toInt(e));
    // Comparing whole sets finds an effect without a row as well as a row for an effect outside
    // parameterEffects, and the order of the rows does not matter.
    EXPECT_EQ(seen, all);
}

} // namespace
} // namespace OV2::test
