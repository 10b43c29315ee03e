/*
 * Builds and runs the editor page for a group's rotation and structure effects. A table with one
 * entry per built-in structure effect drives creating, wiring, naming and loading its editors, so
 * most methods take an index into that table instead of an effect. A user's change leaves an
 * editor by two routes: a direct write through apply() to the selected group's effects backend,
 * and a setter registered with connectEffectEdited that undo and redo go through. Loads travel the
 * other way, from the group's parameters into the editors, and hold the shared refreshing flag so
 * that the signals they cause are not written back. Construction is cut into steps that have to
 * run in order: controls first, then the editors, then the wiring.
 */
#include "app/Effects/ov_effectgroup_transformation.h"

#include "app/Effects/effectedittraits.h"
#include "app/Effects/floatsection.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Effects/plainsection.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/shaderlookparameters.h"
#include "app/Effects/shaderlooksection.h"
#include "app/Effects/structureeffectparameters.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"
#include "app/sequences/sequencemanager.h"
#include "app/stats/ov_stats.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QFrame>
#include <QLayout>
#include <QIcon>
#include <QPointer>
#include <QStackedWidget>
#include <QThread>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <exception>
#include <type_traits>

using namespace OV2;

namespace {

// Runs the function on the group currently selected in the edited sequence, or does nothing when
// there is no sequence manager. Callers pass lambdas that capture locals by reference, so the code
// relies on the function having run by the time this returns.
template<class F>
void onSelectedGroup(F&& function)
{
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(std::forward<F>(function));
}

// Sets a refreshing flag for a scope and gives it back its previous value,
// also when a load fails.
class RefreshingScope
{
public:
    // Saving the old value instead of clearing to false at the end is what makes scopes nest.
    // updateFromSelectedGroup holds one scope while loadRotation opens another; when the inner one
    // ends the flag goes back to true, and only the outer one returns it to false.
    explicit RefreshingScope(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~RefreshingScope() { m_flag = m_saved; }
    RefreshingScope(const RefreshingScope&) = delete;
    RefreshingScope& operator=(const RefreshingScope&) = delete;

private:
    // A reference to the caller's flag, which therefore has to outlive the scope.
    bool& m_flag;
    bool m_saved;
};

// Runs a load on the selected group; a failing load is logged and leaves
// the editors as far as it got.
template<class F>
void loadSelectedGroup(const char* what, F&& load)
{
    // A RefreshingScope opened inside the load is unwound before the handler runs, so a failing
    // load cannot leave the page ignoring edits. Exceptions not derived from std::exception pass
    // through to the caller.
    onSelectedGroup([&](OV_GroupContent& group) {
        try {
            load(group);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Transformation page:" << what << "failed:" << error.what();
        }
    });
}

// Rotation frequency per slider step: position 15 is stored as 0.3. Writes multiply by it and
// loadRotation divides by it, so both directions have to use the same constant.
constexpr float SpeedFactor = 0.02f;
// Value of one step of the phase editors: position 25 is stored as 0.25.
constexpr float HundredthFactor = 0.01f;

// Section kinds shared by the six structure effects, in fold-flag order.
enum SectionKind { ColorSection, ThicknessSection, SpeedSection, InstancesSection, PathSection, SectionKinds };

using Section = OV_Widget_SimpleWidget* OV_EffectGroup_TransformationForm::*;
using Form = OV_EffectGroup_TransformationForm;

// One structure effect: its identity, its parameter set, the backend
// setters of its keys (null where it has no such control) and the order in
// which its editors are named for external control.
struct StructureKind
{
    // The entries stand in the order of the Effect values that start at StructRadialGlow;
    // structurePageIndex depends on that.
    Effect effect;
    // Used in the learn names, spaces included. The fold slots in setupControls take their word
    // from effectKind() instead, because a slot name cannot contain a space.
    const char* learnWord;
    // Returns the effect's set through the base type shared by the structure effects. It is asked
    // for anew on each use, since the backend changes with the selected group.
    StructEffectParameters& (*parameters)(GroupEffectsBackend&);
    // The setters for colour, thickness, speed, inner phase and phase offset are given for all six
    // effects and are called without a null check. The others may be null and need a test first.
    void (GroupEffectsBackend::*setColor)(const glm::vec4&);
    void (GroupEffectsBackend::*setThickness)(float);
    void (GroupEffectsBackend::*setSpeed)(float);
    // Given for RoundTrip alone. A non-null value is what makes createStructureControls build the
    // depth editor.
    void (GroupEffectsBackend::*setDepth)(float);
    void (GroupEffectsBackend::*setInnerPhase)(float);
    void (GroupEffectsBackend::*setPhaseOffset)(float);
    // The Instances editor: value to waves and multiplier to strokes when
    // setWaves is given, else value to strokes or to instances.
    void (GroupEffectsBackend::*setStrokes)(unsigned);
    // Decides the meaning of the Instances editor. Wherever a count is written or loaded, waves is
    // tested first, then strokes, then instances, and these tests have to stay in step.
    void (GroupEffectsBackend::*setWaves)(unsigned);
    void (GroupEffectsBackend::*setInstances)(unsigned);
    // Takes 1 for RIGHT and 0 otherwise. When null, the effect gets no direction editor.
    void (GroupEffectsBackend::*setDirection)(int);
    void (GroupEffectsBackend::*setCustomCenter)(bool);
    // C colour, T thickness, D depth, S speed, P phase offset, I instances,
    // N inner offset, d direction, c centre, M motion, L link.
    const char* learnOrder;
    // What the learn name of an editor adds to the effect's, by its letter.
    QString (*editorWord)(char editor);
    // The set's row of the animable value of an editor, by its letter (T,
    // S, D): its section's title, the editor's default, LFO ends and range
    // in steps of the row's step.
    OV2::FloatSection (*editorRow)(char editor);
    // The set's row of a plain editor or of the colour, by its letter (as
    // the learn order's, i the Instances editor's multiplier): its section's
    // title and how the editor starts.
    OV2::PlainSection (*plainRow)(char editor);
    // Indexed by SectionKind. A null entry means the form has no such section, as with the Path of
    // Origami, so loops over it test before dereferencing.
    std::array<Section, SectionKinds> sections;
};

using B = GroupEffectsBackend;

// The row of an editor's animable value in the set's table; T thickness,
// S speed, D the round trip's depth.
template<class Set>
OV2::FloatSection structureRow(char editor)
{
    using OV2::FloatSection;
    // The branch is discarded at compile time for the other sets, which therefore need no depth
    // member. Asking one of them for D falls through to the thickness row.
    if constexpr (std::is_same_v<Set, StructRoundTripEffectParameters>)
        if (editor == 'D')
            return FloatSection::of<Set>(&Set::depth);
    if (editor == 'S')
        return FloatSection::of<Set>(&Set::speed);
    return FloatSection::of<Set>(&Set::thickness);
}

// The row of a plain editor or of the colour in the set's table, by its
// letter.
template<class Set>
OV2::PlainSection structurePlainRow(char editor)
{
    using OV2::PlainSection;
    using Count = quint32 StructEffectParameters::*;
    // Takes the letters of the learn order that are not animable sliders, plus i for the
    // multiplier. T, S and D belong to structureRow and end in the abort here, as does an unknown
    // letter.
    switch (editor) {
    case 'C': return PlainSection::of<Set>(&Set::color);
    case 'P': return PlainSection::of<Set>(&Set::phaseOffset);
    case 'N': return PlainSection::of<Set>(&Set::innerPhase);
    case 'd': return PlainSection::of<Set>(&Set::direction);
    case 'c': return PlainSection::of<Set>(&Set::usesCustomCenter);
    case 'M': return PlainSection::of<Set>(&Set::type);
    case 'L': return PlainSection::of<Set>(&Set::stringToggled);
    case 'I':
    case 'i': {
        // The Instances editor's number is the set's first count, its
        // multiplier the one after it.
        bool found = false;
        for (Count count : {&Set::waves, &Set::strokes, &Set::instances}) {
            // Each count is a member of the base type, so its presence has to be looked up in the
            // table of the concrete set. The cast turns the base member pointer into one of that
            // set, as the lookup expects.
            if (!effectfields::findIf(Set::fields(), static_cast<quint32 Set::*>(count)))
                continue;
            if (editor == 'I' || found)
                return PlainSection::of<Set>(count);
            found = true;
        }
        // Reached when the set lists no count, or when i is asked of a set with a single count.
        // Both end in the abort below, so callers ask for i only where a multiplier exists.
        break;
    }
    default: break;
    }
    // Every letter names a row of the set's table.
    std::abort();
}

// The learn word of an editor from the set's table.
template<class Set>
QString structureLearnWord(char editor)
{
    // These three letters have float rows with LFO data, the others have plain rows; both kinds
    // supply the learn name.
    if (editor == 'T' || editor == 'S' || editor == 'D')
        return structureRow<Set>(editor).learnName();
    return structurePlainRow<Set>(editor).learnName();
}

// The position in this table is the identity of a built-in effect across the page: it is also the
// index into the structure editors, the page number in the stacked widget and the argument of
// refreshStructure. Elastic is addressed elsewhere as structure[5] and the refresh functions pass
// fixed numbers, so reordering the entries means changing those too. Each letter in a learn order
// needs an editor that createStructureControls builds for that entry, because naming does not test
// for null.
const StructureKind kinds[6] = {
    {Effect::StructRadialGlow, "Radial Glow",
     [](B& e) -> StructEffectParameters& { return e.structRadialGlow(); }, &B::setRadialGlowColor,
     &B::setRadialGlowThickness, &B::setRadialGlowSpeed, nullptr, &B::setRadialGlowInnerPhase,
     &B::setRadialGlowPhaseOffset, &B::setRadialGlowStrokes, &B::setRadialGlowWaves, nullptr, nullptr,
     &B::setRadialGlowUsesCustomCenter, "CTINSPc", &structureLearnWord<StructRadialGlowEffectParameters>, &structureRow<StructRadialGlowEffectParameters>,
     &structurePlainRow<StructRadialGlowEffectParameters>,
     {&Form::widget_structureRadialGlowColorCategory, &Form::widget_structureRadialGlowThicknessCategory,
      &Form::widget_structureRadialGlowSpeedCategory, &Form::widget_structureRadialGlowInstancesCategory,
      &Form::widget_structureRadialGlowPathCategory}},
    {Effect::StructWireFrame, "WireFrame",
     [](B& e) -> StructEffectParameters& { return e.structWireFrame(); }, &B::setWireFrameColor,
     &B::setWireFrameThickness, &B::setWireFrameSpeed, nullptr, &B::setWireFrameInnerPhase,
     &B::setWireFramePhaseOffset, &B::setWireFrameStrokes, &B::setWireFrameWaves, nullptr, &B::setWireFrameDirection,
     nullptr, "CTINSPd", &structureLearnWord<StructWireFrameEffectParameters>, &structureRow<StructWireFrameEffectParameters>,
     &structurePlainRow<StructWireFrameEffectParameters>,
     {&Form::widget_structureWireFrameColorCategory, &Form::widget_structureWireFrameThicknessCategory,
      &Form::widget_structureWireFrameSpeedCategory, &Form::widget_structureWireFrameInstancesCategory,
      &Form::widget_structureWireFramePathCategory}},
    {Effect::StructRoundTrip, "RoundTrip",
     [](B& e) -> StructEffectParameters& { return e.structRoundTrip(); }, &B::setRoundTripColor,
     &B::setRoundTripThickness, &B::setRoundTripSpeed, &B::setRoundTripDepth, &B::setRoundTripInnerPhase,
     &B::setRoundTripPhaseOffset, &B::setRoundTripStrokes, &B::setRoundTripWaves, nullptr, &B::setRoundTripDirection,
     &B::setRoundTripUsesCustomCenter, "CDINSPTdc", &structureLearnWord<StructRoundTripEffectParameters>, &structureRow<StructRoundTripEffectParameters>,
     &structurePlainRow<StructRoundTripEffectParameters>,
     {&Form::widget_structureRoundTripColorCategory, &Form::widget_structureRoundTripThicknessCategory,
      &Form::widget_structureRoundTripSpeedCategory, &Form::widget_structureRoundTripInstancesCategory,
      &Form::widget_structureRoundTripPathCategory}},
    {Effect::StructStrokes, "Strokes",
     [](B& e) -> StructEffectParameters& { return e.structStrokes(); }, &B::setStrokesColor, &B::setStrokesThickness,
     &B::setStrokesSpeed, nullptr, &B::setStrokesInnerPhase, &B::setStrokesPhaseOffset, &B::setStrokesStrokes,
     nullptr, nullptr, &B::setStrokesDirection, nullptr, "CSPTINd", &structureLearnWord<StructStrokesEffectParameters>, &structureRow<StructStrokesEffectParameters>,
     &structurePlainRow<StructStrokesEffectParameters>,
     {&Form::widget_structureStrokesColorCategory, &Form::widget_structureStrokesThicknessCategory,
      &Form::widget_structureStrokesSpeedCategory, &Form::widget_structureStrokesInstancesCategory,
      &Form::widget_structureStrokesPathCategory}},
    {Effect::StructOrigami, "Origami",
     [](B& e) -> StructEffectParameters& { return e.structOrigami(); }, &B::setOrigamiColor, &B::setOrigamiThickness,
     &B::setOrigamiSpeed, nullptr, &B::setOrigamiInnerPhase, &B::setOrigamiPhaseOffset, nullptr, nullptr,
     &B::setOrigamiInstances, nullptr, nullptr, "CSPTIN", &structureLearnWord<StructOrigamiEffectParameters>, &structureRow<StructOrigamiEffectParameters>,
     &structurePlainRow<StructOrigamiEffectParameters>,
     {&Form::widget_structureOrigamiColorCategory, &Form::widget_structureOrigamiThicknessCategory,
      &Form::widget_structureOrigamiSpeedCategory, &Form::widget_structureOrigamiInstancesCategory, nullptr}},
    {Effect::StructElastic, "Elastic",
     [](B& e) -> StructEffectParameters& { return e.structElastic(); }, &B::setElasticColor, &B::setElasticThickness,
     &B::setElasticSpeed, nullptr, &B::setElasticInnerPhase, &B::setElasticPhaseOffset, nullptr, nullptr,
     &B::setElasticInstances, nullptr, &B::setElasticUsesCustomCenter, "CSPTINcML", &structureLearnWord<StructElasticEffectParameters>, &structureRow<StructElasticEffectParameters>,
     &structurePlainRow<StructElasticEffectParameters>,
     {&Form::widget_structureElasticColorCategory, &Form::widget_structureElasticThicknessCategory,
      &Form::widget_structureElasticSpeedCategory, &Form::widget_structureElasticInstancesCategory,
      &Form::widget_structureElasticPathCategory}},
};

// The animable editors of a structure effect: 0 thickness, 1 speed, 2 depth.
enum Sliders { ThicknessSliders = 0, SpeedSliders = 1, DepthSliders = 2 };

// Any value other than thickness or speed asks for D. For an effect other than RoundTrip that
// yields the thickness row, so depth should be requested only where setDepth is given.
OV2::FloatSection slidersRow(int index, int which)
{
    return kinds[index].editorRow(which == ThicknessSliders ? 'T' : which == SpeedSliders ? 'S' : 'D');
}

// The parameter's value of one editor step.
float slidersFactor(int index, int which)
{
    return slidersRow(index, which).step();
}


// Depth lives in the RoundTrip set and not in the shared base, hence the separate case, which
// ignores the index.
AnimableEffectParameter& slidersParameter(B& effects, int index, int which)
{
    if (which == DepthSliders)
        return effects.structRoundTrip().depth;
    StructEffectParameters& parameters = kinds[index].parameters(effects);
    return which == SpeedSliders ? parameters.speed : parameters.thickness;
}

// Returns a pointer to a member function of the backend. It is null for depth on the effects
// without a depth setter; wireSliders leaves before asking, because those effects have no depth
// editor.
void (B::*slidersSetter(int index, int which))(float)
{
    const StructureKind& kind = kinds[index];
    return which == ThicknessSliders ? kind.setThickness : which == SpeedSliders ? kind.setSpeed : kind.setDepth;
}

// Rounds to the nearest whole number, halves away from zero. A plain cast would cut 14.999999 down
// to 14 and move the editor by a step on loading.
int roundToInt(float value)
{
    return int(std::lround(value));
}

// The LFO range of an animable, in order whatever order the ends come in.
void setSortedRange(AnimableParameterBase& parameter, float a, float b)
{
    // With ends 0.8 and 0.5 the minimum becomes 0.5 and the maximum 0.8, so dragging one end past
    // the other swaps their roles.
    parameter.setMinValue(AnyValue(std::min(a, b)));
    parameter.setMaxValue(AnyValue(std::max(a, b)));
}

// Timing of an animable editor: speed or tempo, then its frequency or tempo
// multiplier, then its phase, as the editor reports them.
template<class Editor>
void applyTiming(const Editor& editor, AnimableParameterBase& parameter)
{
    // Only the number that belongs to the current mode is written. The other one keeps its stored
    // value, so going from tempo to speed does not carry a stale multiplier into the frequency.
    const bool tempo = editor.isTempoMode();
    parameter.setTimeMode(tempo ? TempoMode : SpeedMode);
    if (tempo)
        parameter.setTempoMultiplier(editor.tempoMultiplier());
    else
        parameter.setFrequency(editor.frequency());
    // The phase applies in both modes and is written whichever one is set.
    parameter.setPhase(editor.phase());
}

// The reverse of applyTiming, except that both the tempo multiplier and the frequency are loaded
// whatever the mode, so the editor holds the stored number of either mode. It has to run with
// refreshing set, as the setters can make the editor report changes.
template<class Editor>
void loadTiming(Editor& editor, const AnimableParameterBase& parameter)
{
    editor.setParameterAnimationMode(parameter.animationMode());
    editor.setTempoMultiplier(parameter.tempoMultiplier());
    editor.setFrequency(parameter.frequency());
    editor.setTempoMode(parameter.timeMode() == TempoMode);
    editor.setPhase(parameter.phase());
}

// A page without a running application's statistics (a tool, a test
// without them) counts nothing.
void countCategorySwitch(EffectType category)
{
    // The category's enum value serves as the key of the count.
    if (OV_Stats* stats = OV_Stats::current())
        stats->countEffectSwitch(int(category));
}

// Also the index of the first shader look page: with six built-in pages the first look is page 6
// and the second page 7. It has to equal the number of entries in the kinds table.
constexpr int kBuiltInStructurePages = 6;

// The structure looks of shader files, in number order: their pages follow
// the six built-in ones.
std::vector<Effect> structureLookEffects()
{
    // Filters the rows without reordering them. Page creation, page lookup and naming each call
    // this function, so they agree on which look has which position as long as the rows do not
    // change in between.
    std::vector<Effect> out;
    for (const ShaderLookRow& row : shaderLookRows())
        if (row.spec.category == EffectType::Structure)
            out.push_back(row.effect);
    return out;
}

// Fills both placeholders in one call: the name structure with on set gives
// transformation_structure_40x32_on.png in the resource folder.
QIcon categoryIcon(const char* name, bool on)
{
    return QIcon(QStringLiteral(":/icones/effects_categories/transformation_%1_40x32_%2.png")
                     .arg(QLatin1String(name), on ? QStringLiteral("on") : QStringLiteral("off")));
}

} // namespace

// Outside any namespace: the resource's initialiser is a global function.
static void initialiseIcons()
{
    // Registers the compiled resource by hand. Qt needs this when the resource is linked in from a
    // static library, where the linker can drop the automatic registration.
    Q_INIT_RESOURCE(ov_effectgroup_transformation);
}

// The root put in front of the learn names; forEachEditorName adds the separator after it, so it
// must not end with one.
const char* const OV_EffectGroup_Transformation::learnBase = "SelectedSeq / SelectedGroup / Transformation";

// With no list given, the steps run before the constructor returns. With a list, they are only
// appended and the caller runs them later: until then the page has no editors and no wiring. The
// steps capture the bare page pointer, so the page has to be alive when they run.
OV_EffectGroup_Transformation::OV_EffectGroup_Transformation(QWidget* parent, OV2::BuildSteps* later)
    : QWidget(parent), ui(std::make_unique<OV_EffectGroup_TransformationForm>())
{
    OV2::BuildSteps own;
    OV2::BuildSteps& steps = later ? *later : own;
    // First because the later steps add their editors to the sections that setupUi creates.
    steps.push_back([this] {
        initialiseIcons();
        ui->setupUi(this);
        // Keeps the sections packed at the top when the page is taller than its contents.
        for (QVBoxLayout* layout :
             {ui->effectGroupVerticalLayout, ui->layout_rotation, ui->layout_structureRadialGlow,
              ui->layout_structureWireFrame, ui->layout_structureRoundTrip, ui->layout_structureOrigami,
              ui->layout_structureStrokes, ui->layout_structureElastic})
            layout->setAlignment(Qt::AlignTop);
        setupControls();
        // Comes after setupUi, so that the look pages are appended behind the built-in pages of
        // the stacked widget.
        createShaderLookPages();
    });
    // The editors of the rotation and of each structure effect, a step each.
    steps.push_back([this] { createRotationControls(); });
    // The index is captured by value, since the loop is over by the time a deferred step runs.
    for (int i = 0; i < 6; ++i)
        steps.push_back([this, i] { createStructureControls(i); });
    // The last step needs the editors of all the earlier ones: wiring, grouping and naming
    // dereference them.
    steps.push_back([this] {
        wireRotationControls();
        for (int i = 0; i < 6; ++i)
            wireStructureControls(i);
        createControlsGroups();
        wireShaderLooks();
        setLearnableNames(QString::fromLatin1(learnBase));
        // Placed before the two currentChanged connections, so a page change made by this load
        // cannot start a further load through the handlers. It returns at once while the page is
        // not visible.
        updateFromSelectedGroup();
        connect(ui->tabWidget_transformation, &QTabWidget::currentChanged, this,
                [this](int index) { onTabIndexChanged(index); });
        connect(ui->stackedWidget_structure, &QStackedWidget::currentChanged, this,
                [this](int index) { onStructurePageIndexChanged(index); });
        hide();
    });
    // When a list was passed in, own stayed empty and there is nothing to run here.
    if (!later)
        OV2::runBuildSteps(own);
}

OV_EffectGroup_Transformation::~OV_EffectGroup_Transformation()
{
    // The controls groups are released in the reverse of the order in which createControlsGroups
    // makes them. Doing it here means they are gone before the QWidget base destructor deletes the
    // child editors.
    ui.reset();
    centerGroup.reset();
    innerOffsetGroup.reset();
    instancesGroup.reset();
    phaseOffsetGroup.reset();
    speedGroup.reset();
    thicknessGroup.reset();
    colourGroup.reset();
}

std::vector<QObject*> OV_EffectGroup_Transformation::controlsGroups() const
{
    // The page keeps ownership of the groups; the list holds plain pointers. They are null until
    // the last construction step has run.
    std::vector<QObject*> groups;
    groups.push_back(colourGroup.get());
    for (QObject* group : std::initializer_list<QObject*>{thicknessGroup.get(), speedGroup.get(),
                                                          phaseOffsetGroup.get(), instancesGroup.get(),
                                                          innerOffsetGroup.get(), centerGroup.get()})
        groups.push_back(group);
    return groups;
}

// ---- set-up

void OV_EffectGroup_Transformation::setupControls()
{
    // Tab 0 is rotation and page 0 is Radial Glow. The page handlers are not connected yet, so
    // this loads nothing.
    ui->tabWidget_transformation->setCurrentIndex(0);
    ui->stackedWidget_structure->setCurrentIndex(0);

    using R = OV2::RotationEffectParameters;
    ui->widget_rotationPathCategory->setTitle(OV2::PlainSection::of<R>(&R::usesCustomCenter).title());
    ui->widget_rotationSpeedCategory->setTitle(OV2::PlainSection::of<R>(&R::frequency).title());
    // Each section is titled by the row of its first editor: the colour,
    // the float editors, the Instances number, the direction or else the
    // centre.
    for (int i = 0; i < 6; ++i) {
        const StructureKind& structureKind = kinds[i];
        // Picks the row by letter for each kind of section. The default case is Path: Radial Glow
        // has no direction setter, so its Path section takes the title of the centre row, while
        // RoundTrip has both and takes that of the direction.
        auto title = [&](int kind) {
            switch (kind) {
            case ColorSection: return structureKind.plainRow('C').title();
            case ThicknessSection: return slidersRow(i, ThicknessSliders).title();
            case SpeedSection: return slidersRow(i, SpeedSliders).title();
            case InstancesSection: return structureKind.plainRow('I').title();
            default: return structureKind.plainRow(structureKind.setDirection ? 'd' : 'c').title();
            }
        };
        // Title is called only after the null test, so Origami is never asked for a Path row.
        for (int kind = 0; kind < SectionKinds; ++kind)
            if (Section section = structureKind.sections[std::size_t(kind)])
                (ui.get()->*section)->setTitle(title(kind));
    }
    ui->widget_structureRoundTripDepthCategory->setTitle(structureRow<StructRoundTripEffectParameters>('D').title());
    ui->widget_structureElasticMotionCategory->setTitle(
        OV2::PlainSection::of<StructElasticEffectParameters>(&StructElasticEffectParameters::type).title());

    // Fold signals by name: every structure section but the Elastic Type one.
    const char* kindWords[SectionKinds] = {"Color", "Thickness", "Speed", "Instances", "Path"};
    for (int i = 0; i < 6; ++i) {
        for (int kind = 0; kind < SectionKinds; ++kind) {
            Section section = kinds[i].sections[std::size_t(kind)];
            if (!section)
                continue;
            // Spells out what the SLOT macro would produce; the leading 1 is the code Qt gives to
            // slots. For the word RoundTrip and the Speed section the result is
            // 1onwidget_structureRoundTripSpeedCategoryValueChanged(bool). Such a connection is
            // resolved at run time, so a misspelt word shows up as a warning and a section that
            // does not fold with the others, not as a build error.
            const QByteArray slot = QByteArray("1onwidget_structure") + effectKind(toInt(kinds[i].effect)).learnWord + kindWords[kind] +
                                    "CategoryValueChanged(bool)";
            connect(ui.get()->*section, SIGNAL(foldOrUnfold(bool)), this, slot.constData());
            // Depth is not in the table's sections, so it is connected here, once, as the loop
            // passes the thickness of RoundTrip.
            if (kinds[i].effect == Effect::StructRoundTrip && kind == ThicknessSection)
                connect(ui->widget_structureRoundTripDepthCategory, SIGNAL(foldOrUnfold(bool)), this,
                        SLOT(onwidget_structureRoundTripDepthCategoryValueChanged(bool)));
        }
    }

    // This is the direct route of a choice made by the user. The registration after it serves the
    // recorded edit and hands on done, because switching effects can finish later than the call.
    connect(ui->widget_structureMode, &OV_Widget_StructureEffects::structureSpecialModeChanged, this,
            &OV_EffectGroup_Transformation::onStructureModeChanged);
    connectEffectEdited<OV_Widget_StructureEffects>(
        ui->widget_structureMode, &refreshing,
        [](GroupEffectsBackend& effects, Effect chosen, const std::function<void()>& done) {
            chooseStructureEffect(effects, chosen, done);
        });

}

void OV_EffectGroup_Transformation::createRotationControls()
{
    // The order of the add calls is the order in which the sections receive the editors. The casts
    // are unchecked and rely on each add function creating exactly the widget type named.
    OV_Widget_SimpleWidget* path = ui->widget_rotationPathCategory;
    rotation.axes = static_cast<OV_Widget_3dRotation*>(path->add3dRotation());
    rotation.direction = static_cast<OV_Widget_SensRotation*>(path->addSensRotation());
    rotation.center = static_cast<OV_Widget_Center*>(path->addCenter());
    OV_Widget_SimpleWidget* speed = ui->widget_rotationSpeedCategory;
    using R = OV2::RotationEffectParameters;
    // Speed uses a phase editor too; its position is turned into a frequency with SpeedFactor.
    rotation.speed = OV2::PlainSection::of<R>(&R::frequency).addPhase(speed);
    rotation.phaseOffset = OV2::PlainSection::of<R>(&R::phaseOffset).addPhase(speed);
}

// Appends one page per look in the order of structureLookEffects, which is the order
// structurePageIndex counts in. The page becomes a child of the stacked widget and the section a
// child of the page, while m_lookSections keeps pointers for wiring, naming and lookup.
void OV_EffectGroup_Transformation::createShaderLookPages()
{
    for (Effect look : structureLookEffects()) {
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("shaderLook"));
        auto* column = new QVBoxLayout(page);
        column->setObjectName(QStringLiteral("layout_structureShaderLook"));
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        column->setAlignment(Qt::AlignTop);
        // The row can be dereferenced without a test, since the look itself was taken from the
        // table of rows.
        auto* section = new ShaderLookSection(*shaderLookRow(toInt(look)), page);
        column->addWidget(section);
        ui->stackedWidget_structure->addWidget(page);
        m_lookSections.push_back(section);
    }
}

// Each section receives a way to write instead of a group: its function goes through apply, so it
// reaches whichever group is selected at that moment and is dropped during a load. The function is
// copied into the inner lambda, and a group without a backend is skipped.
void OV_EffectGroup_Transformation::wireShaderLooks()
{
    for (ShaderLookSection* section : m_lookSections)
        section->wire(
            [this](const std::function<void(GroupEffectsBackend&)>& fn) {
                apply([fn](OV_GroupContent& group) {
                    if (GroupEffectsBackend* effects = group.groupEffectsBackend())
                        fn(*effects);
                });
            },
            &refreshing);
}

// Returns null for an effect that has no look section, the built-in ones included; the caller has
// to test.
ShaderLookSection* OV_EffectGroup_Transformation::shaderLookSection(Effect look) const
{
    for (ShaderLookSection* section : m_lookSections)
        if (section->row().effect == look)
            return section;
    return nullptr;
}

// Builds the editors of one table entry and leaves null those the effect does not have; later code
// tests these pointers instead of the effect. Nothing is connected here.
void OV_EffectGroup_Transformation::createStructureControls(int index)
{
    const StructureKind& kind = kinds[index];
    StructureEditors& editors = structure[std::size_t(index)];
    // Dereferences the entry without a test. That holds because Path is requested only when a
    // direction or centre setter is given, and Origami, which lacks the section, has neither.
    auto section = [&](int which) { return ui.get()->*kind.sections[std::size_t(which)]; };
    auto sliders = [index](OV_Widget_SimpleWidget* in, int which) {
        return slidersRow(index, which).addEditor(in);
    };
    editors.color = new OV_Widget_Color(section(ColorSection));
    // The editor is built with the section as its parent but has to be shown in the settings
    // frame, so it is added to that frame's layout.
    section(ColorSection)->settingsFrame()->layout()->addWidget(editors.color);
    // The type and link editors exist for Elastic alone and share one section.
    if (kind.effect == Effect::StructElastic) {
        OV_Widget_SimpleWidget* type = ui->widget_structureElasticMotionCategory;
        editors.motion = kind.plainRow('M').addThreeChoices(type);
        editors.link = kind.plainRow('L').addThreeChoices(type);
    }
    editors.thickness = sliders(section(ThicknessSection), ThicknessSliders);
    if (kind.setDepth)
        editors.depth = sliders(ui->widget_structureRoundTripDepthCategory, DepthSliders);
    editors.speed = sliders(section(SpeedSection), SpeedSliders);
    editors.phaseOffset = kind.plainRow('P').addPhase(section(SpeedSection));

    // Radial Glow, WireFrame and RoundTrip count waves times strokes.
    const OV2::PlainSection multiplier = kind.setWaves ? kind.plainRow('i') : OV2::PlainSection();
    // The row for i is fetched only when there is a waves setter, because structurePlainRow aborts
    // for a set with a single count. The multiplier is a local variable, so its address is valid
    // only during the addNumber call.
    editors.instances =
        kind.plainRow('I').addNumber(section(InstancesSection), kind.setWaves ? &multiplier : nullptr);
    editors.innerOffset = kind.plainRow('N').addPhase(section(InstancesSection));

    // A direction and a centre can stand together in the Path section, as for RoundTrip, in which
    // case the direction is added first.
    if (kind.setDirection)
        editors.direction = static_cast<OV_Widget_SensRotation*>(section(PathSection)->addSensRotation());
    if (kind.setCustomCenter)
        editors.center = static_cast<OV_Widget_Center*>(section(PathSection)->addCenter());
}

void OV_EffectGroup_Transformation::wireRotationControls()
{
    using T = OV_EffectGroup_Transformation;
    // The direct route for the three axes; the handler rewrites them all. The undo records are
    // made per axis below.
    connect(rotation.axes, &OV_EffectSubGroupProperties::valueChanged, this, &T::onRotationChanged);
    // One undo step per axis, each with its own do and undo.
    auto axisEdit = [this](int axis) {
        // Called with the old and the new state of one axis. From these it makes two functions of
        // the same shape, one that sets the new value and one that sets the old.
        return [this, axis](bool oldV, bool newV) {
            // The undo history can outlive the page, so the steps hold a guarded pointer. Once the
            // page is gone, a step still changes the group and only leaves out the checkbox.
            const QPointer<T> page(this);
            auto step = [page, axis](bool value) {
                return [page, axis, value](OV_GroupContent& group, std::function<void()> done) {
                    // The do or undo works on the group it is handed, which need not be the one
                    // shown on the page.
                    if (GroupEffectsBackend* effects = group.groupEffectsBackend()) {
                        void (B::*set[3])(bool) = {&B::setRotationXActive, &B::setRotationYActive,
                                                   &B::setRotationZActive};
                        (effects->*set[axis])(value);
                    }
                    // The checkbox follows only if the group is the selected one. Otherwise,
                    // undoing a step on another group would change the display of the current one.
                    if (page && group.isSelectedInEditedSequence()) {
                        // Setting a checkbox makes the editor report a change; with the flag up,
                        // apply drops it.
                        const RefreshingScope quiet(page->refreshing);
                        void (OV_Widget_3dRotation::*show[3])(bool) = {&OV_Widget_3dRotation::setXChecked,
                                                                      &OV_Widget_3dRotation::setYChecked,
                                                                      &OV_Widget_3dRotation::setZChecked};
                        (page->rotation.axes->*show[axis])(value);
                    }
                    // Called even if the group had no backend, so whoever waits for the step to
                    // end is not left hanging.
                    if (done)
                        done();
                };
            };
            onSelectedGroup([&](OV_GroupContent& group) {
                group.pushEffectsUndoAction(step(newV), step(oldV), false);
            });
        };
    };
    connect(rotation.axes, &OV_Widget_3dRotation::applyOnXEdited, this, axisEdit(0));
    connect(rotation.axes, &OV_Widget_3dRotation::applyOnYEdited, this, axisEdit(1));
    connect(rotation.axes, &OV_Widget_3dRotation::applyOnZEdited, this, axisEdit(2));

    connect(rotation.direction, &OV_EffectSubGroupProperties::valueChanged, this, &T::onRotationDirectionChanged);
    connectEffectEdited(rotation.direction, &refreshing,
                        [](B& effects, int direction) { effects.setRotationDirection(direction); });
    connect(rotation.speed, &OV_EffectSubGroupProperties::valueChanged, this, &T::onRotationSpeedChanged);
    // The recorded value is an editor position, and it is scaled here just as
    // onRotationSpeedChanged scales it. A different factor would make redo land on another speed
    // than the edit itself.
    connectEffectEdited(rotation.speed, &refreshing,
                        [](B& effects, float value) { effects.setRotationFrequency(value * SpeedFactor); });
    connect(rotation.center, &OV_EffectSubGroupProperties::valueChanged, this, &T::onRotationCustomCenterValueChanged);
    connectEffectEdited(rotation.center, &refreshing,
                        [](B& effects, bool custom) { effects.setRotationUsesCustomCenter(custom); });
    connect(rotation.phaseOffset, &OV_EffectSubGroupProperties::valueChanged, this, &T::onRotationPhaseOffsetChanged);
    connectEffectEdited(rotation.phaseOffset, &refreshing,
                        [](B& effects, float value) { effects.setRotationPhaseOffset(value * HundredthFactor); });
}

// Connects each editor of one effect twice: its change signals go to the handlers that write
// directly, and its edits go to setters for undo and redo. The lambdas capture the index and look
// up the parameter from the backend passed in, so they work on any group and never hold a
// parameter of an old one.
void OV_EffectGroup_Transformation::wireStructureControls(int index)
{
    const StructureKind& kind = kinds[index];
    StructureEditors& editors = structure[std::size_t(index)];
    using T = OV_EffectGroup_Transformation;

    {
        OV_Widget_Color* color = editors.color;
        connect(color, &OV_EffectSubGroupProperties::valueChanged, this, [this, index] { colourChanged(index); });
        connect(color, &OV_Widget_Color::parameterAnimationModeChanged, this,
                [this, index](int mode) { colourAnimationModeChanged(index, mode); });
        // A tempo multiplier, frequency or phase change goes to the same handler, which reads the
        // present state from the editor and ignores the number in the signal.
        connect(color, &OV_Widget_Color::tempoMultiplierChanged, this, [this, index](float) { colourTimingChanged(index); });
        connect(color, &OV_Widget_Color::frequencyChanged, this, [this, index](float) { colourTimingChanged(index); });
        connect(color, &OV_Widget_Color::phaseChanged, this, [this, index](float) { colourTimingChanged(index); });
        // Captured by value in the setters below. It returns a reference into the backend it is
        // given, so the setters change the stored parameter and not a copy.
        auto colour = [index](B& e) -> AnimableEffectParameter& { return kinds[index].parameters(e).color; };
        connectEffectEdited(color, &refreshing, [index](B& e, glm::vec4 v) { (e.*kinds[index].setColor)(v); });
        connectEffectEdited<OV_Widget_Color, EditLfoMin>(color, &refreshing,
                                                         [colour](B& e, glm::vec4 v) { colour(e).setMinValue(AnyValue(v)); });
        connectEffectEdited<OV_Widget_Color, EditLfoMax>(color, &refreshing,
                                                         [colour](B& e, glm::vec4 v) { colour(e).setMaxValue(AnyValue(v)); });
        connectEffectEdited<OV_Widget_Color, EditAnimationMode>(color, &refreshing, [colour](B& e, int mode) {
            colour(e).setAnimationMode(mode, e.groupObjects(), 0);
        });
        connectEffectEdited<OV_Widget_Color, EditTempoMultiplier>(
            color, &refreshing, [colour](B& e, float v) { colour(e).setTempoMultiplier(v); });
        connectEffectEdited<OV_Widget_Color, EditFrequency>(color, &refreshing,
                                                            [colour](B& e, float v) { colour(e).setFrequency(v); });
        connectPhaseEdited(color, &refreshing, [colour](B& e, float v) { colour(e).setPhase(v); });
        // The flag is true for speed, the opposite of the tempo flag that applyTiming reads.
        connectEffectEdited<OV_Widget_Color, EditSpeedOrTempo>(
            color, &refreshing, [colour](B& e, bool speed) { colour(e).setTimeMode(speed ? SpeedMode : TempoMode); });
        connectEffectEdited<OV_Widget_Color, EditInvert>(color, &refreshing,
                                                         [colour](B& e, bool v) { colour(e).setInvert(v); });
    }

    // One wiring for thickness, speed and depth. A null editor is skipped, which is how the
    // effects without a depth pass through here.
    auto wireSliders = [this, index](OV_Widget_SlidersMode* editor, int which) {
        if (!editor)
            return;
        connect(editor, &OV_Widget_SlidersMode::valuesChanged, this,
                [this, index, which] { slidersValueChanged(index, which); });
        connect(editor, &OV_Widget_SlidersMode::parameterAnimationModeChanged, this,
                [this, index, which](int mode) { slidersAnimationModeChanged(index, which, mode); });
        connect(editor, &OV_Widget_SlidersMode::invertAudioInterpolatorChanged, this,
                [this, index, which] { slidersInvertChanged(index, which); });
        connect(editor, &OV_Widget_SlidersMode::frequencyChanged, this,
                [this, index, which](float) { slidersTimingChanged(index, which); });
        connect(editor, &OV_Widget_SlidersMode::tempoMultiplierChanged, this,
                [this, index, which](float) { slidersTimingChanged(index, which); });
        connect(editor, &OV_Widget_SlidersMode::phaseChanged, this,
                [this, index, which](float) { slidersTimingChanged(index, which); });

        // Read once at wiring time, while the direct route asks for the row's step on each change.
        const float factor = slidersFactor(index, which);
        auto parameter = [index, which](B& e) -> AnimableEffectParameter& { return slidersParameter(e, index, which); };
        void (B::*set)(float) = slidersSetter(index, which);
        connectEffectEdited(editor, &refreshing, [set, factor](B& e, float v) { (e.*set)(v * factor); });
        // The range stays in order through undo and redo as on the direct path.
        connectEffectEdited<OV_Widget_SlidersMode, EditLfoMin>(editor, &refreshing, [parameter, factor](B& e, float v) {
            // The edited end is paired with the stored other end and the pair is sorted again.
            // With a stored range of 0.2 to 0.5 and a new lower end of 0.8, the result is 0.5 to
            // 0.8.
            AnimableEffectParameter& p = parameter(e);
            setSortedRange(p, v * factor, p.rightValue<float>());
        });
        connectEffectEdited<OV_Widget_SlidersMode, EditLfoMax>(editor, &refreshing, [parameter, factor](B& e, float v) {
            // The mirror case: the stored lower end is kept and the edited upper end may fall
            // below it.
            AnimableEffectParameter& p = parameter(e);
            setSortedRange(p, p.leftValue<float>(), v * factor);
        });
        connectEffectEdited<OV_Widget_SlidersMode, EditAnimationMode>(
            editor, &refreshing, [parameter](B& e, int mode) { parameter(e).setAnimationMode(mode, e.groupObjects(), 0); });
        connectEffectEdited<OV_Widget_SlidersMode, EditTempoMultiplier>(
            editor, &refreshing, [parameter](B& e, float v) { parameter(e).setTempoMultiplier(v); });
        connectEffectEdited<OV_Widget_SlidersMode, EditFrequency>(
            editor, &refreshing, [parameter](B& e, float v) { parameter(e).setFrequency(v); });
        connectPhaseEdited(editor, &refreshing, [parameter](B& e, float v) { parameter(e).setPhase(v); });
        connectEffectEdited<OV_Widget_SlidersMode, EditSpeedOrTempo>(
            editor, &refreshing, [parameter](B& e, bool speed) { parameter(e).setTimeMode(speed ? SpeedMode : TempoMode); });
        connectEffectEdited<OV_Widget_SlidersMode, EditInvert>(
            editor, &refreshing, [parameter](B& e, bool v) { parameter(e).setInvert(v); });
    };
    wireSliders(editors.thickness, ThicknessSliders);
    wireSliders(editors.depth, DepthSliders);
    wireSliders(editors.speed, SpeedSliders);

    connect(editors.phaseOffset, &OV_EffectSubGroupProperties::valueChanged, this,
            [this, index] { phaseOffsetChanged(index); });
    // The editor reports a position, so 25 becomes a phase offset of 0.25, as in
    // phaseOffsetChanged.
    connectEffectEdited(editors.phaseOffset, &refreshing,
                        [index](B& e, float v) { (e.*kinds[index].setPhaseOffset)(v * HundredthFactor); });

    connect(editors.instances, &OV_EffectSubGroupProperties::valueChanged, this, [this, index] { instancesChanged(index); });
    // Same order of choice as instancesChanged and loadStructure: waves, else strokes, else
    // instances. If the three disagreed, undo would change another count than the one the editor
    // shows.
    void (B::*value)(unsigned) = kind.setWaves ? kind.setWaves : kind.setStrokes ? kind.setStrokes : kind.setInstances;
    connectEffectEdited(editors.instances, &refreshing, [value](B& e, int v) { (e.*value)(unsigned(v)); });
    // Strokes act as the multiplier only next to waves. For the other effects the pointer is null
    // and a multiplier edit changes nothing.
    void (B::*multiplier)(unsigned) = kind.setWaves ? kind.setStrokes : nullptr;
    connectEffectEdited<OV_Widget_Number, EditMultiplier>(editors.instances, &refreshing, [multiplier](B& e, int v) {
        if (multiplier)
            (e.*multiplier)(unsigned(v));
    });

    connect(editors.innerOffset, &OV_EffectSubGroupProperties::valueChanged, this,
            [this, index] { innerPhaseChanged(index); });
    connectEffectEdited(editors.innerOffset, &refreshing,
                        [index](B& e, float v) { (e.*kinds[index].setInnerPhase)(v * HundredthFactor); });

    // The remaining editors depend on the effect, so each is wired only if createStructureControls
    // built it.
    if (editors.direction) {
        connect(editors.direction, &OV_EffectSubGroupProperties::valueChanged, this,
                [this, index] { directionChanged(index); });
        // The path is stored as 1 for RIGHT and 0 for the other direction, and loadStructure reads
        // any non-zero value as the first.
        connectEffectEdited(editors.direction, &refreshing,
                            [index](B& e, int d) { (e.*kinds[index].setDirection)(d == RIGHT ? 1 : 0); });
    }
    if (editors.center) {
        connect(editors.center, &OV_EffectSubGroupProperties::valueChanged, this,
                [this, index] { customCenterChanged(index); });
        connectEffectEdited(editors.center, &refreshing,
                            [index](B& e, bool custom) { (e.*kinds[index].setCustomCenter)(custom); });
    }
    if (editors.motion) {
        // The position of the three-way switch is stored directly as the elastic type, so the
        // order of its choices is part of the stored data.
        connect(editors.motion, &OV_Widget_ToggleThreeChoices::valueChanged, this, &T::onStructureElasticDirectionValueChanged);
        connectEffectEdited(editors.motion, &refreshing, [](B& e, int choice) { e.setElasticType(choice); });
    }
    if (editors.link) {
        connect(editors.link, &OV_Widget_ToggleThreeChoices::valueChanged, this, &T::onStructureElasticStringValueChanged);
        // Choice 0 means linked and both other choices mean not linked. The direct handler
        // compares with Left instead, so the two routes agree as long as Left is choice 0.
        connectEffectEdited(editors.link, &refreshing, [](B& e, int choice) { e.setElasticStringToggled(choice == 0); });
    }
}

// Collects the editors of the same role across the six effects. It needs all of them to exist, so
// it runs in the last construction step. Only centres can be missing here; depth, direction and
// the two Elastic switches belong to no group.
void OV_EffectGroup_Transformation::createControlsGroups()
{
    colourGroup = std::make_unique<ControlsGroup<OV_Widget_Color>>();
    thicknessGroup = std::make_unique<ControlsGroup<OV_Widget_SlidersMode>>();
    speedGroup = std::make_unique<ControlsGroup<OV_Widget_SlidersMode>>();
    phaseOffsetGroup = std::make_unique<ControlsGroup<OV_Widget_Phase>>();
    instancesGroup = std::make_unique<ControlsGroup<OV_Widget_Number>>();
    innerOffsetGroup = std::make_unique<ControlsGroup<OV_Widget_Phase>>();
    centerGroup = std::make_unique<ControlsGroup<OV_Widget_Center>>();
    for (StructureEditors& editors : structure) {
        colourGroup->addMember(editors.color);
        thicknessGroup->addMember(editors.thickness);
        speedGroup->addMember(editors.speed);
        phaseOffsetGroup->addMember(editors.phaseOffset);
        instancesGroup->addMember(editors.instances);
        innerOffsetGroup->addMember(editors.innerOffset);
        if (editors.center)
            centerGroup->addMember(editors.center);
    }
}

namespace {

// Each editor's name under base, in naming order: the rotation's (effect
// -1: a axes, S speed, P phase offset, d direction, c centre), then each
// structure effect's by the letters of its learn order.
template<class Visit>
void forEachEditorName(const QString& base, Visit&& visit)
{
    // An empty base gives names without a leading separator.
    const QString head = base.isEmpty() ? QString() : base + QStringLiteral(" / ");
    const QString rotationName = head + QStringLiteral("Rotation");
    using R = RotationEffectParameters;
    using effectfields::learnName;
    // The learn names are appended without a separator, so each has to bring its own spacing. This
    // one call stands for all three axes, since a single widget holds them.
    visit(-1, 'a', rotationName + learnName<R>(&R::applyOnX));
    visit(-1, 'S', rotationName + learnName<R>(&R::frequency));
    visit(-1, 'P', rotationName + learnName<R>(&R::phaseOffset));
    visit(-1, 'd', rotationName + learnName<R>(&R::direction));
    visit(-1, 'c', rotationName + learnName<R>(&R::usesCustomCenter));
    const QString structurePrefix = head + QStringLiteral("Structure / ");
    // Walks the learn order one letter at a time: for CSPTIN the visitor receives colour, speed,
    // phase offset, thickness, instances and inner offset in that order.
    for (int i = 0; i < 6; ++i) {
        const StructureKind& kind = kinds[i];
        const QString effect = structurePrefix + QLatin1String(kind.learnWord);
        for (const char* c = kind.learnOrder; *c; ++c)
            visit(i, *c, effect + kind.editorWord(*c));
    }
}

QString structureLookPrefix(const QString& base)
{
    // Has to match the prefix built in forEachEditorName, so that the looks are named beside the
    // built-in structure effects.
    return (base.isEmpty() ? QString() : base + QStringLiteral(" / ")) + QStringLiteral("Structure / ");
}

} // namespace

QStringList OV_EffectGroup_Transformation::commandNames(const QString& base)
{
    // Works from the tables alone and touches no editor of the page. It goes through the same walk
    // as setLearnableNames, so an editor is listed under the name it is given there.
    QStringList names = OV_Widget_StructureEffects::commandNames();
    forEachEditorName(base, [&names](int effect, char editor, const QString& n) {
        // The letters have to be told apart by effect first: S is a phase editor for the rotation
        // but a sliders editor for a structure effect.
        if (effect < 0) {
            switch (editor) {
            case 'a': names << OV_Widget_3dRotation::commandNames(n); break;
            case 'S':
            case 'P': names << OV_Widget_Phase::commandNames(n); break;
            case 'd': names << OV_Widget_SensRotation::commandNames(n); break;
            case 'c': names << OV_Widget_Center::commandNames(n); break;
            default: break;
            }
            return;
        }
        switch (editor) {
        case 'C': names << OV_Widget_Color::commandNames(n); break;
        case 'T':
        case 'D':
        case 'S': names << OV_Widget_SlidersMode::commandNames(n); break;
        case 'P':
        case 'N': names << OV_Widget_Phase::commandNames(n); break;
        case 'I': names << OV_Widget_Number::commandNames(n); break;
        case 'd': names << OV_Widget_SensRotation::commandNames(n); break;
        case 'c': names << OV_Widget_Center::commandNames(n); break;
        case 'M':
        case 'L': {
            // A three-way switch has a name per choice, so the words of its three choices are
            // taken from the row.
            const PlainSection row = kinds[effect].plainRow(editor);
            names << OV_Widget_ToggleThreeChoices::commandNames(n, {row.choice(0), row.choice(1), row.choice(2)});
            break;
        }
        default: break;
        }
    });
    // The looks come last, as they do in setLearnableNames.
    for (Effect look : structureLookEffects())
        names << ShaderLookSection::commandNames(*shaderLookRow(toInt(look)), structureLookPrefix(base));
    return names;
}

void OV_EffectGroup_Transformation::setLearnableNames(const QString& base)
{
    // Cleared first, so naming again under another base replaces the list instead of extending it.
    m_editorNames.clear();
    forEachEditorName(base, [this](int effect, char editor, const QString& n) {
        m_editorNames.push_back(n);
        if (effect < 0) {
            switch (editor) {
            case 'a': rotation.axes->setLearnableNames(n, true); break;
            case 'S': rotation.speed->setLearnableNames(n, true); break;
            case 'P': rotation.phaseOffset->setLearnableNames(n, true); break;
            case 'd': rotation.direction->setLearnableNames(n, true); break;
            case 'c': rotation.center->setLearnableNames(n, true); break;
            default: break;
            }
            return;
        }
        // The editors are dereferenced without a test. A letter such as d may stand in a learn
        // order only if the entry also has the matching setter, because that is what makes
        // createStructureControls build the editor.
        const StructureEditors& editors = structure[std::size_t(effect)];
        switch (editor) {
        // The colour editor takes its name through a different call from the other editors.
        case 'C': editors.color->setTempoMultiplierLearnableName(n, true); break;
        case 'T': editors.thickness->setLearnableNames(n, true); break;
        case 'D': editors.depth->setLearnableNames(n, true); break;
        case 'S': editors.speed->setLearnableNames(n, true); break;
        case 'P': editors.phaseOffset->setLearnableNames(n, true); break;
        case 'I': editors.instances->setLearnableNames(n, true); break;
        case 'N': editors.innerOffset->setLearnableNames(n, true); break;
        case 'd': editors.direction->setLearnableNames(n, true); break;
        case 'c': editors.center->setLearnableNames(n, true); break;
        case 'M': editors.motion->setLearnableNames(n, true); break;
        case 'L': editors.link->setLearnableNames(n, true); break;
        default: break;
        }
    });
    for (ShaderLookSection* section : m_lookSections)
        m_editorNames << section->setLearnableNames(structureLookPrefix(base));
}

// ---- tabs, pages, folding

void OV_EffectGroup_Transformation::showCategoryTab(int category)
{
    // Other categories leave the tab as it is. An actual change of tab also reloads the tab
    // through onTabIndexChanged.
    if (category == int(EffectType::Rotation))
        ui->tabWidget_transformation->setCurrentIndex(0);
    else if (category == int(EffectType::Structure))
        ui->tabWidget_transformation->setCurrentIndex(1);
}

// Maps an effect to its page in the stacked widget, the reverse of what
// onStructurePageIndexChanged does.
int OV_EffectGroup_Transformation::structurePageIndex(Effect effect)
{
    // Relies on the six built-in effects having consecutive enum values in the order of the kinds
    // table. The third one, RoundTrip, gives 2.
    const int index = int(effect) - int(Effect::StructRadialGlow);
    if (index >= 0 && index < kBuiltInStructurePages)
        return index;
    // Looks are counted from behind the built-in pages: the second look gives 6 + 1 = 7.
    const std::vector<Effect> looks = structureLookEffects();
    const auto found = std::find(looks.begin(), looks.end(), effect);
    if (found != looks.end())
        return kBuiltInStructurePages + int(found - looks.begin());
    ov_assert(false, OV_CHECK_MSG("app/Effects/ov_effectgroup_transformation.cpp",
                                  QStringLiteral("Structure effect not handled : ") + QString::number(int(effect))));
    // The value for an effect without a page; onStructureModeChanged tests for it before changing
    // the page.
    return -1;
}

void OV_EffectGroup_Transformation::onTabIndexChanged(int index)
{
    // No flag is set here because loadRotation and loadStructureTab each open their own scope.
    if (index == 0)
        refreshRotationTab();
    else if (index == 1)
        refreshStructureTab();
    else
        ov_assert(false, OV_CHECK_MSG("app/Effects/ov_effectgroup_transformation.cpp",
                                      QStringLiteral("Invalid Transform Tab Index")));
}

void OV_EffectGroup_Transformation::onStructurePageIndexChanged(int index)
{
    const std::vector<Effect> looks = structureLookEffects();
    // The first six pages go by table index; the rest are looks, so page 7 is looks[1].
    if (index >= 0 && index < kBuiltInStructurePages) {
        refreshStructure(index);
    } else if (index >= kBuiltInStructurePages && index < kBuiltInStructurePages + int(looks.size())) {
        const Effect look = looks[std::size_t(index - kBuiltInStructurePages)];
        // Held across the whole load, as in refreshStructure, so that nothing the load shows is
        // written back.
        const RefreshingScope quiet(refreshing);
        loadSelectedGroup("a structure look load", [this, look](OV_GroupContent& group) { loadShaderLook(group, look); });
    } else
        ov_assert(false, OV_CHECK_MSG("app/Effects/ov_effectgroup_transformation.cpp",
                                      QStringLiteral("Invalid Structure FX Index")));
}

// Keeps the sections of one kind folded alike in all effects: the new state is stored per kind and
// then set on all sections in the table, including those on hidden pages.
void OV_EffectGroup_Transformation::foldSection(int slot, int kind, bool visible)
{
    // One flag per section signal. If setUnfolded makes the section that started this report
    // again, the call comes back through the same slot and stops here.
    bool& busy = foldBusy[std::size_t(slot)];
    if (busy)
        return;
    busy = true;
    // Stored before the loop, because the loop reads the state of each kind from this array.
    sectionUnfolded[std::size_t(kind)] = visible;
    for (const StructureKind& structureKind : kinds)
        for (int k = 0; k < SectionKinds; ++k)
            if (Section section = structureKind.sections[std::size_t(k)])
                (ui.get()->*section)->setUnfolded(sectionUnfolded[std::size_t(k)]);
    busy = false;
}

// Makes one slot per section under the name that setupControls puts together as a string. The kind
// word is joined to Section to form the SectionKind value, so it has to be spelled like the
// enumerator.
#define OV_FOLD_SLOT(effect, kind, slot)                                                                     \
    void OV_EffectGroup_Transformation::onwidget_structure##effect##kind##CategoryValueChanged(bool visible) \
    {                                                                                                        \
        foldSection(slot, kind##Section, visible);                                                           \
    }
// The number is the position in foldBusy and must not be used twice, or two sections would block
// each other. The highest is 30, so the array needs at least 31 entries; 15 does not occur in this
// list.
OV_FOLD_SLOT(RadialGlow, Color, 0)
OV_FOLD_SLOT(RadialGlow, Thickness, 1)
OV_FOLD_SLOT(RadialGlow, Speed, 2)
OV_FOLD_SLOT(RadialGlow, Instances, 3)
OV_FOLD_SLOT(RadialGlow, Path, 4)
OV_FOLD_SLOT(WireFrame, Color, 5)
OV_FOLD_SLOT(WireFrame, Thickness, 6)
OV_FOLD_SLOT(WireFrame, Speed, 7)
OV_FOLD_SLOT(WireFrame, Instances, 8)
OV_FOLD_SLOT(WireFrame, Path, 9)
OV_FOLD_SLOT(RoundTrip, Color, 10)
OV_FOLD_SLOT(RoundTrip, Thickness, 11)
OV_FOLD_SLOT(RoundTrip, Speed, 12)
OV_FOLD_SLOT(RoundTrip, Instances, 13)
OV_FOLD_SLOT(RoundTrip, Path, 14)
OV_FOLD_SLOT(Strokes, Color, 16)
OV_FOLD_SLOT(Strokes, Thickness, 17)
OV_FOLD_SLOT(Strokes, Speed, 18)
OV_FOLD_SLOT(Strokes, Instances, 19)
OV_FOLD_SLOT(Strokes, Path, 20)
OV_FOLD_SLOT(Origami, Color, 21)
OV_FOLD_SLOT(Origami, Thickness, 22)
OV_FOLD_SLOT(Origami, Speed, 23)
OV_FOLD_SLOT(Origami, Instances, 24)
OV_FOLD_SLOT(Origami, Path, 25)
OV_FOLD_SLOT(Elastic, Color, 26)
OV_FOLD_SLOT(Elastic, Thickness, 27)
OV_FOLD_SLOT(Elastic, Speed, 28)
OV_FOLD_SLOT(Elastic, Instances, 29)
OV_FOLD_SLOT(Elastic, Path, 30)
#undef OV_FOLD_SLOT

// The only Depth section: it folds on its own and leaves the shared flags.
void OV_EffectGroup_Transformation::onwidget_structureRoundTripDepthCategoryValueChanged(bool) {}

// ---- direct writes

void OV_EffectGroup_Transformation::apply(const std::function<void(OV_GroupContent&)>& function)
{
    // The one gate for direct writes. While a load fills the editors, their change signals end
    // here instead of writing half-loaded values into the group.
    if (refreshing)
        return;
    onSelectedGroup([&](OV_GroupContent& group) { function(group); });
}

// Declares a local named effects and leaves the enclosing function when the group has no backend.
// It works only in functions returning void, and only once per scope.
#define OV_EFFECTS(group)                                            \
    GroupEffectsBackend* effects = (group).groupEffectsBackend();   \
    if (!effects)                                                    \
        return;

void OV_EffectGroup_Transformation::onRotationChanged()
{
    // The signal does not say which axis changed, so all three are read and written. They are read
    // before the first write, so the three values belong to one state of the editor.
    const bool on[3] = {rotation.axes->isXChecked(), rotation.axes->isYChecked(), rotation.axes->isZChecked()};
    for (int axis = 0; axis < 3; ++axis)
        applyAxis(axis, on[axis]);
}

void OV_EffectGroup_Transformation::applyAxis(int axis, bool checked)
{
    apply([axis, checked](OV_GroupContent& group) {
        OV_EFFECTS(group)
        void (B::*set[3])(bool) = {&B::setRotationXActive, &B::setRotationYActive, &B::setRotationZActive};
        (effects->*set[axis])(checked);
    });
}

void OV_EffectGroup_Transformation::onRotationDirectionChanged()
{
    // The editor is read before apply and the value captured, so the write does not touch the
    // widget.
    const int direction = rotation.direction->direction();
    apply([direction](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->setRotationDirection(direction);
    });
}

void OV_EffectGroup_Transformation::onRotationSpeedChanged()
{
    // The position is taken from the spin box and scaled by 0.02: position 50 is stored as 1.0.
    const float frequency = float(rotation.speed->sliderPositionFromSpinBox()) * SpeedFactor;
    apply([frequency](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->setRotationFrequency(frequency);
    });
}

void OV_EffectGroup_Transformation::onRotationPhaseOffsetChanged()
{
    const float offset = float(rotation.phaseOffset->sliderPositionFromSpinBox()) * HundredthFactor;
    apply([offset](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->setRotationPhaseOffset(offset);
    });
}

void OV_EffectGroup_Transformation::onRotationCustomCenterValueChanged()
{
    // The centre editor supplies only whether a custom centre is used.
    const bool custom = rotation.center->isCustomCenter();
    apply([custom](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->setRotationUsesCustomCenter(custom);
    });
}

// In mode 0 the colour is fixed and goes through the backend's setter. In any other mode the two
// ends of the animation are written and the fixed colour is left alone. Unlike the float ranges,
// the ends are not sorted, as they are four-part vectors.
void OV_EffectGroup_Transformation::colourChanged(int index)
{
    const OV_Widget_Color& editor = *structure[std::size_t(index)].color;
    const int mode = editor.parameterAnimationMode();
    const glm::vec4 value = editor.value(), left = editor.leftValue(), right = editor.rightValue();
    apply([index, mode, value, left, right](OV_GroupContent& group) {
        OV_EFFECTS(group)
        if (mode == 0) {
            (effects->*kinds[index].setColor)(value);
        } else {
            AnimableEffectParameter& colour = kinds[index].parameters(*effects).color;
            colour.setMinValue(AnyValue(left));
            colour.setMaxValue(AnyValue(right));
        }
    });
}

// The ends and the timing are written before the mode is switched, so they are in place when the
// new mode takes over. The fixed colour follows last, through the backend's setter.
void OV_EffectGroup_Transformation::colourAnimationModeChanged(int index, int mode)
{
    apply([this, index, mode](OV_GroupContent& group) {
        OV_EFFECTS(group)
        const OV_Widget_Color& editor = *structure[std::size_t(index)].color;
        AnimableEffectParameter& colour = kinds[index].parameters(*effects).color;
        colour.setMinValue(AnyValue(editor.leftValue()));
        colour.setMaxValue(AnyValue(editor.rightValue()));
        applyTiming(editor, colour);
        colour.setAnimationMode(mode, effects->groupObjects(), 0);
        (effects->*kinds[index].setColor)(editor.value());
    });
}

// Writes timing only; the colour, its ends and the animation mode stay as stored.
void OV_EffectGroup_Transformation::colourTimingChanged(int index)
{
    apply([this, index](OV_GroupContent& group) {
        OV_EFFECTS(group)
        applyTiming(*structure[std::size_t(index)].color, kinds[index].parameters(*effects).color);
    });
}

// Writes either the single value or the sorted range, depending on the editor's mode. Both are
// scaled by the row's step: with a step of 0.01, an editor value of 35 is stored as 0.35.
void OV_EffectGroup_Transformation::slidersValueChanged(int index, int which)
{
    apply([this, index, which](OV_GroupContent& group) {
        OV_EFFECTS(group)
        const OV_Widget_SlidersMode& editor =
            *(which == ThicknessSliders ? structure[std::size_t(index)].thickness
              : which == SpeedSliders  ? structure[std::size_t(index)].speed
                                       : structure[std::size_t(index)].depth);
        const float k = slidersFactor(index, which);
        if (editor.parameterAnimationMode() == 0)
            (effects->*slidersSetter(index, which))(editor.value() * k);
        else
            setSortedRange(slidersParameter(*effects, index, which), editor.leftValue() * k, editor.rightValue() * k);
    });
}

// Unlike colourAnimationModeChanged, the range comes from the parameter itself and not from the
// editor, which supplies only the timing. The mode is switched last, after both are written.
void OV_EffectGroup_Transformation::slidersAnimationModeChanged(int index, int which, int mode)
{
    apply([this, index, which, mode](OV_GroupContent& group) {
        OV_EFFECTS(group)
        const StructureEditors& editors = structure[std::size_t(index)];
        const OV_Widget_SlidersMode& editor =
            *(which == ThicknessSliders ? editors.thickness : which == SpeedSliders ? editors.speed : editors.depth);
        AnimableEffectParameter& parameter = slidersParameter(*effects, index, which);
        const float minimum = parameter.leftValue<float>();
        const float maximum = parameter.rightValue<float>();
        parameter.setMinValue(AnyValue(minimum));
        parameter.setMaxValue(AnyValue(maximum));
        applyTiming(editor, parameter);
        parameter.setAnimationMode(mode, effects->groupObjects(), 0);
    });
}

// Writes just the inversion flag, without touching the range, the timing or the mode.
void OV_EffectGroup_Transformation::slidersInvertChanged(int index, int which)
{
    apply([this, index, which](OV_GroupContent& group) {
        OV_EFFECTS(group)
        const StructureEditors& editors = structure[std::size_t(index)];
        const OV_Widget_SlidersMode& editor =
            *(which == ThicknessSliders ? editors.thickness : which == SpeedSliders ? editors.speed : editors.depth);
        slidersParameter(*effects, index, which).setInvert(editor.invertAudioInterpolator());
    });
}

// Needs no scaling: frequency, multiplier and phase are passed on in the editor's own units,
// unlike the value and the range.
void OV_EffectGroup_Transformation::slidersTimingChanged(int index, int which)
{
    apply([this, index, which](OV_GroupContent& group) {
        OV_EFFECTS(group)
        const StructureEditors& editors = structure[std::size_t(index)];
        const OV_Widget_SlidersMode& editor =
            *(which == ThicknessSliders ? editors.thickness : which == SpeedSliders ? editors.speed : editors.depth);
        applyTiming(editor, slidersParameter(*effects, index, which));
    });
}

void OV_EffectGroup_Transformation::phaseOffsetChanged(int index)
{
    // Converts a position to hundredths, the same scale as the undo setter and the load.
    const float offset = float(structure[std::size_t(index)].phaseOffset->sliderPositionFromSpinBox()) * HundredthFactor;
    apply([index, offset](OV_GroupContent& group) {
        OV_EFFECTS(group)
        (effects->*kinds[index].setPhaseOffset)(offset);
    });
}

// For Radial Glow, WireFrame and RoundTrip, a number of 3 with a multiplier of 4 stores 3 waves
// and 4 strokes. For the other effects the multiplier is read but not used, and the number goes to
// strokes or to instances.
void OV_EffectGroup_Transformation::instancesChanged(int index)
{
    const OV_Widget_Number& editor = *structure[std::size_t(index)].instances;
    const unsigned number = unsigned(editor.value());
    const unsigned multiplier = unsigned(editor.multiplier());
    apply([index, number, multiplier](OV_GroupContent& group) {
        OV_EFFECTS(group)
        const StructureKind& kind = kinds[index];
        if (kind.setWaves) {
            (effects->*kind.setStrokes)(multiplier);
            (effects->*kind.setWaves)(number);
        } else if (kind.setStrokes) {
            (effects->*kind.setStrokes)(number);
        } else {
            (effects->*kind.setInstances)(number);
        }
    });
}

void OV_EffectGroup_Transformation::innerPhaseChanged(int index)
{
    // Inner phase shares the hundredths scale of the phase offset but goes to a setter of its own.
    const float phase = float(structure[std::size_t(index)].innerOffset->sliderPositionFromSpinBox()) * HundredthFactor;
    apply([index, phase](OV_GroupContent& group) {
        OV_EFFECTS(group)
        (effects->*kinds[index].setInnerPhase)(phase);
    });
}

void OV_EffectGroup_Transformation::directionChanged(int index)
{
    // Converts the widget's direction into the stored 1 or 0 that setDirection takes.
    const int path = structure[std::size_t(index)].direction->direction() == RIGHT ? 1 : 0;
    apply([index, path](OV_GroupContent& group) {
        OV_EFFECTS(group)
        (effects->*kinds[index].setDirection)(path);
    });
}

void OV_EffectGroup_Transformation::customCenterChanged(int index)
{
    // Reached only for effects with a centre editor, since the signal is connected only when that
    // editor exists; hence no test of the editor or of the setter.
    const bool custom = structure[std::size_t(index)].center->isCustomCenter();
    apply([index, custom](OV_GroupContent& group) {
        OV_EFFECTS(group)
        (effects->*kinds[index].setCustomCenter)(custom);
    });
}

void OV_EffectGroup_Transformation::onStructureElasticDirectionValueChanged()
{
    // Index 5 is Elastic in the kinds table, the only entry with this editor.
    const int type = int(structure[5].motion->value());
    apply([type](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->setElasticType(type);
    });
}

void OV_EffectGroup_Transformation::onStructureElasticStringValueChanged()
{
    // Left means linked; either of the other positions turns the link off.
    const bool linked = structure[5].link->value() == Left;
    apply([linked](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->setElasticStringToggled(linked);
    });
}

// ---- switching effects

void OV_EffectGroup_Transformation::onStructureModeChanged()
{
    // Remembered before it is overwritten, because the group has to be told which effect to switch
    // off.
    const Effect previous = displayedStructureEffect;
    displayedStructureEffect = ui->widget_structureMode->structureMode();
    // The displayed effect is already updated here, so the load started by the page change finds
    // its effect selected and does not move the page again.
    const int page = structurePageIndex(displayedStructureEffect);
    if (page >= 0)
        ui->stackedWidget_structure->setCurrentIndex(page);
    const Effect chosen = displayedStructureEffect;
    // Dropped during a load: selectStructurePage may set the mode widget, and that must not switch
    // any effects in the group.
    apply([previous, chosen](OV_GroupContent& group) {
        // Whether the category is on has to be read before the previous effect is switched off,
        // since that effect may be the only active one. If the category was off, the new effect is
        // shown but not switched on.
        OV_EFFECTS(group)
        const bool active = effects->isCategoryActive(EffectType::Structure);
        if (effects->hasEffect(previous))
            effects->toggleEffect(previous, false, [](bool) {});
        if (active)
            effects->toggleEffect(chosen, true, [](bool) {});
    });
}

void OV_EffectGroup_Transformation::chooseStructureEffect(GroupEffectsBackend& effects, Effect chosen,
                                                          const std::function<void()>& done)
{
    // Switching on the chosen effect can be queued for later, and the backend may be destroyed
    // meanwhile. The toggle then reports false, and done still runs.
    const QPointer<GroupEffectsBackend> backend(&effects);
    chooseStructureEffect(
        effects.isCategoryActive(EffectType::Structure),
        [backend](Effect effect, bool on, const std::function<void(bool)>& switched) {
            if (backend)
                backend->toggleEffect(effect, on, switched);
            else if (switched)
                switched(false);
        },
        chosen, done);
}

// Holds the switching logic apart from the backend: it needs only a function that toggles an
// effect and reports when finished. All other structure effects are switched off first, and the
// chosen one is switched on after the last of them has reported. A toggle that never reports would
// keep done from being called.
void OV_EffectGroup_Transformation::chooseStructureEffect(bool categoryActive, const StructureToggle& toggle,
                                                          Effect chosen, const std::function<void()>& done)
{
    // With the category off there is nothing to switch, but done is still called so that the edit
    // ends.
    if (!categoryActive) {
        if (done)
            done();
        return;
    }
    // The switch-offs complete in any order and possibly on the render
    // thread; the call that takes the count of structures to zero switches
    // the chosen effect on, on the GUI thread, where the group lives.
    std::vector<Effect> structures{Effect::StructElastic, Effect::StructOrigami,   Effect::StructRadialGlow,
                                   Effect::StructWireFrame, Effect::StructStrokes, Effect::StructRoundTrip};
    for (Effect look : structureLookEffects())
        structures.push_back(look);
    // Shared, because the callbacks can outlive this call, and atomic, because they can come from
    // different threads. It starts at the full count, before the first toggle, so early answers
    // cannot bring it to zero while others are still to be requested. With two looks it starts at
    // 8.
    auto left = std::make_shared<std::atomic<int>>(int(structures.size()));
    // The result of the last toggle is ignored; done is called whether or not it succeeded.
    auto switchOn = [toggle, chosen, done] {
        toggle(chosen, true, [done](bool) {
            if (done)
                done();
        });
    };
    auto count = [left, switchOn](bool = true) {
        // fetch_sub returns the value before the subtraction, so exactly one caller sees 1, and
        // that caller is the last. The reported result is ignored, so a failed switch-off counts
        // as finished too.
        if (left->fetch_sub(1) != 1)
            return;
        QCoreApplication* application = QCoreApplication::instance();
        // On the GUI thread the switch happens at once; from another thread it is queued to the
        // application object, which lives there.
        if (QThread::currentThread() == application->thread())
            switchOn();
        else
            QMetaObject::invokeMethod(application, switchOn, Qt::QueuedConnection);
    };
    for (Effect e : structures) {
        // The chosen effect is not switched off but still takes up one count, so it has to be
        // counted here or the total would never reach zero.
        if (e == chosen)
            count();
        else
            toggle(e, false, count);
    }
}

void OV_EffectGroup_Transformation::onStructureToggled(bool checked)
{
    // Copied so that the write uses the effect shown at the time of the toggle.
    const Effect shown = displayedStructureEffect;
    apply([shown, checked](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->toggleEffect(shown, checked, [](bool) {});
    });
    // The button and the tab icon follow even during a load, when apply has dropped the write:
    // they show the state, they do not change it.
    ui->widget_structureMode->setCssButtonChecked(checked);
    // Only a switch-on outside a load is counted; loading a group with an active structure effect
    // adds nothing to the statistics.
    if (checked && !refreshing)
        countCategorySwitch(EffectType::Structure);
    ui->tabWidget_transformation->setTabIcon(1, categoryIcon("structure", checked));
}

void OV_EffectGroup_Transformation::onRotationToggled(bool checked)
{
    // Rotation is one effect with no variants, so it is toggled directly, without a displayed
    // effect to look up.
    apply([checked](OV_GroupContent& group) {
        OV_EFFECTS(group)
        effects->toggleEffect(Effect::Rotation, checked, [](bool) {});
    });
    if (checked && !refreshing)
        countCategorySwitch(EffectType::Rotation);
    // Tab 0 is rotation and tab 1 structure, the same numbers as in showCategoryTab.
    ui->tabWidget_transformation->setTabIcon(0, categoryIcon("rotation", checked));
}

// ---- loads

void OV_EffectGroup_Transformation::updateFromSelectedGroup()
{
    // A hidden page is not loaded and dirty is left as it is, so a pending load is made up for in
    // showEvent.
    if (!isVisible())
        return;
    dirty = false;
    // Covers both tabs in one scope; the scopes inside the loads restore it to true, not to false.
    const RefreshingScope quiet(refreshing);
    refreshRotationTab();
    refreshStructureTab();
}

void OV_EffectGroup_Transformation::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends this event, so updateFromSelectedGroup passes
    // its visibility test.
    QWidget::showEvent(event);
    if (dirty)
        updateFromSelectedGroup();
}

void OV_EffectGroup_Transformation::refreshRotationTab()
{
    // The text only names the load in the warning that is logged when it fails.
    loadSelectedGroup("the rotation load", [this](OV_GroupContent& group) { loadRotation(group); });
}

void OV_EffectGroup_Transformation::refreshStructureTab()
{
    loadSelectedGroup("the structure load", [this](OV_GroupContent& group) { loadStructureTab(group); });
}

void OV_EffectGroup_Transformation::refreshStructure(int index)
{
    // A load started by a page change reads only: the loaded values must not
    // be written back nor copied into the other effects.
    const RefreshingScope quiet(refreshing);
    loadSelectedGroup("a structure effect load", [this, index](OV_GroupContent& group) { loadStructure(group, index); });
}

// The numbers in these six functions are positions in the kinds table and have to follow its
// order.
void OV_EffectGroup_Transformation::refreshRadialGlow() { refreshStructure(0); }
void OV_EffectGroup_Transformation::refreshWireFrame() { refreshStructure(1); }
void OV_EffectGroup_Transformation::refreshRoundTrip() { refreshStructure(2); }
void OV_EffectGroup_Transformation::refreshStrokes() { refreshStructure(3); }
void OV_EffectGroup_Transformation::refreshOrigami() { refreshStructure(4); }
void OV_EffectGroup_Transformation::refreshElastic() { refreshStructure(5); }

// Copies the stored rotation into the editors, reversing the scaling of the direct handlers. It
// opens its own scope because a tab change calls it without one.
void OV_EffectGroup_Transformation::loadRotation(OV_GroupContent& group)
{
    OV_EFFECTS(group)
    const RefreshingScope quiet(refreshing);
    const RotationEffectParameters& parameters = effects->rotation();
    rotation.axes->setXChecked(parameters.applyOnX);
    rotation.axes->setYChecked(parameters.applyOnY);
    rotation.axes->setZChecked(parameters.applyOnZ);
    // The editor takes a flag that is true for RIGHT, while the parameter stores the direction
    // value itself.
    rotation.direction->setDirection(parameters.direction == RIGHT);
    rotation.center->setCustomCenter(parameters.usesCustomCenter);
    // To the nearest position, as the structure loads: 15 x 0.02 stored as a
    // float reads 15, not 14.
    rotation.speed->setValue(roundToInt(parameters.frequency / SpeedFactor));
    // Rounded for the same reason as the speed: a stored 0.29 divided by 0.01 may come out just
    // below 29.
    rotation.phaseOffset->setValue(roundToInt(parameters.phaseOffset / HundredthFactor));
}

void OV_EffectGroup_Transformation::loadStructureTab(OV_GroupContent& group)
{
    OV_EFFECTS(group)
    const RefreshingScope quiet(refreshing);
    // If the category is on, only the effects that the group has switched on are loaded. If it is
    // off, the editors of all effects are filled; the page does not move then, because
    // selectStructurePage ignores effects that are not on.
    const bool active = effects->isCategoryActive(EffectType::Structure);
    ui->widget_structureMode->setCssButtonChecked(active);
    for (int i = 0; i < 6; ++i)
        if (!active || effects->hasEffect(kinds[i].effect))
            loadStructure(group, i);
    for (Effect look : structureLookEffects())
        if (!active || effects->hasEffect(look))
            loadShaderLook(group, look);
}

void OV_EffectGroup_Transformation::selectStructurePage(OV_GroupContent& group, Effect effect)
{
    // This early return also ends the chain in which a load changes the page, the page change
    // starts a load, and that load arrives here again.
    if (effect == displayedStructureEffect)
        return;
    GroupEffectsBackend* effects = group.groupEffectsBackend();
    // An effect that is not switched on may have its values loaded but must not take over the
    // visible page.
    if (!effects || !effects->hasEffect(effect))
        return;
    // Set before the widget and the page change, because both can call back into this class, and
    // the nested load then returns at the first test above.
    displayedStructureEffect = effect;
    ui->widget_structureMode->setStructureMode(effect);
    ui->stackedWidget_structure->setCurrentIndex(structurePageIndex(effect));
}

void OV_EffectGroup_Transformation::loadShaderLook(OV_GroupContent& group, Effect look)
{
    OV_EFFECTS(group)
    selectStructurePage(group, look);
    // Values are shown only if the look has a section and its parameters are of the shader look
    // type. The cast yields null for a null pointer or another type, and the section then keeps
    // what it shows.
    if (ShaderLookSection* section = shaderLookSection(look))
        if (const auto* set = dynamic_cast<const ShaderLookParameters*>(effects->effectParameters(look)))
            section->showValues(*set);
}

// Fills all the editors of one built-in effect from its parameter set. It opens no scope itself,
// so callers hold one; otherwise the values set here would be written back to the group as edits.
void OV_EffectGroup_Transformation::loadStructure(OV_GroupContent& group, int index)
{
    OV_EFFECTS(group)
    const StructureKind& kind = kinds[index];
    selectStructurePage(group, kind.effect);
    StructEffectParameters& parameters = kind.parameters(*effects);
    StructureEditors& editors = structure[std::size_t(index)];

    {
        // The colour has no scale factor; its value and both ends are shown exactly as stored.
        const AnimableEffectParameter& colour = parameters.color;
        editors.color->setValue(anyCast<glm::vec4>(colour.value()));
        editors.color->setLeftValue(colour.leftValue<glm::vec4>());
        editors.color->setRightValue(colour.rightValue<glm::vec4>());
        editors.color->setParameterAnimationMode(colour.animationMode());
        editors.color->setTempoMode(colour.timeMode() == TempoMode);
        editors.color->setTempoMultiplier(colour.tempoMultiplier());
        editors.color->setFrequency(colour.frequency());
        editors.color->setPhase(colour.phase());
    }
    // The factor turns a stored value into editor steps, for the value and both ends alike. Timing
    // is loaded unscaled through loadTiming.
    auto loadSliders = [](OV_Widget_SlidersMode* editor, const AnimableEffectParameter& parameter, float f) {
        if (!editor)
            return;
        editor->setValues(anyCast<float>(parameter.value()) * f, parameter.leftValue<float>() * f,
                          parameter.rightValue<float>() * f);
        loadTiming(*editor, parameter);
        editor->setInvertAudioInterpolator(parameter.invert());
    };
    // These factors have to be the reciprocal of the row's step that writing uses: 100 matches a
    // step of 0.01 and 50 a step of 0.02. With a factor of 100 a stored 0.35 shows as 35. If a
    // step in the table changes, the factor here has to change with it.
    loadSliders(editors.thickness, parameters.thickness, 100.0f);
    if (editors.depth)
        loadSliders(editors.depth, effects->structRoundTrip().depth, 100.0f);
    // A stored speed of 0.5 shows as 25.
    loadSliders(editors.speed, parameters.speed, 50.0f);

    editors.phaseOffset->setValue(roundToInt(parameters.phaseOffset * 100.0f));
    // Mirrors instancesChanged: the number is the waves and the multiplier the strokes where waves
    // exist, else the number alone shows strokes or instances.
    if (kind.setWaves) {
        editors.instances->setMultiplier(int(parameters.strokes));
        editors.instances->setValue(int(parameters.waves));
    } else {
        editors.instances->setValue(int(kind.setStrokes ? parameters.strokes : parameters.instances));
    }
    // Rounded, so that a phase stored as a float shows the position it was set from.
    editors.innerOffset->setValue(roundToInt(parameters.innerPhase * 100.0f));
    if (editors.direction)
        editors.direction->setDirection(parameters.direction != 0);
    if (editors.center)
        editors.center->setCustomCenter(parameters.usesCustomCenter);
    // The stored type is limited to 0 to 2 before it becomes a switch position, so a value such as
    // 7 shows the third choice instead of an invalid one.
    if (editors.motion)
        editors.motion->setValue(ThreeChoice(std::clamp(parameters.type, 0, 2)));
    // Shows one of two positions only, Left for linked and Right for not linked.
    if (editors.link)
        editors.link->setValue(parameters.stringToggled ? Left : Right);
}
