// Looks of shader files: a registered look, a special filling or a
// structure, is numbered past the built-in effects and joins the effect
// lists, its descriptor gives its values, and a look that cannot be used is
// refused whole.

#include "app/Effects/effect.h"
#include "app/Effects/shaderlooks.h"
#include "app/support_checkerlook.h"
#include "src/appearance/effectappearance.h"
#include "src/appearance/shaderfileslook.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace OV2;

namespace shaderlookstest {

// Turns effects into plain numbers, keeping order and duplicates, so that lists can be compared
// with literal numbers and printed when they differ.
std::vector<int> numbers(const std::vector<Effect>& effects)
{
    std::vector<int> out;
    for (Effect e : effects)
        out.push_back(toInt(e));
    return out;
}

// The fixture's looks, registered in one order whichever test asks first.
std::pair<const ShaderLookRow*, const ShaderLookRow*> registeredLooks()
{
    // The checker is asked for first and kept in a local, so it takes the number EffectCount and
    // the ribbon the one after it. The tests here go through this function because they expect
    // exactly these numbers.
    const ShaderLookRow* checker = test::checkerLook();
    return {checker, test::ribbonLook()};
}

} // namespace shaderlookstest

TEST(ShaderLooks, RegisteredLooksAreNumberedPastTheBuiltInEffectsAndJoinTheirLists)
{
    const auto [checker, ribbon] = shaderlookstest::registeredLooks();
    ASSERT_NE(checker, nullptr);
    ASSERT_NE(ribbon, nullptr);
    // effectCount() grows with each registered look, while the constant EffectCount stays the
    // number of built-in effects and so is the first look's number.
    EXPECT_EQ(effectCount(), EffectCount + 2);
    // Numbers outside the registered looks have no row, neither the one past the last look nor
    // that of a built-in effect.
    EXPECT_EQ(shaderLookRow(EffectCount + 2), nullptr);
    EXPECT_EQ(shaderLookRow(toInt(Effect::FillMosaic)), nullptr);
    EXPECT_FALSE(effectDrawsLook(toInt(Effect::Snake)));

    // Each look takes the first free number, and the renderer makes it: a
    // special filling sorted with the named special fillings, a structure
    // with the named structures.
    struct Case
    {
        const ShaderLookRow* row;
        int number;
        EffectType category;
        const char* element;
        // The type the renderer reports for the look. A look has no type of its own here but
        // shares that of a built-in appearance in its category.
        int sortedAs;
    };
    const Case cases[] = {
        {checker, EffectCount, EffectType::Special, "checkerEffectParameters", GLAppearanceBackend::Mosaic},
        {ribbon, EffectCount + 1, EffectType::Structure, "ribbonEffectParameters", GLAppearanceBackend::RadialGlow},
    };
    for (const Case& c : cases) {
        const int id = toInt(c.row->effect);
        EXPECT_EQ(id, c.number) << c.element;
        // The addresses are compared, not the contents: the lookup gives the very row that
        // registration handed out.
        EXPECT_EQ(shaderLookRow(id), c.row) << c.element;
        EXPECT_TRUE(hasParameterSet(id)) << c.element;
        EXPECT_TRUE(effectDrawsLook(id)) << c.element;
        EXPECT_EQ(effectCategory(id), int(c.category)) << c.element;
        EXPECT_EQ(effectElementName(id), QLatin1String(c.element));
        // The factory returns a bare pointer, and the caller takes ownership of it.
        std::unique_ptr<GLAppearance> look(createEffectAppearance(id));
        ASSERT_NE(look, nullptr) << c.element;
        EXPECT_EQ(look->typeId(), c.sortedAs) << c.element;
    }

    // The built-in effects keep their order; the looks come after them.
    const std::vector<int> looks{EffectCount, EffectCount + 1};
    std::vector<int> sets = shaderlookstest::numbers(setEffects());
    std::vector<int> record = shaderlookstest::numbers(recordOrderEffects());
    // Without these two checks, end() - 2 on a shorter list would step before its beginning.
    ASSERT_GE(sets.size(), 2u);
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(std::vector<int>(sets.end() - 2, sets.end()), looks);
    EXPECT_EQ(std::vector<int>(record.end() - 2, record.end()), looks);
    // With the two looks cut off the end, what remains must equal the built-in lists, element by
    // element and in the same order.
    sets.resize(sets.size() - 2);
    record.resize(record.size() - 2);
    EXPECT_EQ(sets, shaderlookstest::numbers({parameterEffects.begin(), parameterEffects.end()}));
    EXPECT_EQ(record, shaderlookstest::numbers({recordEffects.begin(), recordEffects.end()}));

    // The random effects may draw each among its own category only.
    EXPECT_EQ(shaderlookstest::numbers(effectsOf({EffectType::Special})),
              (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, EffectCount}));
    // Six built-in structures and the ribbon make seven, as ten special fillings and the checker
    // make eleven above. The parentheses around the expected vector keep the macro from splitting
    // it at its commas.
    EXPECT_EQ(shaderlookstest::numbers(effectsOf({EffectType::Structure})),
              (std::vector<int>{16, 17, 18, 19, 20, 21, EffectCount + 1}));
}

TEST(ShaderLooks, TheDescriptorGivesEachValueItsLabelDefaultAndRange)
{
    const ShaderLookRow* row = shaderlookstest::registeredLooks().first;
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->uniforms.size(), 2u);
    // The row's order is the order of positions by which a parameter set addresses its values: the
    // colour is 0 and the cells 1.
    const ShaderLookUniform& color = row->uniforms[0];
    EXPECT_EQ(color.uniform, "color");
    EXPECT_EQ(color.label, QStringLiteral("Color"));
    EXPECT_EQ(color.components, 4);
    EXPECT_EQ(color.defaultValue, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(color.minimum, glm::vec4(0.0f));
    EXPECT_EQ(color.maximum, glm::vec4(1.0f));
    const ShaderLookUniform& cells = row->uniforms[1];
    EXPECT_EQ(cells.uniform, "cells");
    EXPECT_EQ(cells.label, QStringLiteral("Cells"));
    EXPECT_EQ(cells.components, 1);
    // For a single number x alone is compared, whereas the colour's default and range count in all
    // four components.
    EXPECT_FLOAT_EQ(cells.defaultValue.x, 2.0f);
    EXPECT_FLOAT_EQ(cells.minimum.x, 1.0f);
    EXPECT_FLOAT_EQ(cells.maximum.x, 16.0f);
}

TEST(ShaderLooks, ALookThatCannotBeUsedIsRefusedAndNothingIsAdded)
{
    // The looks must be registered before the cases run: the case that changes nothing is refused
    // because its element is already taken.
    ASSERT_NE(shaderlookstest::registeredLooks().second, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString noValues = dir.filePath(QStringLiteral("novalues.xml"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.xml"));
    // The first text is well-formed, but its one uniform has two components and so is neither a
    // number nor a colour. The second never closes its elements, so it can't be parsed.
    for (const auto& [path, text] : {std::pair{noValues, QByteArray("<SHADER><UNIFORM name=\"tex\"><DEFAULT_VAL>{0, 0}</DEFAULT_VAL></UNIFORM></SHADER>")},
                                     std::pair{damaged, QByteArray("<SHADER><UNIFORM name=\"a\">")}}) {
        // The file is closed when this local goes out of scope at the end of each pass, so its
        // text is on disk before a registration reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    struct Case
    {
        const char* why;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer. That is why the two paths are handed in as arguments.
        void (*change)(ShaderLookSpec&, const QString& noValues, const QString& damaged);
    };
    const Case cases[] = {
        {"the colours' category",
         [](ShaderLookSpec& s, const QString&, const QString&) { s.category = EffectType::Color; }},
        {"the rotation's category",
         [](ShaderLookSpec& s, const QString&, const QString&) { s.category = EffectType::Rotation; }},
        {"no title", [](ShaderLookSpec& s, const QString&, const QString&) { s.title.clear(); }},
        {"a built-in effect's element",
         [](ShaderLookSpec& s, const QString&, const QString&) { s.element = QStringLiteral("borderEffectParameters"); }},
        {"the element of a registered look", [](ShaderLookSpec&, const QString&, const QString&) {}},
        {"a missing descriptor",
         [](ShaderLookSpec& s, const QString&, const QString&) {
             // The last three cases take an element that no look uses, so that the refusal comes
             // from the descriptor and not from a name already taken.
             s.element = QStringLiteral("otherEffectParameters");
             s.descriptor = QStringLiteral("/nonexistent/look.xml");
         }},
        {"a descriptor without numbers or colours",
         [](ShaderLookSpec& s, const QString& none, const QString&) {
             s.element = QStringLiteral("otherEffectParameters");
             s.descriptor = none;
         }},
        {"a damaged descriptor",
         [](ShaderLookSpec& s, const QString&, const QString& bad) {
             s.element = QStringLiteral("otherEffectParameters");
             s.descriptor = bad;
         }},
    };
    // Counted after both looks are in, so it is also the number the next accepted look would take.
    const int before = effectCount();
    for (const Case& c : cases) {
        // Each case starts from a new copy of the checker's specification, so one change doesn't
        // leak into the next.
        ShaderLookSpec spec = test::checkerLookSpec();
        c.change(spec, noValues, damaged);
        EXPECT_EQ(registerShaderLook(spec), -1) << c.why;
        EXPECT_EQ(effectCount(), before) << c.why;
        // The count alone could hide a row left behind by a half-done registration. With two looks
        // this asks for EffectCount + 2, the place where such a row would stand.
        EXPECT_EQ(shaderLookRow(before), nullptr) << c.why;
    }
}
