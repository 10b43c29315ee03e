// Looks of shader files: a registered look is numbered past the built-in
// effects and joins the effect lists, its descriptor gives its values, and
// a look that cannot be used is refused whole.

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

std::vector<int> numbers(const std::vector<Effect>& effects)
{
    std::vector<int> out;
    for (Effect e : effects)
        out.push_back(toInt(e));
    return out;
}

} // namespace shaderlookstest

TEST(ShaderLooks, ARegisteredLookIsNumberedPastTheBuiltInEffectsAndJoinsTheirLists)
{
    const ShaderLookRow* row = test::checkerLook();
    ASSERT_NE(row, nullptr);
    const int id = toInt(row->effect);
    EXPECT_EQ(id, EffectCount) << "the first free number";
    EXPECT_EQ(effectCount(), EffectCount + 1);
    EXPECT_EQ(shaderLookRow(id), row);
    EXPECT_EQ(shaderLookRow(toInt(Effect::FillMosaic)), nullptr);
    EXPECT_EQ(shaderLookRow(id + 1), nullptr);

    EXPECT_TRUE(hasParameterSet(id));
    EXPECT_TRUE(effectDrawsLook(id));
    EXPECT_FALSE(effectDrawsLook(toInt(Effect::Snake)));
    EXPECT_EQ(effectCategory(id), int(EffectType::Special));
    EXPECT_EQ(effectElementName(id), QStringLiteral("checkerEffectParameters"));

    // The built-in effects keep their order; the look comes after them.
    std::vector<int> sets = shaderlookstest::numbers(setEffects());
    std::vector<int> record = shaderlookstest::numbers(recordOrderEffects());
    ASSERT_FALSE(sets.empty());
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(sets.back(), id);
    EXPECT_EQ(record.back(), id);
    sets.pop_back();
    record.pop_back();
    EXPECT_EQ(sets, shaderlookstest::numbers({parameterEffects.begin(), parameterEffects.end()}));
    EXPECT_EQ(record, shaderlookstest::numbers({recordEffects.begin(), recordEffects.end()}));

    // The random effects may draw it among the special fillings only.
    const std::vector<int> special = shaderlookstest::numbers(effectsOf({EffectType::Special}));
    EXPECT_EQ(special, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, id}));
    EXPECT_EQ(shaderlookstest::numbers(effectsOf({EffectType::Structure})),
              (std::vector<int>{16, 17, 18, 19, 20, 21}));

    // The renderer makes the look of its number.
    std::unique_ptr<GLAppearance> look(createEffectAppearance(id));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->typeId(), ShaderFilesLook::kTypeId);
}

TEST(ShaderLooks, TheDescriptorGivesEachValueItsLabelDefaultAndRange)
{
    const ShaderLookRow* row = test::checkerLook();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->uniforms.size(), 2u);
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
    EXPECT_FLOAT_EQ(cells.defaultValue.x, 2.0f);
    EXPECT_FLOAT_EQ(cells.minimum.x, 1.0f);
    EXPECT_FLOAT_EQ(cells.maximum.x, 16.0f);
}

TEST(ShaderLooks, ALookThatCannotBeUsedIsRefusedAndNothingIsAdded)
{
    ASSERT_NE(test::checkerLook(), nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString noValues = dir.filePath(QStringLiteral("novalues.xml"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.xml"));
    for (const auto& [path, text] : {std::pair{noValues, QByteArray("<SHADER><UNIFORM name=\"tex\"><DEFAULT_VAL>{0, 0}</DEFAULT_VAL></UNIFORM></SHADER>")},
                                     std::pair{damaged, QByteArray("<SHADER><UNIFORM name=\"a\">")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    struct Case
    {
        const char* why;
        void (*change)(ShaderLookSpec&, const QString& noValues, const QString& damaged);
    };
    const Case cases[] = {
        {"the colours' category",
         [](ShaderLookSpec& s, const QString&, const QString&) { s.category = EffectType::Color; }},
        {"the structures' category",
         [](ShaderLookSpec& s, const QString&, const QString&) { s.category = EffectType::Structure; }},
        {"no title", [](ShaderLookSpec& s, const QString&, const QString&) { s.title.clear(); }},
        {"a built-in effect's element",
         [](ShaderLookSpec& s, const QString&, const QString&) { s.element = QStringLiteral("borderEffectParameters"); }},
        {"the element of a registered look", [](ShaderLookSpec&, const QString&, const QString&) {}},
        {"a missing descriptor",
         [](ShaderLookSpec& s, const QString&, const QString&) {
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
    const int before = effectCount();
    for (const Case& c : cases) {
        ShaderLookSpec spec = test::checkerLookSpec();
        c.change(spec, noValues, damaged);
        EXPECT_EQ(registerShaderLook(spec), -1) << c.why;
        EXPECT_EQ(effectCount(), before) << c.why;
        EXPECT_EQ(shaderLookRow(before), nullptr) << c.why;
    }
}
