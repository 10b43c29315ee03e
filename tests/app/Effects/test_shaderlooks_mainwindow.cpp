// Looks of shader files added at start-up, in the started main window, one
// of each category that offers them: the look's button in its category's
// selector switches the group's effect of that category to it, its page
// section edits its values (one undo step each) and the frame draws them
// over the group's colour filling, a preset of the category holds it, and
// a saved project writes it and reads it back with the same values and the
// same picture. A look's number is animable like the built-in looks'
// numbers (an LFO moves the picture and comes back with the project) and
// its editor answers a binding to its learn name; its colour is animable
// like the built-in looks' colours; a change of an LFO's phase is one undo
// step; the snake dims a special
// look whose descriptor declares the snake's opacity, and only such a look;
// a structure look whose descriptor declares strokes and waves draws that
// many copies.

#include "app/support_checkerlook.h"
#include "app/support_mainwindowfixture.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/shaderlooksection.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/presets/preset.h"
#include "app/presets/presettarget.h"
#include "src/interface/learnablebase.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/binding.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QFileInfo>
#include <QTemporaryDir>

#include <glm/vec4.hpp>

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <optional>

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
    // The learn name of the stepped value's editor.
    const char* learnName;
    // A point of the face that is red for some values of the stepped
    // number and shows the filling for others.
    Coordinates probe;
    // A point of the face that is red at the look's defaults.
    Coordinates lookProbe;
};

const LookCase kCases[] = {
    {"special", &checkerLook, EffectType::Special, Effect::FillInside, "pb_look_checker", "Checker",
     "<checkerEffectParameters>", "Cells", PresetType::SpecialEffectPreset, 1.f, 16.f, 2.f, 1.9f, &checkerShows,
     "SelectedSeq / SelectedGroup / Filling / Special / Checker / Cells", {0.15f, -0.6f}, {-0.6f, -0.6f}},
    {"structure", &ribbonLook, EffectType::Structure, Effect::StructRadialGlow, "pb_look_ribbon", "Ribbon",
     "<ribbonEffectParameters>", "Thickness", PresetType::StructureEffectPreset, 0.f, 1.f, 0.3f, 0.29f,
     &ribbonShows, "SelectedSeq / SelectedGroup / Transformation / Structure / Ribbon / Thickness",
     {-0.2f, -0.65f}, {-0.2f, -0.85f}},
};

// The started main window with the fixture looks, registered before the
// window makes its first group, as the program registers its looks, in one
// order whichever test runs.
class LooksInMainWindow : public StartedMainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(checkerLook(), nullptr);
        ASSERT_NE(ribbonLook(), nullptr);
        ASSERT_NE(veilLook(), nullptr);
        ASSERT_NE(ringsLook(), nullptr);
        StartedMainWindowTest::SetUp();
    }
};

class ShaderLookInMainWindow : public LooksInMainWindow, public ::testing::WithParamInterface<LookCase>
{
protected:
    void SetUp() override
    {
        LooksInMainWindow::SetUp();
        look = GetParam().look();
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

    // In the first group, made current: one face over all test positions
    // (its right angle low on the left) with a blue colour filling and the
    // category's built-in effect on.
    void faceUnderFilling(GroupEffectsBackend*& fx)
    {
        OV_GroupContent* group = firstGroup();
        edited().setCurrentGroup(group->groupId);
        ASSERT_FALSE(addFace(group->groupId, -0.9f, -0.9f, 1.6f).isNull());
        GroupEffectsBackend* b = group->groupEffectsBackend();
        b->setPlainColor(glm::vec4(0.f, 0.f, 1.f, 1.f));
        int on = 0;
        for (Effect e : {Effect::PlainColorNormal, GetParam().replaced})
            b->toggleEffect(e, true, [&on](bool) { ++on; });
        ASSERT_TRUE(spinUntil([&] { return on == 2 && b->hasEffect(GetParam().replaced); }));
        fx = b;
    }
    // The face, a blue colour filling and the look switched on by its
    // button, its section shown.
    void switchOn(GroupEffectsBackend*& fx, ShaderLookSection*& lookSection)
    {
        const LookCase& c = GetParam();
        fx = nullptr;
        faceUnderFilling(fx);
        ASSERT_NE(fx, nullptr);
        EffectsPanel* panel = showEffectsPanel();
        ASSERT_NE(panel, nullptr);
        panel->showEffectCategory(c.category);
        LearnablePushButton* button = selector(*panel, c.category)->buttonOfMode(toInt(look->effect));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return fx->hasEffect(look->effect) && set(*fx); }));
        lookSection = section(*panel, c.category);
        ASSERT_NE(lookSection, nullptr);
        ASSERT_TRUE(spinUntil([&] { return lookSection->isVisible(); }));
        ASSERT_NE(lookSection->numberEditor(Stepped), nullptr);
    }
    // The probe shows the look's red in some frame and the filling in
    // another.
    bool probeMoves() { return moves(GetParam().probe); }
    bool moves(Coordinates probe)
    {
        bool redSeen = false, fillingSeen = false;
        return spinUntil([&] {
            const QImage frame = renderedFrame();
            if (frame.isNull())
                return false;
            const QColor at = frame.pixelColor(framePixel(frame, probe));
            redSeen = redSeen || red(at);
            fillingSeen = fillingSeen || blue(at);
            return redSeen && fillingSeen;
        });
    }
    // The project saved, opened again; the reopened group's set, null when
    // it lost the look.
    ShaderLookParameters* saveAndReopen(const QString& path)
    {
        ProjectManager* projects = window->projectManager();
        const QString folder = QFileInfo(path).absolutePath();
        if (!ProjectManager::createProjectFolder(folder, QFileInfo(path).completeBaseName())
            || !projects->writeProjectFile(path))
            return nullptr;
        bool loaded = false;
        projects->openProject(path, [&loaded] { loaded = true; });
        if (!spinUntil([&] { return loaded; }, 60000))
            return nullptr;
        if (!spinUntil([&] {
                GroupEffectsBackend* b = edited().groupContents().empty() ? nullptr : firstGroup()->groupEffectsBackend();
                return b && b->hasEffect(look->effect) && set(*b);
            }))
            return nullptr;
        return set(*firstGroup()->groupEffectsBackend());
    }
    // The open project saved again beside the file at `path`; what it wrote.
    QByteArray savedAgain(const QString& path)
    {
        const QString again = QFileInfo(path).absolutePath() + QStringLiteral("/again.ov");
        EXPECT_TRUE(window->projectManager()->writeProjectFile(again));
        return readAll(again);
    }

    const ShaderLookRow* look = nullptr;
};

TEST_P(ShaderLookInMainWindow, IsChosenEditedHeldByPresetsSavedAndDrawn)
{
    const LookCase& c = GetParam();
    ASSERT_NE(look, nullptr);
    GroupEffectsBackend* fx = nullptr;
    faceUnderFilling(fx);
    ASSERT_NE(fx, nullptr);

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
    // The category's looks are the last buttons, in the order they came.
    std::vector<LearnablePushButton*> looks;
    for (const ShaderLookRow& row : shaderLookRows())
        if (row.spec.category == c.category)
            looks.push_back(modes->buttonOfMode(toInt(row.effect)));
    ASSERT_LE(looks.size(), std::size_t(modes->buttonCount()));
    for (std::size_t k = 0; k < looks.size(); ++k)
        EXPECT_EQ(modes->modeButton(modes->buttonCount() - int(looks.size() - k)), looks[k])
            << "after the built-in buttons";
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
    EXPECT_EQ(lookSection->labelText(Color), QStringLiteral("Color"));
    EXPECT_EQ(lookSection->labelText(Stepped), QLatin1String(c.steppedLabel));
    ASSERT_NE(lookSection->colorEditor(Color), nullptr);
    EXPECT_EQ(lookSection->colorEditor(Color)->value(), glm::vec4(1.f, 0.f, 0.f, 1.f));
    // The number is the animable editor, in steps of the section's step.
    OV_Widget_SlidersMode* sliders = lookSection->numberEditor(Stepped);
    ASSERT_NE(sliders, nullptr);
    const float k = lookSection->stepOf(Stepped);
    EXPECT_NEAR(sliders->slider()->minimum() * k, c.minimum, 1e-4f);
    EXPECT_NEAR(sliders->slider()->maximum() * k, c.maximum, 1e-4f);
    EXPECT_NEAR(sliders->value() * k, c.byDefault, 1e-4f);
    EXPECT_EQ(sliders->parameterAnimationMode(), 0);
    LearnableDoubleSpinBox* box = sliders->numberBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(spinUntil([&] { return box->isVisible(); }));
    auto boxShows = [&](float v) { return std::abs(sliders->value() * k - v) < 1e-4f; };

    // A step down on the box: in the set, the frame and one undo step.
    auto steppedIs = [&](float v) { return set(*fx) && std::abs(set(*fx)->value(Stepped).x - v) < 1e-4f; };
    const std::size_t steps = undo().doneCount();
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return steppedIs(c.stepped); }));
    EXPECT_TRUE(framed(c.stepped));
    EXPECT_EQ(undo().doneCount(), steps + 1);
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return steppedIs(c.byDefault) && boxShows(c.byDefault); }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return steppedIs(c.stepped) && boxShows(c.stepped); }));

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
    const QString path = dir.filePath(QStringLiteral("show/show.ov"));
    ShaderLookParameters* reopened = saveAndReopen(path);
    const QByteArray saved = readAll(path);
    EXPECT_TRUE(saved.contains(c.element)) << "the look's set is saved";
    ASSERT_NE(reopened, nullptr);
    EXPECT_NEAR(reopened->value(Stepped).x, c.stepped, 1e-4f);
    EXPECT_EQ(reopened->value(Color), glm::vec4(0.875f, 0.125f, 0.125f, 1.f));
    EXPECT_TRUE(framed(c.stepped)) << "the reopened project draws the look";
    EXPECT_EQ(savedAgain(path), saved) << "the reopened project saves the same";
}

// The operator picks an LFO in the number's editor: one undo step, the
// number moves the picture over the frames, and the project brings the LFO
// back.
TEST_P(ShaderLookInMainWindow, AnLfoOnItsNumberMovesThePictureAndComesBackWithTheProject)
{
    GroupEffectsBackend* fx = nullptr;
    ShaderLookSection* lookSection = nullptr;
    ASSERT_NO_FATAL_FAILURE(switchOn(fx, lookSection));
    OV_Widget_SlidersMode* sliders = lookSection->numberEditor(Stepped);
    LearnableComboBox* modes = sliders->modeBox();
    ASSERT_TRUE(spinUntil([&] { return modes->isVisible(); }));
    const AnimableEffectParameter* number = set(*fx)->animable(Stepped);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->animationMode(), 0);

    const std::size_t steps = undo().doneCount();
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return set(*fx)->animable(Stepped)->animationMode() == 1; }));
    EXPECT_EQ(undo().doneCount(), steps + 1) << "the mode is one undo step";
    // Its ends are the descriptor's range.
    EXPECT_NEAR(anyCast<float>(set(*fx)->animable(Stepped)->minValue()), GetParam().minimum, 1e-4f);
    EXPECT_NEAR(anyCast<float>(set(*fx)->animable(Stepped)->maxValue()), GetParam().maximum, 1e-4f);
    EXPECT_TRUE(probeMoves()) << "the LFO moves the picture";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lfo/lfo.ov"));
    ShaderLookParameters* reopened = saveAndReopen(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->animable(Stepped), nullptr);
    EXPECT_EQ(reopened->animable(Stepped)->animationMode(), 1);
    EXPECT_TRUE(probeMoves()) << "the reopened project's LFO moves the picture";
    EXPECT_EQ(savedAgain(path), readAll(path)) << "the reopened project saves the same";
}

// A key bound to the number editor's learn name, applied as a project's
// bindings are: held, it sets the top of the range; released, the bottom;
// the project brings the binding back.
TEST_P(ShaderLookInMainWindow, AKeyBoundToItsNumberSetsItAndComesBackWithTheProject)
{
    const LookCase& c = GetParam();
    GroupEffectsBackend* fx = nullptr;
    ShaderLookSection* lookSection = nullptr;
    ASSERT_NO_FATAL_FAILURE(switchOn(fx, lookSection));
    const QString command = QLatin1String(c.learnName) + QStringLiteral(" / Value");
    ASSERT_TRUE(LearnableBase::learnCommands().contains(command)) << command.toStdString();

    Binding bound;
    bound.command = command;
    binding::Key held(Qt::Key_K);
    held.forceToggle = false;
    held.min = 0.f;
    held.max = 1.f;
    bound.key = held;
    BindingsDialog* dialog = bindingsDialog();
    ASSERT_NE(dialog, nullptr);
    // Whatever happens below, the next test starts with no binding.
    struct Unbind
    {
        BindingsDialog* dialog;
        ~Unbind()
        {
            bool cleared = false;
            dialog->clearAllBindings([&cleared] { cleared = true; });
            EXPECT_TRUE(spinUntil([&] { return cleared; }));
        }
    } unbind{dialog};
    std::optional<std::size_t> unplaced;
    dialog->restoreLoadedBindings({bound}, [&](std::vector<Binding> rest) { unplaced = rest.size(); });
    ASSERT_TRUE(spinUntil([&] { return unplaced.has_value(); }));
    ASSERT_EQ(unplaced, std::size_t(0)) << "the editor's learn name takes the binding";

    auto valueIs = [&](float v) {
        GroupEffectsBackend* b = firstGroup()->groupEffectsBackend();
        return b && set(*b) && std::abs(set(*b)->value(Stepped).x - v) < 1e-3f;
    };
    auto press = [&](float top, float bottom) {
        window->canvas()->setFocus();
        QTest::keyPress(window.get(), Qt::Key_K);
        const bool up = spinUntil([&] { return valueIs(top); });
        QTest::keyRelease(window.get(), Qt::Key_K);
        return up && spinUntil([&] { return valueIs(bottom); });
    };
    EXPECT_TRUE(press(c.maximum, c.minimum)) << "the key moves the value";
    // The bindings dialog lists it, as a project saves them.
    ASSERT_TRUE(spinUntil([&] { return dialog->page<binding::Key>().rowsOfCommand(command).size() == 1; }));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keys/keys.ov"));
    ASSERT_NE(saveAndReopen(path), nullptr);
    EXPECT_TRUE(readAll(path).contains(command.toUtf8())) << "the binding is saved";
    EXPECT_TRUE(spinUntil([&] { return dialog->page<binding::Key>().rowsOfCommand(command).size() == 1; }));
    EXPECT_TRUE(press(c.maximum, c.minimum)) << "the reopened binding moves the value";
}

// The operator picks an LFO in the colour's editor, the built-in pages'
// colour editor: one undo step, the colour fades between its ends (the
// default made transparent and the default) over the frames, and the
// project brings the LFO back. The editor learns under the look's name.
TEST_P(ShaderLookInMainWindow, AnLfoOnItsColourFadesThePictureAndComesBackWithTheProject)
{
    const LookCase& c = GetParam();
    GroupEffectsBackend* fx = nullptr;
    ShaderLookSection* lookSection = nullptr;
    ASSERT_NO_FATAL_FAILURE(switchOn(fx, lookSection));
    OV_Widget_Color* color = lookSection->colorEditor(Color);
    ASSERT_NE(color, nullptr);
    const QString prefix = QString::fromLatin1(c.learnName).section(QStringLiteral(" / "), 0, -2);
    EXPECT_TRUE(LearnableBase::learnCommands().contains(prefix + QStringLiteral(" / Color / Color Tempo Mult.")))
        << "under the page, the look's title and the value's label";
    QComboBox* modes = color->modeBox();
    ASSERT_TRUE(spinUntil([&] { return modes->isVisible(); }));
    EXPECT_EQ(modes->count(), 11) << "fixed, the seven LFOs and the three bands";
    const AnimableEffectParameter* colour = set(*fx)->animable(Color);
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(colour->isColor());
    EXPECT_EQ(colour->animationMode(), 0);
    const glm::vec4 lookRed(1.f, 0.f, 0.f, 1.f);
    EXPECT_EQ(anyCast<glm::vec4>(colour->minValue()), glm::vec4(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(anyCast<glm::vec4>(colour->maxValue()), lookRed);

    const std::size_t steps = undo().doneCount();
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return set(*fx)->animable(Color)->animationMode() == 1; }));
    EXPECT_EQ(undo().doneCount(), steps + 1) << "the mode is one undo step";
    EXPECT_EQ(color->leftValue(), glm::vec4(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(color->rightValue(), lookRed);
    EXPECT_TRUE(moves(c.lookProbe)) << "the look's red fades to the filling and back";
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return set(*fx)->animable(Color)->animationMode() == 0 && modes->currentIndex() == 0; }));
    undo().redoLastUndoneAction();
    ASSERT_TRUE(spinUntil([&] { return set(*fx)->animable(Color)->animationMode() == 1 && modes->currentIndex() == 1; }));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("colour/colour.ov"));
    ShaderLookParameters* reopened = saveAndReopen(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->animable(Color), nullptr);
    EXPECT_EQ(reopened->animable(Color)->animationMode(), 1);
    EXPECT_EQ(anyCast<glm::vec4>(reopened->animable(Color)->minValue()), glm::vec4(1.f, 0.f, 0.f, 0.f));
    EXPECT_TRUE(moves(c.lookProbe)) << "the reopened project's colour fades";
    EXPECT_EQ(savedAgain(path), readAll(path)) << "the reopened project saves the same";
}

// A step of the LFO phase box, on the colour's editor and on the number's,
// reaches the set and is one undo step; undo and redo bring the set and the
// box back. The editors keep their phase box hidden (the phase is reached
// through the editor's interface and its learn name), so the keys go to the
// box itself.
TEST_P(ShaderLookInMainWindow, AnLfoPhaseStepIsOneUndoStep)
{
    GroupEffectsBackend* fx = nullptr;
    ShaderLookSection* lookSection = nullptr;
    ASSERT_NO_FATAL_FAILURE(switchOn(fx, lookSection));
    struct Editor
    {
        int index;
        QComboBox* modes;
        OV_CustomSpinBox* phase;
    };
    const Editor editors[] = {
        {Color, lookSection->colorEditor(Color)->modeBox(), lookSection->colorEditor(Color)->phaseBox()},
        {Stepped, lookSection->numberEditor(Stepped)->modeBox(), lookSection->numberEditor(Stepped)->phaseBox()},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(lookSection->labelText(e.index).toStdString());
        auto phaseIs = [&](float v) { return std::abs(set(*fx)->animable(e.index)->phase() - v) < 1e-5f; };
        ASSERT_TRUE(spinUntil([&] { return e.modes->isVisible(); }));
        e.modes->setFocus();
        QTest::keyClick(e.modes, Qt::Key_Down);
        ASSERT_TRUE(spinUntil([&] { return set(*fx)->animable(e.index)->animationMode() == 1; }));
        ASSERT_TRUE(phaseIs(0.f));

        const std::size_t steps = undo().doneCount();
        QTest::keyClick(e.phase, Qt::Key_Up);
        ASSERT_TRUE(spinUntil([&] { return phaseIs(0.01f); }));
        EXPECT_EQ(undo().doneCount(), steps + 1) << "the phase is one undo step";
        undo().undoLastDoneAction();
        EXPECT_TRUE(spinUntil([&] { return phaseIs(0.f) && std::abs(e.phase->value()) < 1e-4f; }));
        undo().redoLastUndoneAction();
        EXPECT_TRUE(spinUntil([&] { return phaseIs(0.01f) && std::abs(e.phase->value() - 1.f) < 1e-4f; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, ShaderLookInMainWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

// The snake over two groups, each with one face on its path: one shows a
// special look whose descriptor declares the snake's opacity, the other
// one that does not.
class SnakeOverLooks : public LooksInMainWindow
{
protected:
    // A group with one face wearing the look and a snake at one cycle a
    // second over that face.
    void dress(OV_GroupContent& group, const ShaderLookRow& look, float x)
    {
        const MappingGeoObjectID face = addFace(group.groupId, x, -0.9f, 0.8f);
        ASSERT_FALSE(face.isNull());
        GroupEffectsBackend& fx = *group.groupEffectsBackend();
        for (Effect e : {look.effect, Effect::Snake}) {
            bool on = false;
            fx.toggleEffect(e, true, [&on](bool) { on = true; });
            ASSERT_TRUE(spinUntil([&] { return on && fx.hasEffect(e); }));
        }
        fx.setSnakeTempoMode(false);
        fx.setSnakeFrequency(1.f);
        fx.setSnakePath({face});
        ASSERT_TRUE(spinUntil([&] { return fx.snake().pathObjects().size() == 1; }));
    }
};

TEST_F(SnakeOverLooks, DimsTheLookThatDeclaresItsOpacityAndNotTheOther)
{
    OV_GroupContent* first = edited().groupContents().front();
    OV_GroupContent* second = nullptr;
    edited().addGroup([&second](OV_GroupContent* g) { second = g; });
    ASSERT_TRUE(spinUntil([&] { return second != nullptr; }));
    // The checker's lower left cell is red; the veil is red all over.
    ASSERT_NO_FATAL_FAILURE(dress(*first, *checkerLook(), -0.9f));
    ASSERT_NO_FATAL_FAILURE(dress(*second, *veilLook(), 0.1f));
    EXPECT_TRUE(checkerLook()->dimmedBySnake == false && veilLook()->dimmedBySnake);
    EXPECT_TRUE(second->groupEffectsBackend()->snake().appliesTo(toInt(veilLook()->effect)));
    EXPECT_FALSE(first->groupEffectsBackend()->snake().appliesTo(toInt(checkerLook()->effect)));
    const Coordinates checker{-0.7f, -0.7f}, veil{0.3f, -0.7f};

    // Over the frames the veil goes dark and red again; the checker stays.
    bool veilDark = false, veilRedAgain = false, checkerDimmed = false, checkerRed = false;
    EXPECT_TRUE(spinUntil([&] {
        const QImage frame = renderedFrame();
        if (frame.isNull())
            return false;
        const bool red = shaderlooksmainwindow::red(frame.pixelColor(framePixel(frame, checker)));
        // A frame drawn before the checker was dressed is not the checker.
        checkerDimmed = checkerDimmed || (checkerRed && !red);
        checkerRed = checkerRed || red;
        const bool veilRed = shaderlooksmainwindow::red(frame.pixelColor(framePixel(frame, veil)));
        veilDark = veilDark || !veilRed;
        veilRedAgain = veilRedAgain || (veilDark && veilRed);
        return veilDark && veilRedAgain;
    })) << "the veil dimmed " << veilDark << ", came back " << veilRedAgain;
    EXPECT_TRUE(checkerRed);
    EXPECT_FALSE(checkerDimmed) << "the snake dimmed a look without its opacity";
}

// A structure look whose descriptor declares strokes and waves: its page
// edits them as its other numbers, and the frame draws strokes times waves
// copies of its band (copy n 0.25 n inside the outline), one undo step
// each.
TEST_F(LooksInMainWindow, AStructureLookDeclaringStrokesAndWavesDrawsItsCopies)
{
    const ShaderLookRow* rings = ringsLook();
    OV_GroupContent* group = edited().groupContents().front();
    edited().setCurrentGroup(group->groupId);
    ASSERT_FALSE(addFace(group->groupId, -0.9f, -0.9f, 1.6f).isNull());
    GroupEffectsBackend* fx = group->groupEffectsBackend();
    fx->setPlainColor(glm::vec4(0.f, 0.f, 1.f, 1.f));
    // A blue colour filling, and the structures on: the look's button
    // chooses among them.
    int on = 0;
    for (Effect e : {Effect::PlainColorNormal, Effect::StructRadialGlow})
        fx->toggleEffect(e, true, [&on](bool) { ++on; });
    ASSERT_TRUE(spinUntil([&] { return on == 2 && fx->hasEffect(Effect::StructRadialGlow); }));
    EffectsPanel* panel = showEffectsPanel();
    ASSERT_NE(panel, nullptr);
    panel->showEffectCategory(EffectType::Structure);
    LearnablePushButton* button =
        panel->transformationPage()->form()->widget_structureMode->buttonOfMode(toInt(rings->effect));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return fx->hasEffect(rings->effect); }));
    ShaderLookSection* section = panel->transformationPage()->shaderLookSection(rings->effect);
    ASSERT_NE(section, nullptr);
    constexpr int Strokes = 1, Waves = 2;
    ASSERT_EQ(section->editorCount(), 3);
    EXPECT_EQ(section->labelText(Strokes), QStringLiteral("Strokes"));
    EXPECT_EQ(section->labelText(Waves), QStringLiteral("Waves"));

    // The first copy 0.05 inside the lower edge, the second 0.3 inside it,
    // the middle of the face none.
    const Coordinates first{-0.2f, -0.85f}, second{-0.2f, -0.6f}, middle{-0.45f, -0.45f};
    auto copies = [&](bool secondShown) {
        return spinUntil([&] {
            const QImage frame = renderedFrame();
            if (frame.isNull())
                return false;
            auto at = [&frame](Coordinates p) { return frame.pixelColor(framePixel(frame, p)); };
            return red(at(first)) && (secondShown ? red(at(second)) : blue(at(second))) && blue(at(middle));
        });
    };
    EXPECT_TRUE(copies(false)) << "one copy at the descriptor's counts";

    // Two strokes typed in the editor's box: two copies, one undo step.
    LearnableDoubleSpinBox* box = section->numberEditor(Strokes)->numberBox();
    ASSERT_TRUE(spinUntil([&] { return box->isVisible(); }));
    const std::size_t steps = undo().doneCount();
    // The keys go to the focused box of the active window.
    box->window()->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return box->window()->isActiveWindow(); }));
    box->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->hasFocus(); }));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Return);
    auto set = [&] { return dynamic_cast<ShaderLookParameters*>(fx->effectParameters(rings->effect)); };
    ASSERT_TRUE(spinUntil([&] { return set() && std::abs(set()->value(Strokes).x - 2.f) < 1e-4f; }));
    EXPECT_TRUE(copies(true)) << "two copies";
    EXPECT_EQ(undo().doneCount(), steps + 1);
    undo().undoLastDoneAction();
    ASSERT_TRUE(spinUntil([&] { return std::abs(set()->value(Strokes).x - 1.f) < 1e-4f; }));
    EXPECT_TRUE(copies(false)) << "one copy again";
    // The waves multiply the strokes.
    fx->setShaderLookValue(rings->effect, Waves, glm::vec4(2.f));
    EXPECT_TRUE(copies(true)) << "one stroke of two waves";
}

} // namespace shaderlooksmainwindow
