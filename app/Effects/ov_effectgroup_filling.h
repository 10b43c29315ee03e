#pragma once

// The filling page of the Group Effects panel: tabs Color (one colour mode),
// Special (one of ten special fills) and Snake, each a column of category
// boxes holding the parameter editors of the selected group's effects.
//
// Two roads per edit. An editor's change signals write its value into the
// selected group at once and record nothing; its Edited signals (user edits
// only) record one undo step, pushed as already done. While the page reads
// the group into its editors (`refreshing`), the change handlers write
// nothing, so reading never writes. Like editors of the special pages are
// kept in step by controls groups: a user's change on one page reaches the
// matching parameter of every special fill of the group.
//
// Each page is a column of foldable boxes. Boxes of one kind (the special
// pages' "Fade" boxes, say) fold and open together across the pages; the
// Snake tab's boxes fold alone.
//
// The page never holds a group: every read and write is a function handed to
// SequenceManager::applyOnCurrentGroupOfEditedSequence. A hidden page only
// keeps `needsRefresh` and reads the group when it is next shown. GUI thread.

#include "app/Effects/buildsteps.h"
#include "app/Effects/effect.h"
#include "app/Effects/fillingeffect.h"
#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QColor>
#include <glm/fwd.hpp>
#include <glm/vec4.hpp>
#include <QStringList>
#include <QWidget>

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class OV_FoldableSection;
class OV_GroupContent;
class OV_Widget_ApplyOn;
class OV_Widget_Center;
class OV_Widget_Color;
class OV_Widget_drawSnake;
class OV_Widget_FillDirection;
class OV_Widget_FillingModes;
class OV_Widget_FillSpecial;
class OV_Widget_Gradient;
class OV_Widget_Phase;
class OV_Widget_RandomColor;
class OV_Widget_SensRotation;
class OV_Widget_SimpleWidget;
class OV_Widget_SimpleWidget_Toggle;
class OV_Widget_SlidersMode;
class OV_widget_speedtempo;
class OV_Widget_textToggle;

namespace OV2 {
class AnimableEffectParameter;
class GroupEffectsBackend;
class ShaderLookSection;

// What a special-mode switch needs of a group: whether its Special
// category is on, and switching one effect (next runs once, when it is
// done, possibly later).
struct SpecialFillSwitcher
{
    std::function<bool()> categoryActive;
    std::function<void(int effect, bool on, std::function<void()> next)> toggle;
};
// Switches every other special fill (6..15 and the looks of shader files)
// off and, once all those steps are done in whatever order, the target on;
// nothing while the category is off.
// done runs once in either case.
void switchSpecialFillTo(const SpecialFillSwitcher& switcher, int target, const std::function<void()>& done);
} // namespace OV2

class OV_EffectGroup_Filling : public QWidget
{
    Q_OBJECT
public:
    static const char* const learnBase;

    // With later, the page's parts are made by the steps it adds there
    // (the page is whole once they have run); without, at once.
    explicit OV_EffectGroup_Filling(QWidget* parent = nullptr, OV2::BuildSteps* later = nullptr);
    ~OV_EffectGroup_Filling() override;

    // Re-reads the selected group into all three tabs; nothing while hidden.
    void updateFromSelectedGroup();
    // A filling category was switched on or off (by the effects panel).
    void onColorToggled(bool on);
    void onSpecialToggled(bool on);
    void onSnakeToggled(bool on);
    // Tab 0 for Color, 1 for Special, 2 for Snake; nothing for another type.
    void showCategory(OV2::EffectType type);
    OV2::FillingEffect colorMode() const { return m_colorMode; }
    int specialMode() const { return m_specialMode; }
    // The effect the category's switch acts on.
    OV2::Effect effectOf(OV2::EffectType type) const;

    // Stores a special fill (6..15 or a look of shader files) and shows its
    // page; another value is logged and refused.
    void setSpecialMode(int mode);
    // The colour mode; the Color tab shows its page without reading it.
    void setColorMode(OV2::Effect effect, std::optional<int> gradientMode = std::nullopt);

    bool needsRefresh = true;
    bool isRefreshing() const { return refreshing; }
    // The editors' learn names, in the order they were registered.
    const QStringList& learnableNames() const { return m_learnableNames; }
    // Every name the page's controls register, its editors' under base:
    // what a page made and named under base answers to.
    static QStringList commandNames(const QString& base);

    // Widgets by role, for the effects panel and tests.
    QTabWidget* tabs() const { return m_tabs; }
    QStackedWidget* colorStack() const { return m_colorStack; }
    QStackedWidget* specialStack() const { return m_specialStack; }
    // The page section of a special look of shader files; null for another
    // effect.
    OV2::ShaderLookSection* shaderLookSection(OV2::Effect look) const;
    OV_Widget_FillingModes* colorModeSelector() const { return m_colorSelector; }
    OV_Widget_FillSpecial* specialModeSelector() const { return m_specialSelector; }
    OV_Widget_ApplyOn* snakeApplyOn() const { return m_snakeApplyOn; }
    QWidget* box(const QString& objectName) const;
    // The foldable boxes, in page order.
    std::vector<OV_FoldableSection*> foldableBoxes() const;

    // Editors (their names are the page's vocabulary).
    OV_Widget_Color* plainColor = nullptr;
    OV_Widget_Gradient* gradientEditor = nullptr;
    OV_Widget_RandomColor* randomColors = nullptr;
    OV_Widget_SimpleWidget_Toggle* randomShuffleBox = nullptr;
    OV_Widget_Phase* randomShuffleSpeed = nullptr;
    OV_widget_speedtempo* randomSpeedTempo = nullptr;
    OV_Widget_textToggle* randomTransition = nullptr;
    OV_Widget_Color *insideColor = nullptr, *outsideColor = nullptr, *cornerColor = nullptr;
    OV_Widget_Color *swipeSoloColor = nullptr, *swipeGlobalColor = nullptr, *stairsColor = nullptr;
    OV_Widget_Color *hypnoticColor = nullptr, *stripesColor = nullptr, *doubleStripesColor = nullptr;
    OV_Widget_Color* mosaicColor = nullptr;
    OV_Widget_SlidersMode *insideFill = nullptr, *insideFade = nullptr;
    OV_Widget_Phase* insidePhase = nullptr;
    OV_Widget_Center* insideCenter = nullptr;
    OV_Widget_SlidersMode *outsideFill = nullptr, *outsideFade = nullptr;
    OV_Widget_Phase* outsidePhase = nullptr;
    OV_Widget_Center* outsideCenter = nullptr;
    OV_Widget_SlidersMode* cornerFill = nullptr;
    OV_Widget_Phase* cornerPhase = nullptr;
    OV_Widget_SlidersMode *swipeSoloFill = nullptr, *swipeSoloFade = nullptr;
    OV_Widget_Phase* swipeSoloPhase = nullptr;
    OV_Widget_FillDirection* swipeSoloDirection = nullptr;
    OV_Widget_SlidersMode *swipeGlobalFill = nullptr, *swipeGlobalFade = nullptr;
    OV_Widget_FillDirection* swipeGlobalDirection = nullptr;
    OV_Widget_SlidersMode *stairsFill = nullptr, *stairsFade = nullptr;
    OV_Widget_Phase* stairsPhase = nullptr;
    OV_Widget_FillDirection* stairsDirection = nullptr;
    OV_Widget_SlidersMode* hypnoticSpeed = nullptr;
    OV_Widget_Phase* hypnoticPhase = nullptr;
    OV_Widget_Center* hypnoticCenter = nullptr;
    OV_Widget_SlidersMode *stripesSpeed = nullptr, *stripesWidth = nullptr, *stripesSpacing = nullptr;
    OV_Widget_Phase* stripesPhase = nullptr;
    OV_Widget_FillDirection* stripesDirection = nullptr;
    OV_Widget_SlidersMode *doubleStripesSpeed1 = nullptr, *doubleStripesSpeed2 = nullptr;
    OV_Widget_Phase* doubleStripesPhase = nullptr;
    OV_Widget_SlidersMode *doubleStripesWidth1 = nullptr, *doubleStripesWidth2 = nullptr;
    OV_Widget_SlidersMode *doubleStripesSpacing1 = nullptr, *doubleStripesSpacing2 = nullptr;
    OV_Widget_FillDirection *doubleStripesDirection1 = nullptr, *doubleStripesDirection2 = nullptr;
    OV_Widget_SlidersMode* mosaicSpeed = nullptr;
    OV_Widget_Phase* mosaicPhase = nullptr;
    OV_Widget_Center* mosaicCenter = nullptr;
    OV_Widget_drawSnake* snakeDrawPath = nullptr;
    OV_Widget_SensRotation* snakeDirection = nullptr;
    OV_Widget_Phase *snakeSustain = nullptr, *snakeRelease = nullptr;
    OV_widget_speedtempo* snakeSpeedTempo = nullptr;
    OV_Widget_Phase* snakeSpeed = nullptr;

signals:
    void snakeModeOn(bool);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // One per box, named after it; connected by name to its fold signal.
    void onwidget_colorPlainColorCategoryValueChanged(bool visible);
    void onwidget_colorRandomShuffleCategoryValueChanged(bool visible);
    void onwidget_specialInsideColorCategoryValueChanged(bool visible);
    void onwidget_specialInsideFillCategoryValueChanged(bool visible);
    void onwidget_specialInsideFadeCategoryValueChanged(bool visible);
    void onwidget_specialInsidePathCategoryValueChanged(bool visible);
    void onwidget_specialOutsideColorCategoryValueChanged(bool visible);
    void onwidget_specialOutsideFillCategoryValueChanged(bool visible);
    void onwidget_specialOutsideFadeCategoryValueChanged(bool visible);
    void onwidget_specialOutsidePathCategoryValueChanged(bool visible);
    void onwidget_specialCornerColorCategoryValueChanged(bool visible);
    void onwidget_specialCornerFillCategoryValueChanged(bool visible);
    void onwidget_specialSwipeSoloColorCategoryValueChanged(bool visible);
    void onwidget_specialSwipeSoloFillCategoryValueChanged(bool visible);
    void onwidget_specialSwipeSoloFadeCategoryValueChanged(bool visible);
    void onwidget_specialSwipeSoloPathCategoryValueChanged(bool visible);
    void onwidget_specialSwipeGlobalColorCategoryValueChanged(bool visible);
    void onwidget_specialSwipeGlobalFillCategoryValueChanged(bool visible);
    void onwidget_specialSwipeGlobalFadeCategoryValueChanged(bool visible);
    void onwidget_specialSwipeGlobalPathCategoryValueChanged(bool visible);
    void onwidget_specialStairsColorCategoryValueChanged(bool visible);
    void onwidget_specialStairsFillCategoryValueChanged(bool visible);
    void onwidget_specialStairsFadeCategoryValueChanged(bool visible);
    void onwidget_specialStairsPathCategoryValueChanged(bool visible);
    void onwidget_specialHypnoticColorCategoryValueChanged(bool visible);
    void onwidget_specialHypnoticSpeedCategoryValueChanged(bool visible);
    void onwidget_specialHypnoticPathCategoryValueChanged(bool visible);
    void onwidget_specialStripesColorCategoryValueChanged(bool visible);
    void onwidget_specialStripesSpeedCategoryValueChanged(bool visible);
    void onwidget_specialStripesWidthCategoryValueChanged(bool visible);
    void onwidget_specialStripesSpacingCategoryValueChanged(bool visible);
    void onwidget_specialStripesPathCategoryValueChanged(bool visible);
    void onwidget_specialDoubleStripesColorCategoryValueChanged(bool visible);
    void onwidget_specialDoubleStripesSpeedCategoryValueChanged(bool visible);
    void onwidget_specialDoubleStripesWidthCategoryValueChanged(bool visible);
    void onwidget_specialDoubleStripesSpacingCategoryValueChanged(bool visible);
    void onwidget_specialDoubleStripesPathCategoryValueChanged(bool visible);
    void onwidget_specialMosaicColorCategoryValueChanged(bool visible);
    void onwidget_specialMosaicSpeedCategoryValueChanged(bool visible);
    void onwidget_specialMosaicPathCategoryValueChanged(bool visible);
    void onwidget_snakePathCategoryValueChanged(bool visible);
    void onwidget_snakeSizeCategoryValueChanged(bool visible);
    void onwidget_snakeTempoSpeedCategoryValueChanged(bool visible);

    // The parameter slots: each runs the write its editor's change signal
    // was routed to (route()), so the page's edits are reachable by name.
    void onColorModeChanged();
    void onColorPlainColorValueChanged();
    void onColorPlainColorAnimationModeChanged(int mode);
    void onGradientColorMinMaxAnglesChanged(float minAngle, float maxAngle);
    void onGradientColorNoneAngleValueChanged(float angle);
    void onGradientColorLeftColorChanged(QColor color);
    void onGradientColorRightColorChanged(QColor color);
    void onGradientColorSpeedValueChanged(int speed);
    void onGradientColorPhaseValueChanged(int phase);
    void onGradientColorMotionModeChanged(OV2::MotionMode mode);
    void onGradientColorRotateOrientationChanged(OV2::Direction direction);
    void onGradientColorColorsProportionChanged(int colorsProportion);
    void onGradientBlendModeRequested(OV2::GradientBlendMode);
    void onRandomColorAdd(glm::fvec4 color);
    void onRandomColorRemove(size_t index);
    void onRandomColorChanged(size_t index, glm::fvec4 color);
    void onRandomColorWeightChanged(size_t index, int weight);
    void onRandomFadeChanged();
    void onRandomColorFrequencyChanged();
    void onRandomSpeedOrTempoChanged(bool tempo);
    void onSpecialModeChanged();
    void onSpecialInsideColorValueChanged();
    void onSpecialInsideColorAnimationModeChanged(int mode);
    void onSpecialInsidePhaseSliderValueChanged();
    void onSpecialInsideCustomCenterUseChanged();
    void onSpecialOutsideColorValueChanged();
    void onSpecialOutsideColorAnimationModeChanged(int mode);
    void onSpecialOutsidePhaseSliderValueChanged();
    void onSpecialOutsideCustomCenterUseChanged();
    void onSpecialCornerColorValueChanged();
    void onSpecialCornerColorAnimationModeChanged(int mode);
    void onSpecialCornerPhaseSliderValueChanged();
    void onSpecialSwipewipeSoloColorValueChanged();
    void onSpecialSwipeSoloColorAnimationModeChanged(int mode);
    void onSpecialSwipeSoloPhaseSliderValueChanged();
    void onSpecialSwipeSoloDirectionAngleValueChanged();
    void onSpecialSwipeGlobalColorValueChanged();
    void onSpecialSwipeGlobalColorAnimationModeChanged(int mode);
    void onSpecialSwipeGlobalDirectionAngleValueChanged();
    void onSpecialStairsColorValueChanged();
    void onSpecialStairsColorAnimationModeChanged(int mode);
    void onSpecialStairsPhaseSliderValueChanged();
    void onSpecialStairsDirectionAngleValueChanged();
    void onSpecialHypnoticColorValueChanged();
    void onSpecialHypnoColorAnimationModeChanged(int mode);
    void onSpecialHypnoticPhaseValueChanged();
    void onSpecialHypnoticCustomCenterUseChanged();
    void onSpecialStripesColorValueChanged();
    void onSpecialStripesColorAnimationModeChanged(int mode);
    void onSpecialStripesPhaseSliderValueChanged();
    void onSpecialStripesDirectionAngleValueChanged();
    void onSpecialDoubleStripesColorValueChanged();
    void onSpecialDoubleStripesColorAnimationModeChanged(int mode);
    void onSpecialDoubleStripesPhaseValueChanged();
    void onSpecialDoubleStripesDirectionAngle1ValueChanged();
    void onSpecialDoubleStripesDirectionAngle2ValueChanged();
    void onSpecialMosaicColorValueChanged();
    void onSpecialMosaicColorAnimationModeChanged(int mode);
    void onSpecialMosaicPhaseSliderValueChanged();
    void onSpecialMosaicCustomCenterUseChanged();
    void onColorPlainColorTempoChanged(float tempo);
    void onSpecialInsideColorTempoChanged(float tempo);
    void onSpecialOutsideColorTempoChanged(float tempo);
    void onSpecialCornerColorTempoChanged(float tempo);
    void onSpecialSwipeSoloColorTempoChanged(float tempo);
    void onSpecialSwipeGlobalColorTempoChanged(float tempo);
    void onSpecialStairsColorTempoChanged(float tempo);
    void onSpecialHypnoColorTempoChanged(float tempo);
    void onSpecialStripesColorTempoChanged(float tempo);
    void onSpecialStripesSpacingSliderTempoChanged(float tempo);
    void onSpecialDoubleStripesColorTempoChanged(float tempo);
    void onSpecialMosaicColorTempoChanged(float tempo);
    void onSnakeSustainTimeValueChanged();
    void onSnakeReleaseTimeValueChanged();
    void onSnakeSpeedTempoValueChanged();
    void onSnakeSpeedValueChanged();
    void onSnakeSpeedOrTempoChanged(bool tempo);
    void onSnakeDirectionToggleValueChanged();
    void onSnakeModeChanged(bool snakeMode);
    void onSnakeApplyOnColorChanged(bool apply);
    void onSnakeApplyOnSpecialChanged(bool apply);

private:
    // A parameter slot's write: its slot and what it runs.
    template<class... A>
    struct SlotRow
    {
        void (OV_EffectGroup_Filling::*slot)(A...);
        std::function<void(A...)> run;
    };
    // Connects a change signal to its parameter slot, which then runs `run`.
    template<class S, class Signal, class... A>
    void route(S* sender, Signal signal, void (OV_EffectGroup_Filling::*slot)(A...), std::function<void(A...)> run)
    {
        m_slotRows.emplace_back(SlotRow<A...>{slot, std::move(run)});
        connect(sender, signal, this, slot);
    }
    template<class... A>
    void runSlot(void (OV_EffectGroup_Filling::*slot)(A...), A... args)
    {
        for (std::any& row : m_slotRows)
            if (auto* r = std::any_cast<SlotRow<A...>>(&row); r && r->slot == slot)
                r->run(args...);
    }
    // The editor-keyed parameter slots of the bound editors (colours,
    // phases, centres, directions): which slot a change signal reaches.
    enum class SlotKind { Value, Mode, Tempo };
    struct EditorSlot
    {
        const QObject* editor;
        SlotKind kind;
        std::any slot;
    };
    std::vector<EditorSlot> editorSlots() const;
    // Routes through the editor's slot of that kind when it has one,
    // otherwise connects `run` straight to the signal.
    template<class S, class Signal, class... A>
    void routeOrConnect(S* sender, Signal signal, SlotKind kind, std::function<void(A...)> run)
    {
        using Slot = void (OV_EffectGroup_Filling::*)(A...);
        for (const EditorSlot& row : m_editorSlots)
            if (row.editor == sender && row.kind == kind)
                if (const Slot* slot = std::any_cast<Slot>(&row.slot)) {
                    route(sender, signal, *slot, std::move(run));
                    return;
                }
        connect(sender, signal, this, std::move(run));
    }
    std::vector<std::any> m_slotRows;
    std::vector<EditorSlot> m_editorSlots;

    struct SliderBinding;
    struct PhaseBinding;
    struct CenterBinding;
    struct ColorBinding;
    struct DirectionBinding;
    struct FoldBox
    {
        OV_FoldableSection* box;
        // The kind it folds with, or -1 for a box that folds alone.
        int kind;
        bool busy;
    };

    void setupUi();
    // Once every tab is made: the editors' edits to the groups' effects,
    // then the mode selectors and the groups of like editors.
    void wireEditors();
    void setupControls();
    // The editors of special page p (its index in specialPages()).
    void buildSpecialPage(std::size_t p);
    void buildColorPages();
    void buildSnakeTab();
    void setLearnableNames(const QString& base);
    // Each editor's learn name under base, in naming order, to
    // visit(name, the editor's member, its buttons' texts); looks(prefix) at
    // the place of the sections of looks of shader files.
    template<class Visit, class Looks>
    static void forEachEditorName(const QString& base, Visit&& visit, Looks&& looks);
    OV_Widget_SimpleWidget* addBox(QVBoxLayout* page, const QString& objectName, const QString& title, int kind);
    void registerBox(OV_FoldableSection* box, int kind);

    // Folding: the sender's kind takes the state, every box of it follows.
    void onBoxFolded(bool visible);
    void applyFoldStates();

    // Tab and page switching.
    void onTabChanged(int index);
    void onColorPageChanged(int index);
    void onSpecialPageChanged(int index);
    // A user's click on a mode selector: one undo step.
    void onSpecialModeChosen(int mode);
    void onColorModeChosen(const OV2::FillingEffect& chosen);

    // Refresh (group to editors).
    void runRefresh(const std::function<void()>& read);
    void updateColorTab();
    void updateSpecialTab();
    void updateSnakeTab();
    void updateColorPage(int page);
    void updateGradientPage(OV2::GroupEffectsBackend& effects);
    void updateRandomPage(OV2::GroupEffectsBackend& effects);
    void deferredRandomPageUpdate();
    void updateSpecialPage(int effect);
    void syncSpecialModeFromGroup(int effect);
    void syncColorModeFromGroup(OV2::Effect effect);

    // Writes (editors to group).
    void onSelected(const std::function<void(OV2::GroupEffectsBackend&)>& write) const;
    void write(const std::function<void(OV2::GroupEffectsBackend&)>& writeFn) const;
    void wireSlider(const SliderBinding& binding);
    void wirePhase(const PhaseBinding& binding);
    void wireCenter(const CenterBinding& binding);
    void wireColor(const ColorBinding& binding);
    void wireDirection(const DirectionBinding& binding);
    template<class W>
    void connectPhaseEdit(W* editor,
                          const std::function<OV2::AnimableEffectParameter&(OV2::GroupEffectsBackend&)>& param);
    void wireGradient();
    void wireRandom();
    void readColor(const ColorBinding& binding, OV2::GroupEffectsBackend& effects);
    void readSlider(const SliderBinding& binding, OV2::GroupEffectsBackend& effects);
    void readPhase(const PhaseBinding& binding, OV2::GroupEffectsBackend& effects);
    void readCenter(const CenterBinding& binding, OV2::GroupEffectsBackend& effects);
    void readDirection(const DirectionBinding& binding, OV2::GroupEffectsBackend& effects);
    void wireSnake();
    void wireShaderLooks();
    void onCanvasSnakeModeChanged(bool on);
    void onSpeedOrTempoShown(OV_Widget_Phase* speed, OV_widget_speedtempo* tempo, bool tempoMode);
    void applySnakePath(std::vector<quint32> shapes);
    void setTabIcon(int tab, bool on);
    bool switchCategoryEffect(OV2::Effect effect, bool on);
    void countCategorySwitch(int key);

    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_colorStack = nullptr;
    QStackedWidget* m_specialStack = nullptr;
    OV_Widget_FillingModes* m_colorSelector = nullptr;
    OV_Widget_FillSpecial* m_specialSelector = nullptr;
    OV_Widget_ApplyOn* m_snakeApplyOn = nullptr;
    OV_Widget_SimpleWidget_Toggle* m_snakeTempoBox = nullptr;
    QVBoxLayout* m_snakeColumn = nullptr;
    std::vector<QVBoxLayout*> m_colorPages;
    std::vector<QVBoxLayout*> m_specialPages;
    // After the ten built-in pages, in number order.
    std::vector<OV2::ShaderLookSection*> m_lookSections;
    std::vector<FoldBox> m_boxes;
    std::vector<bool> m_foldFlags;

    OV2::FillingEffect m_colorMode;
    int m_specialMode = 6;
    int m_shownSpecialMode = 6;
    bool m_randomUpdatePending = false;

    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Color>> specialColors;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Phase>> specialPhases;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialFills;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialFades;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Center>> specialCenters;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialWidths;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialSpacings;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialSpeeds;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_FillDirection>> specialDirections;

    std::vector<SliderBinding> m_sliders;
    std::vector<PhaseBinding> m_phases;
    std::vector<CenterBinding> m_centers;
    std::vector<ColorBinding> m_colors;
    std::vector<DirectionBinding> m_directions;
    QStringList m_learnableNames;

    bool refreshing = false;
    // The selected group's gradient proportion when the proportion slider
    // was pressed, kept until the drag's edit is recorded: the slider shows
    // and writes whole percents, the group may hold a value between two.
    std::optional<float> m_gradientProportionAtPress;
};
