// Looks of shader files added at start-up, in the started main window, one
// of each category that offers them: the look's button in its category's
// selector switches the group's effect of that category to it, its page
// section edits its values (one undo step each) and the frame draws them
// over the group's colour filling, a preset of the category holds it, and
// a saved project writes it and reads it back with the same values and the
// same picture.

#include "app/support_checkerlook.h"
#include "app/support_mainwindowfixture.h"

#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/shaderlooksection.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/presets/preset.h"
#include "app/presets/presettarget.h"
#include "src/interface/learnablecontrols.h"

#include <QLabel>
#include <QTemporaryDir>

#include <glm/vec4.hpp>

#include <cmath>
#include <functional>

using namespace OV2;
using namespace OV2::test;

namespace shaderlooksmainwindow {

// The values of both fixture looks: a colour, then the number a key steps.
constexpr int Color = 0;
constexpr int Stepped = 1;

// The colour the frame shows at a canvas position.
using FrameAt = std::function<QColor(Coordinates)>;

// The look's red, or the blue of the colour filling under it.
bool red(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
bool blue(const QColor& c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// The test's face is a right triangle of side 1.6 with its right angle at
// (-0.9, -0.9).
//
// The checker's cells split the canvas at its centre: with two cells a side
// the lower left cell is red and the lower right one clear, the filling
// showing; with one cell the whole face is red.
bool checkerShows(const FrameAt& at, float cells)
{
    const Coordinates lowerLeft{-0.6f, -0.6f}, lowerRight{0.15f, -0.6f};
    return red(at(lowerLeft)) && (cells == 1.f ? red(at(lowerRight)) : blue(at(lowerRight)));
}
// The ribbon lays a band of its thickness inside the outline: 0.05 inside
// the lower edge is always in it, 0.25 inside only with a thickness above
// 0.25, and the middle of the face, 0.45 from every edge, shows the filling.
bool ribbonShows(const FrameAt& at, float thickness)
{
    const Coordinates nearEdge{-0.2f, -0.85f}, inside{-0.2f, -0.65f}, middle{-0.45f, -0.45f};
    return red(at(nearEdge)) && (thickness > 0.25f ? red(at(inside)) : blue(at(inside))) && blue(at(middle));
}

struct LookCase
{
    const char* name;
    const ShaderLookRow* (*look)();
    EffectType category;
    // The category's effect on before the look's button is clicked.
    Effect replaced;
    const char* button;
    const char* title;
    const char* element;
    const char* steppedLabel;
    PresetType preset;
    // The stepped value's range, default and value one step down.
    float minimum, maximum, byDefault, stepped;
    bool (*shows)(const FrameAt&, float);
};

const LookCase kCases[] = {
    {"special", &checkerLook, EffectType::Special, Effect::FillInside, "pb_look_checker", "Checker",
     "<checkerEffectParameters>", "Cells", PresetType::SpecialEffectPreset, 1.f, 16.f, 2.f, 1.f, &checkerShows},
    {"structure", &ribbonLook, EffectType::Structure, Effect::StructRadialGlow, "pb_look_ribbon", "Ribbon",
     "<ribbonEffectParameters>", "Thickness", PresetType::StructureEffectPreset, 0.f, 1.f, 0.3f, 0.2f,
     &ribbonShows},
};

class ShaderLookInMainWindow : public StartedMainWindowTest, public ::testing::WithParamInterface<LookCase>
{
protected:
    void SetUp() override
    {
        // Registered before the window makes its first group, as the
        // program registers its looks, in one order whichever case runs.
        ASSERT_NE(checkerLook(), nullptr);
        ASSERT_NE(ribbonLook(), nullptr);
        look = GetParam().look();
        StartedMainWindowTest::SetUp();
    }

    static OV_GroupContent* firstGroup() { return edited().groupContents().front(); }
    ShaderLookParameters* set(GroupEffectsBackend& fx) const
    {
        return dynamic_cast<ShaderLookParameters*>(fx.effectParameters(look->effect));
    }
    bool framed(float stepped)
    {
        return spinUntil([&] {
            const QImage frame = renderedFrame();
            return !frame.isNull()
                && GetParam().shows([&frame](Coordinates p) { return frame.pixelColor(framePixel(frame, p)); },
                                    stepped);
        });
    }
    // The category's selector, the effect its page shows and the look's
    // section there.
    static OV_EffectModeSelector* selector(EffectsPanel& panel, EffectType category)
    {
        if (category == EffectType::Special)
            return panel.fillingPage()->specialModeSelector();
        return panel.transformationPage()->form()->widget_structureMode;
    }
    static int shownEffect(EffectsPanel& panel, EffectType category)
    {
        if (category == EffectType::Special)
            return panel.fillingPage()->specialMode();
        return toInt(panel.transformationPage()->displayedEffect());
    }
    ShaderLookSection* section(EffectsPanel& panel, EffectType category) const
    {
        if (category == EffectType::Special)
            return panel.fillingPage()->shaderLookSection(look->effect);
        return panel.transformationPage()->shaderLookSection(look->effect);
    }

    const ShaderLookRow* look = nullptr;
};

TEST_P(ShaderLookInMainWindow, IsChosenEditedHeldByPresetsSavedAndDrawn)
{
    const LookCase& c = GetParam();
    ASSERT_NE(look, nullptr);
    OV_GroupContent* group = firstGroup();
    edited().setCurrentGroup(group->groupId);
    // One face over all test positions: its right angle low on the left.
    ASSERT_FALSE(addFace(group->groupId, -0.9f, -0.9f, 1.6f).isNull());
    GroupEffectsBackend* fx = group->groupEffectsBackend();
    fx->setPlainColor(glm::vec4(0.f, 0.f, 1.f, 1.f));
    int on = 0;
    for (Effect e : {Effect::PlainColorNormal, c.replaced})
        fx->toggleEffect(e, true, [&on](bool) { ++on; });
    ASSERT_TRUE(spinUntil([&] { return on == 2 && fx->hasEffect(c.replaced); }));

    // The panel: the look's button after the built-in ones, and a click on
    // it switches the category's effect to the look; the colour filling
    // stays.
    EffectsPanel* panel = showEffectsPanel();
    ASSERT_NE(panel, nullptr);
    panel->showEffectCategory(c.category);
    OV_EffectModeSelector* modes = selector(*panel, c.category);
    ASSERT_NE(modes, nullptr);
    LearnablePushButton* button = modes->buttonOfMode(toInt(look->effect));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QLatin1String(c.button));
    EXPECT_EQ(modes->modeButton(modes->buttonCount() - 1), button) << "after the built-in buttons";
    EXPECT_EQ(button->toolTip(), QLatin1String(c.title));
    ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fx->hasEffect(look->effect) && !fx->hasEffect(c.replaced); }));
    EXPECT_TRUE(fx->hasEffect(Effect::PlainColorNormal));
    EXPECT_EQ(shownEffect(*panel, c.category), toInt(look->effect));
    EXPECT_EQ(modes->titleBar()->title(), QLatin1String(c.title));
    EXPECT_TRUE(framed(c.byDefault)) << "the look's defaults";

    // Its page section: one editor per value, from the descriptor.
    ShaderLookSection* lookSection = section(*panel, c.category);
    ASSERT_NE(lookSection, nullptr);
    ASSERT_TRUE(spinUntil([&] { return lookSection->isVisible(); }));
    ASSERT_EQ(lookSection->editorCount(), 2);
    EXPECT_EQ(lookSection->label(Color)->text(), QStringLiteral("Color"));
    EXPECT_EQ(lookSection->label(Stepped)->text(), QLatin1String(c.steppedLabel));
    ASSERT_NE(lookSection->colorEditor(Color), nullptr);
    EXPECT_EQ(lookSection->colorEditor(Color)->value(), glm::vec4(1.f, 0.f, 0.f, 1.f));
    OV_CustomSpinBox* box = lookSection->numberEditor(Stepped);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->minimum(), c.minimum);
    EXPECT_FLOAT_EQ(box->maximum(), c.maximum);
    EXPECT_FLOAT_EQ(box->value(), c.byDefault);

    // A step down on the box: in the set, the frame and one undo step.
    auto steppedIs = [&](float v) { return set(*fx) && std::abs(set(*fx)->value(Stepped).x - v) < 1e-4f; };
    const std::size_t steps = undo().doneCount();
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return steppedIs(c.stepped); }));
    EXPECT_TRUE(framed(c.stepped));
    EXPECT_EQ(undo().doneCount(), steps + 1);
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return steppedIs(c.byDefault) && std::abs(box->value() - c.byDefault) < 1e-4f; }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return steppedIs(c.stepped) && std::abs(box->value() - c.stepped) < 1e-4f; }));

    // A preset of the category holds the look and its values.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto* target = dynamic_cast<EffectPresetTarget*>(fx->presetTarget(int(c.preset)));
    ASSERT_NE(target, nullptr);
    std::unique_ptr<EffectPreset> captured = target->createPresetFrom();
    ASSERT_TRUE(captured && captured->blueprint());
    const QString presetPath = dir.filePath(QStringLiteral("One step down"));
    ASSERT_TRUE(captured->saveToFile(presetPath));
    EffectPreset preset(c.preset);
    ASSERT_TRUE(preset.initFromFile(presetPath));
    ASSERT_TRUE(preset.blueprint()->hasEffect(look->effect));
    fx->setShaderLookValue(look->effect, Stepped, glm::vec4(c.maximum));
    fx->toggleEffect(look->effect, false, [](bool) {});
    ASSERT_TRUE(spinUntil([&] { return !fx->hasEffect(look->effect); }));
    bool applied = false;
    target->applyPreset(&preset, false, [&applied] { applied = true; });
    ASSERT_TRUE(spinUntil([&] { return applied && fx->hasEffect(look->effect); }));
    EXPECT_TRUE(steppedIs(c.stepped)) << "the preset's value";
    EXPECT_TRUE(framed(c.stepped));

    // Saved, the project writes the look's set under its element and
    // uniforms; opened again, the group has the look with the same values
    // and the frame draws it.
    fx->setShaderLookValue(look->effect, Color, glm::vec4(0.875f, 0.125f, 0.125f, 1.f));
    ProjectManager* projects = window->projectManager();
    const QString folder = dir.filePath(QStringLiteral("show"));
    const QString path = folder + QStringLiteral("/show.ov");
    ASSERT_TRUE(ProjectManager::createProjectFolder(folder, QStringLiteral("show")));
    ASSERT_TRUE(projects->writeProjectFile(path));
    const QByteArray saved = readAll(path);
    EXPECT_TRUE(saved.contains(c.element)) << "the look's set is saved";
    bool loaded = false;
    projects->openProject(path, [&loaded] { loaded = true; });
    ASSERT_TRUE(spinUntil([&] { return loaded; }, 60000));
    ASSERT_TRUE(spinUntil([&] {
        GroupEffectsBackend* b = edited().groupContents().empty() ? nullptr : firstGroup()->groupEffectsBackend();
        return b && b->hasEffect(look->effect);
    }));
    ShaderLookParameters* reopened = set(*firstGroup()->groupEffectsBackend());
    ASSERT_NE(reopened, nullptr);
    EXPECT_NEAR(reopened->value(Stepped).x, c.stepped, 1e-4f);
    EXPECT_EQ(reopened->value(Color), glm::vec4(0.875f, 0.125f, 0.125f, 1.f));
    EXPECT_TRUE(framed(c.stepped)) << "the reopened project draws the look";
    const QString again = folder + QStringLiteral("/again.ov");
    ASSERT_TRUE(projects->writeProjectFile(again));
    EXPECT_EQ(readAll(again), saved) << "the reopened project saves the same";
}

INSTANTIATE_TEST_SUITE_P(Categories, ShaderLookInMainWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

} // namespace shaderlooksmainwindow
