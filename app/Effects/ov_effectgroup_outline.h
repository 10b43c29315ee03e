#pragma once

// The outline page of the Group Effects panel: tab Border edits effect 0,
// tab Line effect 1 of the selected group of the edited sequence. Each tab
// has a mode selector over a stack of pages, one per value of the effect's
// "mode" (Border: Basic, Blinking, Half, Quarter; Line: Normal, Boomerang,
// Yoyo); all pages of a tab edit the same parameter set, and the editors of
// one parameter on the pages of a tab are kept in step by controls groups.
//
// Every editor writes its parameter at once through the sequence manager
// and records nothing; its Edited signals record one already-done undo step
// per user edit. Reading the group back into the editors (a tab, a page
// that becomes current, a mode chosen, a switch to speed) always runs with
// `refreshing` set, so that reading never writes; an exception thrown by a
// read is logged and leaves the flag as it was. A hidden page only becomes
// `dirty` and reads once when shown. Every editor is registered for
// controller learning under "SelectedSeq / SelectedGroup / Outline / ...".
//
// A mode's page is made when it is first shown or asked for (the first mode
// of each tab with the page): until then stand-ins hold its editors' learn
// names and OSC addresses, and a binding or message for one of them makes
// the page. A page made late joins its tab's controls groups, takes its
// boxes' fold states and reads the group.
// GUI thread.

#include "app/Effects/buildsteps.h"
#include "app/Effects/effectgrouppages.h"
#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class OV_FoldableSection;
class OV_GroupContent;
class OV_Widget_BorderModes;
class OV_Widget_Center;
class OV_Widget_Color;
class OV_Widget_LineMode;
class OV_Widget_Number;
class OV_Widget_Phase;
class OV_Widget_SensRotation;
class OV_Widget_SimpleWidget;
class OV_Widget_SimpleWidget_Toggle;
class OV_Widget_SlidersMode;
class OV_widget_speedtempo;
class OV_Widget_textToggle;

namespace OV2 {
class AnimableEffectParameter;
class GroupEffectsBackend;
} // namespace OV2

class OV_EffectGroup_Outline : public OV2::EffectGroupPage
{
    Q_OBJECT

public:
    enum BorderMode { Basic = 0, Blinking = 1, Half = 2, Quarter = 3 };
    enum LineMode { Normal = 0, Boomerang = 1, Yoyo = 2 };

    // The foldable category boxes of a page and the editors in them; a
    // TempoSpeed box has the speed/tempo switch in its head.
    struct BorderPage
    {
        QWidget* page = nullptr;
        OV_Widget_SimpleWidget* colorBox = nullptr;
        OV_Widget_SimpleWidget* thicknessBox = nullptr;
        OV_Widget_SimpleWidget_Toggle* tempoSpeedBox = nullptr;
        OV_Widget_SimpleWidget* duplicationsBox = nullptr;
        OV_Widget_SimpleWidget* depthBox = nullptr;
        OV_Widget_SimpleWidget* pathBox = nullptr;
        OV_Widget_Color* color = nullptr;
        OV_Widget_SlidersMode* thickness = nullptr;
        OV_Widget_SlidersMode* speed = nullptr;
        OV_widget_speedtempo* tempoMultiplier = nullptr;
        OV_Widget_Phase* phase = nullptr;
        OV_Widget_Number* duplication = nullptr;
        OV_Widget_Phase* innerOffset = nullptr;
        OV_Widget_SlidersMode* depth = nullptr;
        OV_Widget_textToggle* perspective = nullptr;
        OV_Widget_Center* center = nullptr;
    };
    struct LinePage
    {
        QWidget* page = nullptr;
        OV_Widget_SimpleWidget* colorBox = nullptr;
        OV_Widget_SimpleWidget* thicknessBox = nullptr;
        OV_Widget_SimpleWidget* fadeBox = nullptr;
        OV_Widget_SimpleWidget* lineLengthBox = nullptr;
        OV_Widget_SimpleWidget* speedBox = nullptr;
        OV_Widget_SimpleWidget* duplicationsBox = nullptr;
        OV_Widget_SimpleWidget* depthBox = nullptr;
        OV_Widget_SimpleWidget* pathBox = nullptr;
        OV_Widget_Color* color = nullptr;
        OV_Widget_SlidersMode* thickness = nullptr;
        OV_Widget_SlidersMode* fade = nullptr;
        OV_Widget_SlidersMode* length = nullptr;
        OV_Widget_Number* dashes = nullptr;
        OV_Widget_SlidersMode* speed = nullptr;
        OV_Widget_Phase* phase = nullptr;
        OV_Widget_Number* duplication = nullptr;
        OV_Widget_Phase* innerOffset = nullptr;
        OV_Widget_SlidersMode* depth = nullptr;
        OV_Widget_textToggle* perspective = nullptr;
        OV_Widget_SensRotation* direction = nullptr;
        OV_Widget_Center* center = nullptr;
    };

    // An animable float editor kind (its parameter's row and parameter).
    struct SlidersKind;

    // With later, the page's parts are made by the steps it adds there
    // (the page is whole once they have run); without, at once.
    explicit OV_EffectGroup_Outline(QWidget* parent = nullptr, OV2::BuildSteps* later = nullptr);
    ~OV_EffectGroup_Outline() override;

    // The effects panel's calls.
    void updateFromSelectedGroup() override;
    void markDirty() override { dirty = true; }
    bool isDirty() const override { return dirty; }
    bool isRefreshing() const override { return refreshing; }
    bool hasCategory(OV2::EffectType type) const override;
    void showCategory(OV2::EffectType type) override { showCategoryTab(int(type)); }
    OV2::EffectType shownCategory() const override;
    void toggleCategory(OV2::EffectType type, bool on) override;
    OV2::Effect selectedEffect(OV2::EffectType type) const override;
    QTabWidget* tabs() const override { return tabWidget_outline; }

    // Category 0 shows the Border tab, 1 the Line tab; others are ignored.
    void showCategoryTab(int category);
    // One tab or one page read from the selected group, with `refreshing`
    // set while the editors take the values.
    void refreshBorderTab();
    void refreshLineTab();
    void refreshBorderPage(int mode);
    void refreshLinePage(int mode);
    // Gives every editor its learn name under the prefix ("Border / ..." or
    // "Line / ..." after it).
    void setLearnableNames(const QString& prefix);
    // Every name the page's editors register under prefix: what a page
    // made and named under prefix answers to.
    static QStringList commandNames(const QString& prefix);
    // The prefix the page names its editors under once made.
    static const char* const learnBase;

    // A mode's page, made if it was not.
    const BorderPage& borderPage(int mode);
    const LinePage& linePage(int mode);
    bool isBorderPageMade(int mode) const { return m_border[std::size_t(mode)].color != nullptr; }
    bool isLinePageMade(int mode) const { return m_line[std::size_t(mode)].color != nullptr; }
    QStackedWidget* borderStack() const { return stackedWidget_border; }
    QStackedWidget* lineStack() const { return stackedWidget_line; }
    // The mode selectors' buttons, by mode.
    QAbstractButton* borderModeButton(int mode) const;
    QAbstractButton* lineModeButton(int mode) const;
    int borderMode() const;
    int lineMode() const;
    // Every box of both tabs to the fold state of its kind.
    void applyFoldStates();

public slots:
    void onBorderToggled(bool checked);
    void onLineToggled(bool checked);

private slots:
    // Fold slots, one per category box, found by name.
    void onwidget_lineNormalColorCategoryValueChanged(bool visible);
    void onwidget_lineNormalThicknessCategoryValueChanged(bool visible);
    void onwidget_lineNormalFadeCategoryValueChanged(bool visible);
    void onwidget_lineNormalLineLengthCategoryValueChanged(bool visible);
    void onwidget_lineNormalSpeedCategoryValueChanged(bool visible);
    void onwidget_lineNormalPathCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangColorCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangThicknessCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangFadeCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangLineLengthCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangSpeedCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangPathCategoryValueChanged(bool visible);
    void onwidget_lineYoyoColorCategoryValueChanged(bool visible);
    void onwidget_lineYoyoThicknessCategoryValueChanged(bool visible);
    void onwidget_lineYoyoFadeCategoryValueChanged(bool visible);
    void onwidget_lineYoyoSpeedCategoryValueChanged(bool visible);
    void onwidget_lineYoyoPathCategoryValueChanged(bool visible);
    void onwidget_borderBasicColorCategoryValueChanged(bool visible);
    void onwidget_borderBasicThicknessCategoryValueChanged(bool visible);
    void onwidget_borderBasicPathCategoryValueChanged(bool visible);
    void onwidget_borderBlinkingColorCategoryValueChanged(bool visible);
    void onwidget_borderBlinkingThicknessCategoryValueChanged(bool visible);
    void onwidget_borderBlinkingTempoSpeedCategoryValueChanged(bool visible);
    void onwidget_borderBlinkingPathCategoryValueChanged(bool visible);
    void onwidget_borderHalfColorCategoryValueChanged(bool visible);
    void onwidget_borderHalfThicknessCategoryValueChanged(bool visible);
    void onwidget_borderHalfTempoSpeedCategoryValueChanged(bool visible);
    void onwidget_borderHalfPathCategoryValueChanged(bool visible);
    void onwidget_borderQuarterColorCategoryValueChanged(bool visible);
    void onwidget_borderQuarterThicknessCategoryValueChanged(bool visible);
    void onwidget_borderQuarterTempoSpeedCategoryValueChanged(bool visible);
    void onwidget_borderQuarterPathCategoryValueChanged(bool visible);
    void onwidget_lineNormalDuplicationsCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangDuplicationsCategoryValueChanged(bool visible);
    void onwidget_lineYoyoDuplicationsCategoryValueChanged(bool visible);
    void onwidget_borderBasicDuplicationsCategoryValueChanged(bool visible);
    void onwidget_borderBlinkingDuplicationsCategoryValueChanged(bool visible);
    void onwidget_borderHalfDuplicationsCategoryValueChanged(bool visible);
    void onwidget_borderQuarterDuplicationsCategoryValueChanged(bool visible);
    void onwidget_lineNormalDepthCategoryValueChanged(bool visible);
    void onwidget_lineBoomerangDepthCategoryValueChanged(bool visible);
    void onwidget_lineYoyoDepthCategoryValueChanged(bool visible);
    void onwidget_borderBasicDepthCategoryValueChanged(bool visible);
    void onwidget_borderBlinkingDepthCategoryValueChanged(bool visible);
    void onwidget_borderHalfDepthCategoryValueChanged(bool visible);
    void onwidget_borderQuarterDepthCategoryValueChanged(bool visible);
    void onLineModeChanged();
    void onLineNormalColorChanged();
    void onLineNormalDirectionChanged();
    void onLineNormalDashesNumberChanged();
    void onLineNormalPhaseChanged();
    void onLineNormalColorAnimationModeChanged(int mode);
    void onLineNormalCustomCenterUseChanged();
    void onLineBoomerangColorChanged();
    void onLineBoomerangPhaseChanged();
    void onLineBoomerangColorAnimationModeChanged(int mode);
    void onLineBoomerangDirectionChanged();
    void onLineBoomerangCustomCenterUseChanged();
    void onLineYoyoColorChanged();
    void onLineYoyoPhaseChanged();
    void onLineYoyoDirectionChanged();
    void onLineYoyoColorAnimationModeChanged(int mode);
    void onLineYoyoCustomCenterUseChanged();
    void onBorderModeChanged();
    void onBorderBasicColorChanged();
    void onBorderBasicColorAnimationModeChanged(int mode);
    void onBorderBasicCustomCenterUseChanged();
    void onBorderBlinkingColorChanged();
    void onBorderBlinkingColorAnimationModeChanged(int mode);
    void onBorderBlinkingPhaseChanged();
    void onBorderBlinkingCustomCenterUseChanged();
    void onBorderHalfColorChanged();
    void onBorderHalfColorAnimationModeChanged(int mode);
    void onBorderHalfPhaseChanged();
    void onBorderHalfCustomCenterUseChanged();
    void onBorderQuarterColorChanged();
    void onBorderQuarterColorAnimationModeChanged(int mode);
    void onBorderQuarterPhaseChanged();
    void onBorderQuarterCustomCenterUseChanged();
    void onLineDuplicationsChanged();
    void onLineInnerOffsetChanged();
    void onBorderDuplicationsChanged();
    void onBorderInnerOffsetChanged();
    void onLineNormalColorTempoChanged(float tempo);
    void onLineBoomerangColorTempoChanged(float tempo);
    void onLineYoyoColorTempoChanged(float tempo);
    void onBorderBasicColorTempoChanged(float tempo);
    void onBorderBlinkingColorTempoChanged(float tempo);
    void onBorderHalfColorTempoChanged(float tempo);
    void onBorderQuarterColorTempoChanged(float tempo);
    void onLinesNormalDepthPerspectiveValueChanged();
    void onLinesBoormerangDepthPerspectiveValueChanged();
    void onLinesYoyoDepthPerspectiveValueChanged();
    void onBorderBasicDepthPerspectiveValueChanged();
    void onBorderBlinkingDepthPerspectiveValueChanged();
    void onBorderHalfDepthPerspectiveValueChanged();
    void onBorderQuarterDepthPerspectiveValueChanged();
    void onSpeedOrTempoModeChanged(bool tempo);

protected:
    void showEvent(QShowEvent* event) override;

private:

    // Sets `refreshing` for its life and restores what it was.
    class RefreshingGuard
    {
    public:
        explicit RefreshingGuard(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
        ~RefreshingGuard() { m_flag = m_saved; }
        RefreshingGuard(const RefreshingGuard&) = delete;
        RefreshingGuard& operator=(const RefreshingGuard&) = delete;

    private:
        bool& m_flag;
        bool m_saved;
    };

    void setupUi();
    // The mode selectors' connections and the groups of like editors, once
    // every mode's page is made.
    void setupControls();
    void setupBorderPage(int mode);
    void setupLinePage(int mode);
    void setupControlsGroups();
    // A mode's page made late: its editors, its place in the controls
    // groups, its names (its stand-ins gone), its fold states, its read.
    void ensureBorderPage(int mode);
    void ensureLinePage(int mode);
    void makeModePage(bool line, int mode);
    void pageMade(bool line, int mode);
    // Names the editors of the made pages, or of the one page of that slot
    // (pages out of range: all), and stands in for the unmade ones'.
    void nameEditors(const QString& prefix, std::size_t onlyPage);
    OV_Widget_SimpleWidget* addBox(QWidget* page, const QString& objectName, const QString& title, int kind);
    void registerBox(OV_FoldableSection* box, const QString& objectName, int kind);
    // A box titled by the row of its float editor's kind, and that editor.
    OV_Widget_SimpleWidget* addFloatBox(QWidget* page, const QString& objectName, const SlidersKind& kind,
                                        int foldKind);
    OV_Widget_SlidersMode* addSliders(OV_FoldableSection* box, const SlidersKind& kind);
    void onFolded(int kind, bool visible, bool& guard);

    // Runs the function on the selected group's effects; nothing without one.
    void onEffects(const std::function<void(OV2::GroupEffectsBackend&)>& function) const;
    // A change handler's write: nothing while refreshing.
    void write(const std::function<void(OV2::GroupEffectsBackend&)>& function) const;
    // Reads under the refreshing guard; an exception is logged.
    void read(const char* what, const std::function<void(OV2::GroupEffectsBackend&)>& function);

    void wireSliders(OV_Widget_SlidersMode* control, const SlidersKind& kind);
    void wireColor(OV_Widget_Color* control, bool border);
    void onColorChanged(OV_Widget_Color* control, bool border);
    void onColorAnimationModeChanged(OV_Widget_Color* control, bool border, int mode);
    void onColorTempoChanged(OV_Widget_Color* control, bool border);
    void readColor(OV_Widget_Color* control, const OV2::AnimableEffectParameter& parameter);
    void readSliders(OV_Widget_SlidersMode* control, const OV2::AnimableEffectParameter& parameter, float factor);
    void readBorderPage(int mode, OV2::GroupEffectsBackend& effects);
    void readBorderSpeedControls(int mode, OV2::GroupEffectsBackend& effects);
    void readLinePage(int mode, OV2::GroupEffectsBackend& effects);
    void onBorderPageChanged(int index);
    void onLinePageChanged(int index);
    void onTabChanged(int index);
    void onPhaseChanged(const char* check, bool border);
    void showSpeedControls(bool tempo);
    void showBorderMode(int mode);
    void showLineMode(int mode);
    void updateTabIcon(int tab, bool on);

    // The form.
    QWidget* frame = nullptr;
    QWidget* frame_content = nullptr;
    QVBoxLayout* effectGroupVerticalLayout = nullptr;
    QTabWidget* tabWidget_outline = nullptr;
    QScrollArea* scrollArea_border = nullptr;
    QScrollArea* scrollArea_line = nullptr;
    OV_Widget_BorderModes* widget_borderMode = nullptr;
    OV_Widget_LineMode* widget_lineMode = nullptr;
    QStackedWidget* stackedWidget_border = nullptr;
    QStackedWidget* stackedWidget_line = nullptr;
    std::array<QVBoxLayout*, 4> m_borderLayouts{};
    std::array<QVBoxLayout*, 3> m_lineLayouts{};

    // Fold state per box kind (Border: Color, Thickness, TempoSpeed, Path,
    // Duplications, Depth; Line: Color, Thickness, Fade, LineLength, Speed,
    // Path, Duplications, Depth), and each box with its kind.
    std::array<bool, 14> m_foldFlags{};
    std::vector<std::pair<OV_FoldableSection*, int>> m_boxes;
    bool dirty = true;
    bool refreshing = false;
    std::array<BorderPage, 4> m_border{};
    std::array<LinePage, 3> m_line{};
    std::vector<std::unique_ptr<OV2::ControlsGroupBaseBase>> m_controlsGroups;
    // Each adds a page's editor of its kind to its group, when the group
    // holds that mode.
    std::vector<std::function<void(bool line, int mode)>> m_joinGroups;
    // The learn prefix the page names its editors under, and the stand-ins
    // of each unmade mode page (Line modes, then Border modes).
    QString m_learnPrefix;
    std::array<QObject*, 7> m_standIns{};
};
