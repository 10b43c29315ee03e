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
// The page never holds a group: every read and write is a function handed to
// SequenceManager::applyOnCurrentGroupOfEditedSequence. A hidden page only
// keeps `needsRefresh` and reads the group when it is next shown. GUI thread.

#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/controlsgroup.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class OV_GroupContent;
class OV_Widget_Center;
class OV_Widget_Phase;
class OV_Widget_SensRotation;
class OV_Widget_SlidersMode;

namespace OV2 {
class AnimableEffectParameter;
class GroupEffectsBackend;

// A colour mode: the effect and, for gradients, the gradient sub-mode
// (-1 for none).
struct FillingEffect
{
    Effect effect = Effect::PlainColorNormal;
    int gradientMode = -1;
    bool operator==(const FillingEffect& o) const { return effect == o.effect && gradientMode == o.gradientMode; }
    bool operator!=(const FillingEffect& o) const { return !(*this == o); }
};

// What a special-mode switch needs of a group: whether its Special
// category is on, and switching one effect (next runs once, when it is
// done, possibly later).
struct SpecialFillSwitcher
{
    std::function<bool()> categoryActive;
    std::function<void(int effect, bool on, std::function<void()> next)> toggle;
};
// Switches every other special fill (6..15) off and, once all ten steps are
// done in whatever order, the target on; nothing while the category is off.
// done runs once in either case.
void switchSpecialFillTo(const SpecialFillSwitcher& switcher, int target, const std::function<void()>& done);
} // namespace OV2

class OV_EffectGroup_Filling : public QWidget
{
    Q_OBJECT
public:
    static const char* const learnBase;

    explicit OV_EffectGroup_Filling(QWidget* parent = nullptr);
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

    // Stores a special fill (6..15) and shows its page; another value is
    // logged and refused.
    void setSpecialMode(int mode);
    // The colour mode; the Color tab shows its page without reading it.
    void setColorMode(OV2::Effect effect, int gradientMode = -1);

    bool needsRefresh = true;
    bool isRefreshing() const { return refreshing; }
    // The editors' learn names, in the order they were registered.
    const QStringList& learnableNames() const { return m_learnableNames; }

    // Widgets by role, for the effects panel and tests.
    QTabWidget* tabs() const { return m_tabs; }
    QStackedWidget* colorStack() const { return m_colorStack; }
    QStackedWidget* specialStack() const { return m_specialStack; }
    QComboBox* colorModeSelector() const { return m_colorSelector; }
    QComboBox* specialModeSelector() const { return m_specialSelector; }
    QPushButton* snakeDrawButton() const { return snakeDrawPath; }
    QCheckBox* snakeApplyOnColorBox() const { return m_snakeApplyColor; }
    QCheckBox* snakeApplyOnSpecialBox() const { return m_snakeApplySpecial; }
    QWidget* box(const QString& objectName) const;

    // Editors (their names are the page's vocabulary).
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
    OV_Widget_SlidersMode *swipeGlobalFill = nullptr, *swipeGlobalFade = nullptr;
    OV_Widget_SlidersMode *stairsFill = nullptr, *stairsFade = nullptr;
    OV_Widget_Phase* stairsPhase = nullptr;
    OV_Widget_SlidersMode* hypnoticSpeed = nullptr;
    OV_Widget_Phase* hypnoticPhase = nullptr;
    OV_Widget_Center* hypnoticCenter = nullptr;
    OV_Widget_SlidersMode *stripesSpeed = nullptr, *stripesWidth = nullptr, *stripesSpacing = nullptr;
    OV_Widget_Phase* stripesPhase = nullptr;
    OV_Widget_SlidersMode *doubleStripesSpeed1 = nullptr, *doubleStripesSpeed2 = nullptr;
    OV_Widget_Phase* doubleStripesPhase = nullptr;
    OV_Widget_SlidersMode *doubleStripesWidth1 = nullptr, *doubleStripesWidth2 = nullptr;
    OV_Widget_SlidersMode *doubleStripesSpacing1 = nullptr, *doubleStripesSpacing2 = nullptr;
    OV_Widget_SlidersMode* mosaicSpeed = nullptr;
    OV_Widget_Phase* mosaicPhase = nullptr;
    OV_Widget_Center* mosaicCenter = nullptr;
    QPushButton* snakeDrawPath = nullptr;
    OV_Widget_SensRotation* snakeDirection = nullptr;
    OV_Widget_Phase *snakeSustain = nullptr, *snakeRelease = nullptr, *snakeSpeed = nullptr;

signals:
    void snakeModeOn(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct SliderBinding;
    struct PhaseBinding;
    struct CenterBinding;

    void setupUi();
    void setupControls();
    void setLearnableNames(const QString& base);
    QWidget* addBox(QVBoxLayout* page, const char* objectName, const char* title);

    // Tab and page switching.
    void onTabChanged(int index);
    void onColorPageChanged(int index);
    void onSpecialPageChanged(int index);
    void onSpecialModeChosen(int comboIndex);
    void onColorModeChosen(int comboIndex);

    // Refresh (group to editors).
    void runRefresh(const std::function<void()>& read);
    void updateColorTab();
    void updateSpecialTab();
    void updateSnakeTab();
    void updateSpecialPage(int effect);
    void syncSpecialModeFromGroup(int effect);
    void syncColorModeFromGroup(OV2::Effect effect);

    // Writes (editors to group).
    void onSelected(const std::function<void(OV2::GroupEffectsBackend&)>& write) const;
    void write(const std::function<void(OV2::GroupEffectsBackend&)>& writeFn) const;
    void recordEdit(std::function<void(OV2::GroupEffectsBackend&)> redo,
                    std::function<void(OV2::GroupEffectsBackend&)> undo, std::function<void()> showRedo,
                    std::function<void()> showUndo);
    void wireSlider(const SliderBinding& binding);
    void wirePhase(const PhaseBinding& binding);
    void wireCenter(const CenterBinding& binding);
    void readSlider(const SliderBinding& binding, OV2::GroupEffectsBackend& effects);
    void readPhase(const PhaseBinding& binding, OV2::GroupEffectsBackend& effects);
    void readCenter(const CenterBinding& binding, OV2::GroupEffectsBackend& effects);
    void switchSpecialMode(OV2::GroupEffectsBackend& effects, int target, const std::function<void()>& done);
    void wireSnake();
    void onSnakeModeChanged(bool snakeMode);
    void onCanvasSnakeModeChanged(bool on);
    void applySnakePath(std::vector<quint32> shapes);
    void setTabIcon(int tab, bool on);
    void countCategorySwitch(int key);

    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_colorStack = nullptr;
    QStackedWidget* m_specialStack = nullptr;
    QComboBox* m_colorSelector = nullptr;
    QComboBox* m_specialSelector = nullptr;
    QCheckBox* m_snakeApplyColor = nullptr;
    QCheckBox* m_snakeApplySpecial = nullptr;
    std::vector<QVBoxLayout*> m_colorPages;
    std::vector<QVBoxLayout*> m_specialPages;

    OV2::FillingEffect m_colorMode;
    int m_specialMode = 6;
    int m_shownSpecialMode = 6;

    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Phase>> specialPhases;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialFills;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialFades;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_Center>> specialCenters;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialWidths;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialSpacings;
    std::unique_ptr<OV2::ControlsGroup<OV_Widget_SlidersMode>> specialSpeeds;

    std::vector<SliderBinding> m_sliders;
    std::vector<PhaseBinding> m_phases;
    std::vector<CenterBinding> m_centers;
    QStringList m_learnableNames;

    bool refreshing = false;
};
