// A look of shader files added at start-up, in the started main window: its
// button in the special fillings' selector switches the group's special
// fill to it, its page section edits its values (one undo step each) and
// the frame draws them, a special-fill preset holds it, and a saved project
// writes it and reads it back with the same values and the same picture.

#include "app/support_checkerlook.h"
#include "app/support_mainwindowfixture.h"

#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/shaderlooksection.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/presets/preset.h"
#include "app/presets/presettarget.h"
#include "src/interface/learnablecontrols.h"

#include <QLabel>
#include <QTemporaryDir>

#include <glm/vec4.hpp>

using namespace OV2;
using namespace OV2::test;

namespace shaderlooksmainwindow {

constexpr int Color = 0;
constexpr int Cells = 1;

class ShaderLookInMainWindow : public StartedMainWindowTest
{
protected:
    void SetUp() override
    {
        // Registered before the window makes its first group, as the
        // program registers its looks.
        look = checkerLook();
        ASSERT_NE(look, nullptr);
        StartedMainWindowTest::SetUp();
    }

    static OV_GroupContent* firstGroup() { return edited().groupContents().front(); }
    ShaderLookParameters* set(GroupEffectsBackend& fx) const
    {
        return dynamic_cast<ShaderLookParameters*>(fx.effectParameters(look->effect));
    }
    // Red, and not red, where the frame shows these canvas positions.
    static bool redAt(const QImage& frame, Coordinates canvas)
    {
        const QColor c = frame.pixelColor(framePixel(frame, canvas));
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
    // The checker's cells split the canvas at its centre: with two cells a
    // side the lower left cell is coloured and the lower right one clear;
    // with one cell the whole face is coloured.
    bool framed(int cells)
    {
        return spinUntil([&] {
            const QImage frame = renderedFrame();
            return !frame.isNull() && redAt(frame, lowerLeft) && redAt(frame, lowerRight) == (cells == 1);
        });
    }

    const ShaderLookRow* look = nullptr;
    // Inside the one face the test draws, on either side of the centre.
    const Coordinates lowerLeft{-0.6f, -0.6f};
    const Coordinates lowerRight{0.15f, -0.6f};
};

TEST_F(ShaderLookInMainWindow, IsChosenEditedHeldByPresetsSavedAndDrawn)
{
    OV_GroupContent* group = firstGroup();
    edited().setCurrentGroup(group->groupId);
    // One face over both test positions: its right angle low on the left.
    ASSERT_FALSE(addFace(group->groupId, -0.9f, -0.9f, 1.6f).isNull());
    GroupEffectsBackend* fx = group->groupEffectsBackend();
    bool on = false;
    fx->toggleEffect(Effect::FillInside, true, [&on](bool) { on = true; });
    ASSERT_TRUE(spinUntil([&] { return on && fx->hasEffect(Effect::FillInside); }));

    // The panel: the look's button after the built-in ones, and a click on
    // it switches the special fill from Inside to the look.
    EffectsPanel* panel = showEffectsPanel();
    ASSERT_NE(panel, nullptr);
    panel->showEffectCategory(EffectType::Special);
    OV_EffectGroup_Filling* page = panel->fillingPage();
    ASSERT_NE(page, nullptr);
    OV_Widget_FillSpecial* selector = page->specialModeSelector();
    LearnablePushButton* button = selector->buttonOfMode(toInt(look->effect));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("pb_look_checker"));
    EXPECT_EQ(selector->modeButton(selector->buttonCount() - 1), button) << "after the built-in buttons";
    EXPECT_EQ(button->toolTip(), QStringLiteral("Checker"));
    ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fx->hasEffect(look->effect) && !fx->hasEffect(Effect::FillInside); }));
    EXPECT_EQ(page->specialMode(), toInt(look->effect));
    EXPECT_EQ(selector->titleBar()->title(), QStringLiteral("Checker"));
    EXPECT_TRUE(framed(2)) << "the look's defaults: two cells a side";

    // Its page section: one editor per value, from the descriptor.
    ShaderLookSection* section = page->shaderLookSection(look->effect);
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(spinUntil([&] { return section->isVisible(); }));
    ASSERT_EQ(section->editorCount(), 2);
    EXPECT_EQ(section->label(Color)->text(), QStringLiteral("Color"));
    EXPECT_EQ(section->label(Cells)->text(), QStringLiteral("Cells"));
    ASSERT_NE(section->colorEditor(Color), nullptr);
    EXPECT_EQ(section->colorEditor(Color)->value(), glm::vec4(1.f, 0.f, 0.f, 1.f));
    OV_CustomSpinBox* cells = section->numberEditor(Cells);
    ASSERT_NE(cells, nullptr);
    EXPECT_FLOAT_EQ(cells->minimum(), 1.f);
    EXPECT_FLOAT_EQ(cells->maximum(), 16.f);
    EXPECT_FLOAT_EQ(cells->value(), 2.f);

    // A step down on the box: one cell, in the set, the frame and one undo
    // step.
    const std::size_t steps = undo().doneCount();
    QTest::keyClick(cells, Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return set(*fx) && set(*fx)->value(Cells).x == 1.f; }));
    EXPECT_TRUE(framed(1));
    EXPECT_EQ(undo().doneCount(), steps + 1);
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return set(*fx)->value(Cells).x == 2.f && cells->value() == 2.f; }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return set(*fx)->value(Cells).x == 1.f && cells->value() == 1.f; }));

    // A special-fill preset holds the look and its values.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto* special = dynamic_cast<EffectPresetTarget*>(fx->presetTarget(int(PresetType::SpecialEffectPreset)));
    ASSERT_NE(special, nullptr);
    std::unique_ptr<EffectPreset> captured = special->createPresetFrom();
    ASSERT_TRUE(captured && captured->blueprint());
    const QString presetPath = dir.filePath(QStringLiteral("One checker"));
    ASSERT_TRUE(captured->saveToFile(presetPath));
    EffectPreset preset(PresetType::SpecialEffectPreset);
    ASSERT_TRUE(preset.initFromFile(presetPath));
    ASSERT_TRUE(preset.blueprint()->hasEffect(look->effect));
    fx->setShaderLookValue(look->effect, Cells, glm::vec4(5.f));
    fx->toggleEffect(look->effect, false, [](bool) {});
    ASSERT_TRUE(spinUntil([&] { return !fx->hasEffect(look->effect); }));
    bool applied = false;
    special->applyPreset(&preset, false, [&applied] { applied = true; });
    ASSERT_TRUE(spinUntil([&] { return applied && fx->hasEffect(look->effect); }));
    EXPECT_FLOAT_EQ(set(*fx)->value(Cells).x, 1.f) << "the preset's value";
    EXPECT_TRUE(framed(1));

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
    EXPECT_TRUE(saved.contains("<checkerEffectParameters>")) << "the look's set is saved";
    bool loaded = false;
    projects->openProject(path, [&loaded] { loaded = true; });
    ASSERT_TRUE(spinUntil([&] { return loaded; }, 60000));
    ASSERT_TRUE(spinUntil([&] {
        GroupEffectsBackend* b = edited().groupContents().empty() ? nullptr : firstGroup()->groupEffectsBackend();
        return b && b->hasEffect(look->effect);
    }));
    ShaderLookParameters* reopened = set(*firstGroup()->groupEffectsBackend());
    ASSERT_NE(reopened, nullptr);
    EXPECT_FLOAT_EQ(reopened->value(Cells).x, 1.f);
    EXPECT_EQ(reopened->value(Color), glm::vec4(0.875f, 0.125f, 0.125f, 1.f));
    EXPECT_TRUE(framed(1)) << "the reopened project draws the look";
    const QString again = folder + QStringLiteral("/again.ov");
    ASSERT_TRUE(projects->writeProjectFile(again));
    EXPECT_EQ(readAll(again), saved) << "the reopened project saves the same";
}

} // namespace shaderlooksmainwindow
