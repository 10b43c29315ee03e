#pragma once

// The transformation page of the Group Effects panel: the Rotation of the
// selected group (effect 23, category 5, tab 0) and its structure effect
// (category 6, tab 1), one of Radial Glow, WireFrame, RoundTrip, Strokes,
// Origami and Elastic (effects 16 to 21) and the registered structure looks
// of shader files, of which at most one is on.
//
// Every editor writes twice: its change signal runs a function on the
// selected group that writes the editor's state into the group's effects
// without an undo step (nothing while the page reads the group, see
// `refreshing`), and its edit signal, a user's edit only, becomes one undo
// step through connectEffectEdited. Like editors of the six structure
// effects are kept in step by seven controls groups, so that one Thickness
// drag sets the thickness of every structure effect. The page reads the
// selected group only while visible; hidden, it is marked dirty and reads
// once when shown. GUI thread.

#include "app/Effects/buildsteps.h"
#include "app/Effects/effect.h"
#include "app/Effects/ov_effectgroup_transformation_form.h"

#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class OV_GroupContent;
class OV_Widget_3dRotation;
class OV_Widget_Center;
class OV_Widget_Number;
class OV_Widget_Phase;
class OV_Widget_SensRotation;
class OV_Widget_SlidersMode;
class OV_Widget_ToggleThreeChoices;
class OV_Widget_Color;

namespace OV2 {
class GroupEffectsBackend;
class ShaderLookSection;
} // namespace OV2

class OV_EffectGroup_Transformation : public QWidget
{
    Q_OBJECT

public:
    // The editors of one structure effect; null where the effect has none.
    struct StructureEditors
    {
        OV_Widget_Color* color = nullptr;
        OV_Widget_SlidersMode* thickness = nullptr;
        OV_Widget_SlidersMode* speed = nullptr;
        OV_Widget_Phase* phaseOffset = nullptr;
        OV_Widget_SlidersMode* depth = nullptr;
        OV_Widget_Number* instances = nullptr;
        OV_Widget_Phase* innerOffset = nullptr;
        OV_Widget_SensRotation* direction = nullptr;
        OV_Widget_Center* center = nullptr;
        OV_Widget_ToggleThreeChoices* motion = nullptr;
        OV_Widget_ToggleThreeChoices* link = nullptr;
    };
    struct RotationEditors
    {
        OV_Widget_3dRotation* axes = nullptr;
        OV_Widget_SensRotation* direction = nullptr;
        OV_Widget_Phase* speed = nullptr;
        OV_Widget_Phase* phaseOffset = nullptr;
        OV_Widget_Center* center = nullptr;
    };

    // With later, the page's parts are made by the steps it adds there
    // (the page is whole once they have run); without, at once.
    explicit OV_EffectGroup_Transformation(QWidget* parent = nullptr, OV2::BuildSteps* later = nullptr);
    ~OV_EffectGroup_Transformation() override;

    // Reads the selected group into the editors while the page is visible;
    // nothing while hidden.
    void updateFromSelectedGroup();
    void markDirty() { dirty = true; }
    bool isDirty() const { return dirty; }
    bool isRefreshing() const { return refreshing; }

    void refreshRotationTab();
    void refreshStructureTab();
    void refreshRadialGlow();
    void refreshWireFrame();
    void refreshRoundTrip();
    void refreshStrokes();
    void refreshOrigami();
    void refreshElastic();

    // From the effects panel's category toggles (categories 5 and 6).
    void onRotationToggled(bool checked);
    void onStructureToggled(bool checked);
    // 5 shows the Rotation tab, 6 the Structure tab; others are ignored.
    void showCategoryTab(int category);
    // Stack index of a structure effect (16 to 21 give 0 to 5, the structure
    // looks of shader files 6 on, in number order), -1 otherwise.
    static int structurePageIndex(OV2::Effect effect);
    // The structure choice as an undoable edit sets it: with the Structure
    // category on, the other structures are switched off and, once all have
    // completed (in any order, on any thread), the chosen one on; done runs
    // after that, or at once when the category is off.
    static void chooseStructureEffect(OV2::GroupEffectsBackend& effects, OV2::Effect chosen,
                                      const std::function<void()>& done);
    // The same on any switch: toggle(effect, on, switched) must call
    // switched once, from any thread.
    using StructureToggle = std::function<void(OV2::Effect, bool, const std::function<void(bool)>&)>;
    static void chooseStructureEffect(bool categoryActive, const StructureToggle& toggle, OV2::Effect chosen,
                                      const std::function<void()>& done);
    // The seven controls groups, for their owner's checks.
    std::vector<QObject*> controlsGroups() const;

    // Names the 50 editors for external control under base.
    void setLearnableNames(const QString& base);
    // Every name the page's controls register, its editors' under base:
    // what a page made and named under base answers to.
    static QStringList commandNames(const QString& base);
    // The base the page names its editors under once made.
    static const char* const learnBase;
    // The names given to the editors by the last setLearnableNames, in order.
    const QStringList& editorNames() const { return m_editorNames; }

    OV_EffectGroup_TransformationForm* form() const { return ui.get(); }
    const RotationEditors& rotationEditors() const { return rotation; }
    // By stack index (0 Radial Glow .. 5 Elastic).
    const StructureEditors& structureEditors(int index) const { return structure[std::size_t(index)]; }
    // The section of a structure look of shader files; null for another effect.
    OV2::ShaderLookSection* shaderLookSection(OV2::Effect look) const;
    OV2::Effect displayedEffect() const { return displayedStructureEffect; }
    bool isSectionKindUnfolded(int kind) const { return sectionUnfolded[std::size_t(kind)]; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onwidget_structureRadialGlowColorCategoryValueChanged(bool visible);
    void onwidget_structureRadialGlowThicknessCategoryValueChanged(bool visible);
    void onwidget_structureRadialGlowSpeedCategoryValueChanged(bool visible);
    void onwidget_structureRadialGlowInstancesCategoryValueChanged(bool visible);
    void onwidget_structureRadialGlowPathCategoryValueChanged(bool visible);
    void onwidget_structureWireFrameColorCategoryValueChanged(bool visible);
    void onwidget_structureWireFrameThicknessCategoryValueChanged(bool visible);
    void onwidget_structureWireFrameSpeedCategoryValueChanged(bool visible);
    void onwidget_structureWireFrameInstancesCategoryValueChanged(bool visible);
    void onwidget_structureWireFramePathCategoryValueChanged(bool visible);
    void onwidget_structureRoundTripColorCategoryValueChanged(bool visible);
    void onwidget_structureRoundTripThicknessCategoryValueChanged(bool visible);
    void onwidget_structureRoundTripSpeedCategoryValueChanged(bool visible);
    void onwidget_structureRoundTripInstancesCategoryValueChanged(bool visible);
    void onwidget_structureRoundTripPathCategoryValueChanged(bool visible);
    void onwidget_structureRoundTripDepthCategoryValueChanged(bool visible);
    void onwidget_structureStrokesColorCategoryValueChanged(bool visible);
    void onwidget_structureStrokesThicknessCategoryValueChanged(bool visible);
    void onwidget_structureStrokesSpeedCategoryValueChanged(bool visible);
    void onwidget_structureStrokesInstancesCategoryValueChanged(bool visible);
    void onwidget_structureStrokesPathCategoryValueChanged(bool visible);
    void onwidget_structureOrigamiColorCategoryValueChanged(bool visible);
    void onwidget_structureOrigamiThicknessCategoryValueChanged(bool visible);
    void onwidget_structureOrigamiSpeedCategoryValueChanged(bool visible);
    void onwidget_structureOrigamiInstancesCategoryValueChanged(bool visible);
    void onwidget_structureOrigamiPathCategoryValueChanged(bool visible);
    void onwidget_structureElasticColorCategoryValueChanged(bool visible);
    void onwidget_structureElasticThicknessCategoryValueChanged(bool visible);
    void onwidget_structureElasticSpeedCategoryValueChanged(bool visible);
    void onwidget_structureElasticInstancesCategoryValueChanged(bool visible);
    void onwidget_structureElasticPathCategoryValueChanged(bool visible);

    void onRotationChanged();
    void onRotationDirectionChanged();
    void onRotationSpeedChanged();
    void onRotationPhaseOffsetChanged();
    void onStructureRadialGlowColorValueChanged() { colourChanged(0); }
    void onStructureRadialGlowColorAnimationModeChanged(int mode) { colourAnimationModeChanged(0, mode); }
    void onStructureRadialGlowColorTempoChanged(float frequency)
    {
        Q_UNUSED(frequency);
        colourTimingChanged(0);
    }
    void onStructureRadialGlowInstancesValueChanged() { instancesChanged(0); }
    void onStructureRadialGlowInnerPhaseValueChanged() { innerPhaseChanged(0); }
    void onStructureRadialGlowCustomCenterValueChanged() { customCenterChanged(0); }
    void onStructureWireFrameColorValueChanged() { colourChanged(1); }
    void onStructureWireFrameColorAnimationModeChanged(int mode) { colourAnimationModeChanged(1, mode); }
    void onStructureWireFrameColorTempoChanged(float tempo)
    {
        Q_UNUSED(tempo);
        colourTimingChanged(1);
    }
    void onStructureWireFrameInstancesValueChanged() { instancesChanged(1); }
    void onStructureWireFrameInnerPhaseValueChanged() { innerPhaseChanged(1); }
    void onStructureWireFrameDirectionValueChanged() { directionChanged(1); }
    void onStructureRoundTripColorValueChanged() { colourChanged(2); }
    void onStructureRoundTripColorAnimationModeChanged(int mode) { colourAnimationModeChanged(2, mode); }
    void onStructureRoundTripColorTempoChanged(float tempo)
    {
        Q_UNUSED(tempo);
        colourTimingChanged(2);
    }
    void onStructureRoundTripInstancesValueChanged() { instancesChanged(2); }
    void onStructureRoundTripInnerPhaseValueChanged() { innerPhaseChanged(2); }
    void onStructureRoundTripDirectionValueChanged() { directionChanged(2); }
    void onStructureRoundTripCustomCenterValueChanged() { customCenterChanged(2); }
    void onStructureStrokesColorValueChanged() { colourChanged(3); }
    void onStructureStrokesColorAnimationModeChanged(int mode) { colourAnimationModeChanged(3, mode); }
    void onStructureStrokesColorTempoChanged(float tempo)
    {
        Q_UNUSED(tempo);
        colourTimingChanged(3);
    }
    void onStructureStrokesInstancesValueChanged() { instancesChanged(3); }
    void onStructureStrokesInnerPhaseValueChanged() { innerPhaseChanged(3); }
    void onStructureStrokesDirectionValueChanged() { directionChanged(3); }
    void onStructureOrigamiColorValueChanged() { colourChanged(4); }
    void onStructureOrigamiColorAnimationModeChanged(int mode) { colourAnimationModeChanged(4, mode); }
    void onStructureOrigamiColorTempoChanged(float tempo)
    {
        Q_UNUSED(tempo);
        colourTimingChanged(4);
    }
    void onStructureOrigamiInstancesValueChanged() { instancesChanged(4); }
    void onStructureOrigamiInnerPhaseValueChanged() { innerPhaseChanged(4); }
    void onStructureElasticColorValueChanged() { colourChanged(5); }
    void onStructureElasticColorAnimationModeChanged(int mode) { colourAnimationModeChanged(5, mode); }
    void onStructureElasticColorTempoChanged(float tempo)
    {
        Q_UNUSED(tempo);
        colourTimingChanged(5);
    }
    void onStructureElasticInstancesValueChanged() { instancesChanged(5); }
    void onStructureElasticInnerPhaseValueChanged() { innerPhaseChanged(5); }
    void onStructureElasticDirectionValueChanged();
    void onStructureElasticStringValueChanged();
    void onStructureElasticCustomCenterValueChanged() { customCenterChanged(5); }
    void onStructureModeChanged();
    void onRotationApplyXToggled(bool checked) { applyAxis(0, checked); }
    void onRotationApplyYToggled(bool checked) { applyAxis(1, checked); }
    void onRotationApplyZToggled(bool checked) { applyAxis(2, checked); }
    void onRotationCustomCenterValueChanged();

private:
    // The sections' titles and the mode selector's connections.
    void setupControls();
    void createRotationControls();
    void createStructureControls(int index);
    void wireRotationControls();
    void wireStructureControls(int index);
    void createControlsGroups();
    // A stack page for each structure look of shader files, after the six
    // built-in ones, and its edits: one undo step each.
    void createShaderLookPages();
    void wireShaderLooks();

    void onTabIndexChanged(int index);
    void onStructurePageIndexChanged(int index);
    // Runs function on the selected group, unless the page is refreshing.
    void apply(const std::function<void(OV_GroupContent&)>& function);
    void applyAxis(int axis, bool checked);
    void foldSection(int slot, int kind, bool visible);

    void colourChanged(int index);
    void colourAnimationModeChanged(int index, int mode);
    void colourTimingChanged(int index);
    void instancesChanged(int index);
    void innerPhaseChanged(int index);
    void directionChanged(int index);
    void customCenterChanged(int index);
    // The animable editors: 0 thickness, 1 speed, 2 depth.
    void slidersValueChanged(int index, int which);
    void slidersAnimationModeChanged(int index, int which, int mode);
    void slidersInvertChanged(int index, int which);
    void slidersTimingChanged(int index, int which);
    void phaseOffsetChanged(int index);

    // Loads; each runs on the selected group.
    void refreshStructure(int index);
    void loadRotation(OV_GroupContent& group);
    void loadStructureTab(OV_GroupContent& group);
    void loadStructure(OV_GroupContent& group, int index);
    void selectStructurePage(OV_GroupContent& group, OV2::Effect effect);
    void loadShaderLook(OV_GroupContent& group, OV2::Effect look);

    std::unique_ptr<OV_EffectGroup_TransformationForm> ui;
    RotationEditors rotation;
    std::array<StructureEditors, 6> structure;
    std::vector<OV2::ShaderLookSection*> m_lookSections;
    bool refreshing = false;
    bool dirty = true;
    OV2::Effect displayedStructureEffect = OV2::Effect::StructRadialGlow;
    // Color, Thickness, Speed, Instances, Path sections of every structure effect.
    std::array<bool, 5> sectionUnfolded{};
    std::array<bool, 31> foldBusy{};
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Color>> colourGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> thicknessGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> speedGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Phase>> phaseOffsetGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Number>> instancesGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Phase>> innerOffsetGroup;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Center>> centerGroup;
    QStringList m_editorNames;
};
