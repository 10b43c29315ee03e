// The parameter set of a look of shader files: it starts at its
// descriptor's defaults, keeps each value in its range, sends each as its
// uniform to the shapes carrying the look, writes and reads its values
// under their uniforms' names, in a set and in a group's effects record,
// and the random effects draw it with values in its ranges.

#include "app/Effects/shaderlookparameters.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/randomgroupeffects.h"
#include "app/Groups/support_groupeffects.h"
#include "app/support_checkerlook.h"
#include "app/support_effectsrenderside.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;
using namespace OV2::test;

namespace shaderlookparameterstest {

// Positions of the checker's two values in its row. The set's value(), setValue() and animable()
// take these numbers, so they must follow the order in which the look's row holds its uniforms.
constexpr int Color = 0;
constexpr int Cells = 1;

// Makes a fresh set through the same factory as for a built-in effect, from the look's number
// alone. The caller owns it, and no group stands behind it. Null means that the look is not
// registered, so callers assert before using it.
std::unique_ptr<ShaderLookParameters> checkerSet()
{
    const ShaderLookRow* row = checkerLook();
    if (!row)
        return nullptr;
    auto made = EffectParameters::create(toInt(row->effect));
    return std::unique_ptr<ShaderLookParameters>(dynamic_cast<ShaderLookParameters*>(made.release()));
}

} // namespace shaderlookparameterstest

using namespace shaderlookparameterstest;

TEST(ShaderLookParameters, StartsAtTheDescriptorsDefaultsAndKeepsValuesInRange)
{
    std::unique_ptr<ShaderLookParameters> set = checkerSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->valueCount(), 2);
    EXPECT_EQ(set->value(Color), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // A single number lives in x of the vector, and the other three components stay 0.
    EXPECT_FLOAT_EQ(set->value(Cells).x, 2.0f);
    EXPECT_EQ(set->indexOf("cells"), Cells);
    // A name that is no uniform of the look gives -1, which can't be mistaken for a position.
    EXPECT_EQ(set->indexOf("nothing"), -1);

    struct Case
    {
        int index;
        glm::vec4 asked;
        glm::vec4 kept;
    };
    // Cells runs from 1 to 16, so 40 is kept as 16 and 0 as 1. The sevens after a single number
    // are dropped to 0. A colour is clamped component by component: 2 becomes 1 and -1 becomes 0,
    // while 0.25 and 0.5 pass untouched.
    const Case cases[] = {
        {Cells, glm::vec4(5.0f, 0, 0, 0), glm::vec4(5.0f, 0, 0, 0)},
        {Cells, glm::vec4(40.0f, 0, 0, 0), glm::vec4(16.0f, 0, 0, 0)},
        {Cells, glm::vec4(0.0f, 7, 7, 7), glm::vec4(1.0f, 0, 0, 0)},
        {Color, glm::vec4(0.25f, 2.0f, -1.0f, 0.5f), glm::vec4(0.25f, 1.0f, 0.0f, 0.5f)},
    };
    for (const Case& c : cases) {
        // With an empty list of shapes the value is stored in the set and there is nobody to send
        // it to.
        set->setValue(c.index, c.asked, {});
        EXPECT_EQ(set->value(c.index), c.kept) << "index " << c.index << ", asked " << c.asked.x;
    }
    // The row has two values, so position 5 is past its end: setting it does nothing that can be
    // read back, and reading it gives the zero vector.
    set->setValue(5, glm::vec4(3.0f), {});
    EXPECT_EQ(set->value(5), glm::vec4(0.0f)) << "an index outside the row";
}

TEST(ShaderLookParameters, SendsEachValueAsItsUniformToTheShapesCarryingTheLook)
{
    const ShaderLookRow* row = checkerLook();
    ASSERT_NE(row, nullptr);
    EffectsGroupFixture f(2);
    bool ok = false;
    ASSERT_EQ(f.toggle(row->effect, true, &ok), 1);
    ASSERT_TRUE(ok);
    for (const auto& shape : f.owned) {
        // Each shape has its own appearance for the look, and what was sent is recorded under that
        // appearance, so the lookup below is made per shape. A null ID would mean that the shape
        // doesn't carry the look.
        const GLAppearanceID look = shape->getAppearanceID(toInt(row->effect));
        ASSERT_FALSE(look.isNull());
        const SentParameter* cells = f.side->lastSent("cells", look);
        ASSERT_NE(cells, nullptr) << "switching the look on applies its set";
        // Nothing has called setValue yet, so the 2 can only be the descriptor's default, sent by
        // the toggle.
        EXPECT_FLOAT_EQ(cells->asFloat(), 2.0f);
        const SentParameter* color = f.side->lastSent("color", look);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->asColor(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    }

    // This is the set that the group's backend keeps for the effect, not a separate one from
    // checkerSet(), so a change to it concerns the look switched on above.
    auto* set = dynamic_cast<ShaderLookParameters*>(f.backend->effectParameters(row->effect));
    ASSERT_NE(set, nullptr);
    // Passing the group's objects is what makes the new value go out to the shapes. The vector
    // holds 6 in each component, but a single number takes x.
    set->setValue(Cells, glm::vec4(6.0f), f.group.objects);
    for (const auto& shape : f.owned) {
        const SentParameter* cells = f.side->lastSent("cells", shape->getAppearanceID(toInt(row->effect)));
        ASSERT_NE(cells, nullptr);
        EXPECT_FLOAT_EQ(cells->asFloat(), 6.0f);
    }
    // The checker is a special filling, so switching it on makes that category active for the
    // group.
    EXPECT_TRUE(f.backend->isCategoryActive(EffectType::Special));
}

TEST(ShaderLookParameters, WritesAndReadsItsValuesUnderTheirUniformsNames)
{
    std::unique_ptr<ShaderLookParameters> set = checkerSet();
    ASSERT_NE(set, nullptr);
    // Both values differ from the defaults, red and 2. A reader that skipped an element and fell
    // back on its default would therefore be noticed.
    set->setValue(Color, glm::vec4(0.0f, 0.5f, 1.0f, 1.0f), {});
    set->setValue(Cells, glm::vec4(9.0f), {});
    const QByteArray text = writeSet(*set);
    EXPECT_TRUE(text.contains("<cells>")) << text.constData();
    // The tag is left open in this search because the colour's element may carry more than its
    // name, unlike the plain cells element above.
    EXPECT_TRUE(text.contains("<color")) << text.constData();

    std::unique_ptr<EffectParameters> read = readSet(toInt(set->effect), text);
    auto* back = dynamic_cast<ShaderLookParameters*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value(Color), glm::vec4(0.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(back->value(Cells).x, 9.0f);
    // Writing the set that was read must give the same bytes, which also covers whatever the
    // single checks above leave out.
    EXPECT_EQ(writeSet(*back), text);

    // The number's animation comes back with it: its mode, its ends (kept
    // in the descriptor's range) and its speed; so does the colour's, whose
    // ends start at its default made transparent and its default.
    AnimableEffectParameter* color = set->animable(Color);
    ASSERT_NE(color, nullptr);
    ASSERT_TRUE(color->isColor());
    // A fresh set is asked because only an untouched one shows the starting ends. The temporary
    // set lives until the end of the full expression, so the pointer from animable() is still
    // valid while its value is read.
    EXPECT_EQ(anyCast<glm::vec4>(checkerSet()->animable(Color)->minValue()), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(anyCast<glm::vec4>(checkerSet()->animable(Color)->maxValue()), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // The two parameters get different modes, 4 here and 1 for the cells, and different
    // frequencies, so that values written under the wrong uniform would show.
    color->storeAnimationMode(4);
    color->setMinValue(AnyValue(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f)));
    color->setMaxValue(AnyValue(glm::vec4(0.0f, 0.0f, 1.0f, 0.5f)));
    color->setTimeMode(SpeedMode);
    color->setFrequency(0.25f);
    color->setPhase(0.5f);
    AnimableEffectParameter* cells = set->animable(Cells);
    ASSERT_NE(cells, nullptr);
    cells->storeAnimationMode(1);
    // The ends of a number are floats and those of a colour are vectors, and anyCast must name the
    // type that was stored. Both 3 and 12 lie within 1 to 16, so they come back unclamped.
    cells->setMinValue(AnyValue(3.0f));
    cells->setMaxValue(AnyValue(12.0f));
    cells->setFrequency(1.5f);
    const QByteArray animated = writeSet(*set);
    std::unique_ptr<EffectParameters> readAnimated = readSet(toInt(set->effect), animated);
    auto* lfo = dynamic_cast<ShaderLookParameters*>(readAnimated.get());
    ASSERT_NE(lfo, nullptr);
    ASSERT_NE(lfo->animable(Cells), nullptr);
    EXPECT_EQ(lfo->animable(Cells)->animationMode(), 1);
    EXPECT_FLOAT_EQ(anyCast<float>(lfo->animable(Cells)->minValue()), 3.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(lfo->animable(Cells)->maxValue()), 12.0f);
    EXPECT_FLOAT_EQ(lfo->animable(Cells)->frequency(), 1.5f);
    // The fixed value is stored apart from the animation: it is still 9, although the ends are 3
    // and 12.
    EXPECT_FLOAT_EQ(lfo->value(Cells).x, 9.0f);
    const AnimableEffectParameter* colorBack = lfo->animable(Color);
    ASSERT_NE(colorBack, nullptr);
    EXPECT_EQ(colorBack->animationMode(), 4);
    EXPECT_EQ(anyCast<glm::vec4>(colorBack->minValue()), glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(anyCast<glm::vec4>(colorBack->maxValue()), glm::vec4(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_EQ(colorBack->timeMode(), SpeedMode);
    EXPECT_FLOAT_EQ(colorBack->frequency(), 0.25f);
    EXPECT_FLOAT_EQ(colorBack->phase(), 0.5f);
    EXPECT_EQ(lfo->value(Color), glm::vec4(0.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(writeSet(*lfo), animated);

    // A value whose element is absent or out of range: the default, or the
    // range's end.
    struct Case
    {
        const char* xml;
        float cells;
        glm::vec4 color;
    };
    // In the second case 99 is above the range and ends at 16. In the last one the colour's 2 is
    // clamped to 1, and the absent cells element leaves the default 2.
    const Case cases[] = {
        {"<set/>", 2.0f, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)},
        {"<set><cells>99</cells></set>", 16.0f, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)},
        {"<set><cells>4</cells></set>", 4.0f, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)},
        // A colour's numbers alone are its fixed value, kept in range.
        {"<set><color>0;0.5;1;1</color><cells>4</cells></set>", 4.0f, glm::vec4(0.0f, 0.5f, 1.0f, 1.0f)},
        {"<set><color>0;2;1;1</color></set>", 2.0f, glm::vec4(0.0f, 1.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        // Each text is read into a new set, so an absent element can't inherit a value from the
        // case before.
        std::unique_ptr<EffectParameters> r = readSet(toInt(set->effect), QByteArray(c.xml));
        auto* s = dynamic_cast<ShaderLookParameters*>(r.get());
        ASSERT_NE(s, nullptr) << c.xml;
        EXPECT_FLOAT_EQ(s->value(Cells).x, c.cells) << c.xml;
        EXPECT_EQ(s->value(Color), c.color) << c.xml;
    }
}

TEST(ShaderLookParameters, AGroupsEffectsRecordHoldsTheLookAfterTheBuiltInEffects)
{
    const ShaderLookRow* row = checkerLook();
    ASSERT_NE(row, nullptr);
    EffectsGroupFixture f(1);
    f.toggle(row->effect, true);
    auto* set = dynamic_cast<ShaderLookParameters*>(f.backend->effectParameters(row->effect));
    ASSERT_NE(set, nullptr);
    set->setValue(Cells, glm::vec4(12.0f), f.group.objects);

    const QByteArray text = GroupEffectsBlueprint(*f.backend).toXml(QStringLiteral("effects"));
    // indexOf gives -1 for a missing element, so this assertion proves that the look is in the
    // record. The offsets then stand for the order of the elements.
    const int look = text.indexOf("<checkerEffectParameters>");
    ASSERT_GE(look, 0) << text.constData();
    EXPECT_GT(look, text.indexOf("<snakeEffectParameters>")) << "after the last built-in set";
    EXPECT_LT(look, text.indexOf("<activatedEffects>"));

    std::unique_ptr<GroupEffectsBlueprint> read = GroupEffectsBlueprint::fromXml(text);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isComplete());
    EXPECT_TRUE(read->hasEffect(row->effect));
    auto* back = read->parametersAs<ShaderLookParameters>(row->effect);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->value(Cells).x, 12.0f);
    EXPECT_EQ(read->toXml(QStringLiteral("effects")), text);

    // A record written without the look reads, and the look starts at its
    // defaults.
    QByteArray older = text;
    // The end lies just past the closing tag, which is 26 characters long. With the opening tag at
    // 100 and the closing one at 160, end is 186 and 86 bytes are removed, both tags included.
    const int end = older.indexOf("</checkerEffectParameters>") + int(qstrlen("</checkerEffectParameters>"));
    older.remove(look, end - look);
    std::unique_ptr<GroupEffectsBlueprint> fromOlder = GroupEffectsBlueprint::fromXml(older);
    ASSERT_NE(fromOlder, nullptr);
    auto* defaults = fromOlder->parametersAs<ShaderLookParameters>(row->effect);
    ASSERT_NE(defaults, nullptr);
    // The default 2 and not the 12 set above, which shows that the value came from the descriptor.
    EXPECT_FLOAT_EQ(defaults->value(Cells).x, 2.0f);
}

TEST(ShaderLookParameters, TheRandomEffectsDrawTheLookAndTakeItsValuesInItsRange)
{
    // The checker is one of eleven special fillings, the ribbon one of seven
    // structures, each category drawn in half of the blueprints: four
    // hundred draw each all but surely.
    const ShaderLookRow* checker = checkerLook();
    const ShaderLookRow* ribbon = ribbonLook();
    for (const ShaderLookRow* row : {checker, ribbon}) {
        ASSERT_NE(row, nullptr);
        // The draws below rest on this flag in the look's specification, so it is checked before
        // the loop.
        ASSERT_TRUE(row->spec.randomised);
    }
    EffectsGroupFixture f(1);
    // The tally of one look over the whole run: how many blueprints have it switched on, and
    // whether a value ever left its default.
    struct Draws
    {
        const ShaderLookRow* row;
        int drawn = 0;
        bool moved = false;
    };
    Draws draws[] = {{checker}, {ribbon}};
    // By the odds above, the checker comes up about once in 22 blueprints, some 18 times in 400,
    // and the ribbon about once in 14, some 29 times.
    for (int i = 0; i < 400; ++i) {
        std::shared_ptr<GroupEffectsBlueprint> random = makeRandomGroupEffectsBlueprint(*f.backend, 100.f);
        ASSERT_NE(random, nullptr);
        for (Draws& d : draws) {
            const ShaderLookRow* row = d.row;
            d.drawn += random->hasEffect(row->effect) ? 1 : 0;
            // A blueprint holds the look's set even when the look was not drawn, so the ranges are
            // checked in each of the 400.
            auto* set = random->parametersAs<ShaderLookParameters>(row->effect);
            ASSERT_NE(set, nullptr) << row->spec.title.toStdString();
            for (int v = 0; v < set->valueCount(); ++v) {
                // Values and uniforms share their positions, so v names the same one in the set
                // and in the row.
                const ShaderLookUniform& u = row->uniforms[std::size_t(v)];
                // The comparison stops at the components the uniform uses, since the rest of the
                // vector carries no value of the look.
                for (int c = 0; c < u.components; ++c) {
                    EXPECT_GE(set->value(v)[c], u.minimum[c]) << row->spec.title.toStdString() << " " << u.uniform;
                    EXPECT_LE(set->value(v)[c], u.maximum[c]) << row->spec.title.toStdString() << " " << u.uniform;
                }
                // Once true it stays true: one value off its default in one blueprint is enough.
                d.moved = d.moved || set->value(v) != u.defaultValue;
            }
        }
    }
    for (const Draws& d : draws) {
        const std::string look = d.row->spec.title.toStdString();
        EXPECT_GT(d.drawn, 0) << look;
        // A count of 400 would mean that the look is switched on regardless of the draw.
        EXPECT_LT(d.drawn, 400) << look;
        EXPECT_TRUE(d.moved) << look << ": the values stayed at the descriptor's defaults";
    }
}
