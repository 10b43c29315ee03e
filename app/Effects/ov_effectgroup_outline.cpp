/*
 * Builds the Outline page, whose Border and Line tabs each put a mode selector over a stack of
 * pages, one per mode, that edit the same parameters of the current group. The first page of each
 * tab is made during construction and the others when shown or asked for, after which they join
 * the controls groups and take their learn names. Live changes go through write, which does
 * nothing while refreshing is set; reads set that flag, so showing a value does not store it
 * again. Undo steps are recorded from separate edited signals, and boxes of one kind fold
 * together.
 */
#include "app/Effects/ov_effectgroup_outline.h"

#include "app/Effects/animableeffectparameter.h"
#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Effects/floatsection.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/plainsection.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_foldablesection.h"
#include "app/Interface/ov_widgets/ov_widget_bordermodes.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_linemode.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/globalaccessors.h"
#include "app/learnableregistry.h"
#include "app/sequences/sequencemanager.h"
#include "app/stats/ov_stats.h"
#include "src/core/base/anyvalue.h"
#include "src/interface/learnablecontrols.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>
#include <utility>

using OV2::AnimableEffectParameter;
using OV2::AnyValue;
using OV2::Effect;
using OV2::EffectType;
using OV2::GroupEffectsBackend;

// One animable float editor kind: its parameter's row (its section's
// title, the editor's start, the factor from the editor's numbers to the
// parameter and the learn word), its parameter and the setter of the
// parameter's fixed value.
struct OV_EffectGroup_Outline::SlidersKind
{
    OV2::FloatSection row;
    // A function, not a member pointer, because the parameter sits inside the border or line set
    // of the backend.
    AnimableEffectParameter& (*parameter)(GroupEffectsBackend&);
    // Used for the value that holds while no animation is on; callers pass the editor's number
    // times row.step().
    void (GroupEffectsBackend::*setValue)(float);
};

const char* const OV_EffectGroup_Outline::learnBase = "SelectedSeq / SelectedGroup / Outline";

namespace {

// learnBase is initialised with a constant, which happens before any constructor at program start,
// so it can be read here whatever the order of the source files.
const QString kPrefix = QString::fromLatin1(OV_EffectGroup_Outline::learnBase);

// A mode's number is its index in the tables below. The name also goes into the boxes' object
// names, from which registerBox builds slot names, so changing one means renaming the fold slots
// too.
struct ModeInfo
{
    const char* name; // the learn word
    const char* page; // the stack page's object name
};
// In the order Basic, Blinking, Half, Quarter: setupUi adds the stack pages from this table, and
// the rest of the class indexes it by mode.
const std::array<ModeInfo, 4> kBorderModes{
    {{"Basic", "basic"}, {"Blinking", "blinking"}, {"Half", "half"}, {"Quarter", "quarter"}}};
// In the order Normal, Boomerang, Yoyo, for the same reason; its size also sets where the border
// modes begin in pageSlot.
const std::array<ModeInfo, 3> kLineModes{{{"Normal", "normal"}, {"Boomerang", "boomerang"}, {"Yoyo", "yoyo"}}};

// The box kinds that fold together across the pages of a tab.
enum FoldKind {
    // Each value is an index into m_foldFlags and is kept beside its box in m_boxes. Boxes on
    // different pages share a fold state by being registered with the same value.
    BorderColor, BorderThickness, BorderTempoSpeed, BorderPath, BorderDuplications, BorderDepth,
    LineColor, LineThickness, LineFade, LineLineLength, LineSpeed, LinePath, LineDuplications, LineDepth,
};

// These return the group's own parameter, not a copy, so setters called on the result change the
// group. They are plain functions so that their addresses fit SlidersKind::parameter.
AnimableEffectParameter& borderThickness(GroupEffectsBackend& e) { return e.border().thickness; }
AnimableEffectParameter& borderSpeed(GroupEffectsBackend& e) { return e.border().speed; }
AnimableEffectParameter& borderDepth(GroupEffectsBackend& e) { return e.border().depth; }
AnimableEffectParameter& lineThickness(GroupEffectsBackend& e) { return e.line().thickness; }
AnimableEffectParameter& lineFade(GroupEffectsBackend& e) { return e.line().fade; }
AnimableEffectParameter& lineLength(GroupEffectsBackend& e) { return e.line().length; }
AnimableEffectParameter& lineSpeed(GroupEffectsBackend& e) { return e.line().speed; }
AnimableEffectParameter& lineDepth(GroupEffectsBackend& e) { return e.line().depth; }

// For the slider parameters, whose values hold a float; colour values hold a glm::vec4 and are
// cast in readColor.
float floatOf(const AnyValue& value) { return OV2::anyCast<float>(value); }

// One text per phase slot, passed down to onPhaseChanged, so that a failed check names the slot it
// came through although the slots share their code.
const char* kCheckBlinking = "app/Effects/ov_effectgroup_outline onBorderBlinkingPhaseChanged: Invalid signal sender";
const char* kCheckHalf = "app/Effects/ov_effectgroup_outline onBorderHalfPhaseChanged: Invalid signal sender";
const char* kCheckQuarter = "app/Effects/ov_effectgroup_outline onBorderQuarterPhaseChanged: Invalid signal sender";
const char* kCheckNormal = "app/Effects/ov_effectgroup_outline onLineNormalPhaseChanged: Invalid signal sender";
const char* kCheckBoomerang = "app/Effects/ov_effectgroup_outline onLineBoomerangPhaseChanged: Invalid signal sender";
const char* kCheckYoyo = "app/Effects/ov_effectgroup_outline onLineYoyoPhaseChanged: Invalid signal sender";
const char* kCheckLineDuplications = "app/Effects/ov_effectgroup_outline onLineDuplicationsChanged: Invalid signal sender";
const char* kCheckBorderDuplications = "app/Effects/ov_effectgroup_outline onBorderDuplicationsChanged: Invalid signal sender";

// Any tab but 0 gets the line icon: tab 1 switched on gives ":/icones/effects/line_32x32_on.png".
QIcon tabIcon(int tab, bool on)
{
    return QIcon(QStringLiteral(":/icones/effects/%1_32x32_%2.png")
                     .arg(tab == 0 ? QStringLiteral("border") : QStringLiteral("line"),
                          on ? QStringLiteral("on") : QStringLiteral("off")));
}

} // namespace

namespace {

using Kind = OV_EffectGroup_Outline::SlidersKind;

// The set is deduced from the member pointer, and FloatSection::of finds the row that belongs to
// that member, so a kind cannot be given the row of another set by a mistyped name.
template<class Set>
Kind slidersOf(AnimableEffectParameter Set::*member, AnimableEffectParameter& (*parameter)(GroupEffectsBackend&),
               void (GroupEffectsBackend::*setValue)(float))
{
    return {OV2::FloatSection::of(member), parameter, setValue};
}

// Made on first use: the rows live in their sets' tables.
struct Kinds
{
    Kind borderThickness, borderSpeed, borderDepth;
    Kind lineThickness, lineFade, lineLength, lineSpeed, lineDepth;
};

// The returned object lives until the program ends. wireSliders depends on that, since its
// connections keep the address of one of these fields.
const Kinds& kinds()
{
    using B = OV2::BorderEffectParameters;
    using L = OV2::LineEffectParameters;
    using E = GroupEffectsBackend;
    // The bare names in the second place are the free functions above, not the fields of the same
    // name. The entries fill the fields by position, so both lists must stay in the same order.
    static const Kinds k{
        slidersOf(&B::thickness, borderThickness, &E::setBorderThickness),
        slidersOf(&B::speed, borderSpeed, &E::setBorderSpeed),
        slidersOf(&B::depth, borderDepth, &E::setBorderDepth),
        slidersOf(&L::thickness, lineThickness, &E::setLineThickness),
        slidersOf(&L::fade, lineFade, &E::setLineFade),
        slidersOf(&L::length, lineLength, &E::setLineLength),
        slidersOf(&L::speed, lineSpeed, &E::setLineSpeed),
        slidersOf(&L::depth, lineDepth, &E::setLineDepth),
    };
    return k;
}

} // namespace

// With a list in later, the steps are only appended and the caller runs them; without one they all
// run before the constructor ends. The steps hold this, so the page must still exist when they
// run, and their order counts: form, first pages, then wiring.
OV_EffectGroup_Outline::OV_EffectGroup_Outline(QWidget* parent, OV2::BuildSteps* later) : EffectGroupPage(parent)
{
    OV2::BuildSteps own;
    OV2::BuildSteps& steps = later ? *later : own;
    // Comes first because the page steps put their boxes into the columns made by setupUi.
    steps.push_back([this] {
        setupUi();
        effectGroupVerticalLayout->setAlignment(Qt::AlignTop);
        for (QVBoxLayout* layout : m_lineLayouts)
            layout->setAlignment(Qt::AlignTop);
        for (QVBoxLayout* layout : m_borderLayouts)
            layout->setAlignment(Qt::AlignTop);
        // Nothing is connected to these widgets yet, so choosing the first tab and pages runs no
        // slot and reads no group.
        tabWidget_outline->setCurrentIndex(0);
        stackedWidget_line->setCurrentIndex(0);
        stackedWidget_border->setCurrentIndex(0);
    });
    // The first mode's page of each tab is a step of its own: together they
    // are most of the page's making. The other modes' pages are made when
    // first shown or asked for.
    steps.push_back([this] { setupLinePage(Normal); });
    // Basic and Normal are the modes shown first, so both stacks have a filled page before their
    // change signals are connected.
    steps.push_back([this] { setupBorderPage(Basic); });
    steps.push_back([this] {
        setupControls();
        setLearnableNames(kPrefix);
        // These slots make and read pages, so they are connected last, when the groups and the
        // learn prefix that pageMade uses are in place.
        connect(tabWidget_outline, &QTabWidget::currentChanged, this, &OV_EffectGroup_Outline::onTabChanged);
        connect(stackedWidget_border, &QStackedWidget::currentChanged, this,
                &OV_EffectGroup_Outline::onBorderPageChanged);
        connect(stackedWidget_line, &QStackedWidget::currentChanged, this, &OV_EffectGroup_Outline::onLinePageChanged);
        hide();
    });
    // The local list runs at once; a list handed in belongs to the caller and is left for it to
    // run.
    if (!later)
        OV2::runBuildSteps(own);
}

// The groups go before the editors they connect.
OV_EffectGroup_Outline::~OV_EffectGroup_Outline()
{
    // Popped one by one from the back, so the groups go in the reverse order of their making. The
    // editors are child widgets and are destroyed later, by the base class.
    while (!m_controlsGroups.empty())
        m_controlsGroups.pop_back();
    // Each entry is set to null before its object is deleted, so code run by the deletion finds no
    // dangling pointer; an entry that is already null costs nothing.
    for (QObject*& standIns : m_standIns)
        delete std::exchange(standIns, nullptr);
}

// ---- The form

void OV_EffectGroup_Outline::setupUi()
{
    // Makes the frame, the tabs, the mode selectors and one empty column per mode. The boxes and
    // editors come later, from setupLinePage and setupBorderPage.
    setWindowTitle(QStringLiteral("Form"));
    setFixedWidth(278);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedWidth(278);
    verticalLayout->addWidget(frame);
    auto* verticalLayout_3 = new QVBoxLayout(frame);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    effectGroupVerticalLayout = new QVBoxLayout;
    effectGroupVerticalLayout->setObjectName(QStringLiteral("effectGroupVerticalLayout"));
    verticalLayout_3->addLayout(effectGroupVerticalLayout);
    frame_content = new QWidget(frame);
    frame_content->setObjectName(QStringLiteral("frame_content"));
    effectGroupVerticalLayout->addWidget(frame_content);
    auto* verticalLayout_12 = new QVBoxLayout(frame_content);
    verticalLayout_12->setObjectName(QStringLiteral("verticalLayout_12"));
    verticalLayout_12->setContentsMargins(0, 0, 0, 0);
    tabWidget_outline = new QTabWidget(frame_content);
    tabWidget_outline->setObjectName(QStringLiteral("tabWidget_outline"));
    tabWidget_outline->setIconSize(QSize(20, 16));
    tabWidget_outline->setUsesScrollButtons(false);
    tabWidget_outline->tabBar()->setAutoHide(false);
    tabWidget_outline->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: none; background: #343434; }"
                       "QTabBar::tab { background: #2a2a2a; color: #c4c4c4; padding: 4px 8px; }"
                       "QTabBar::tab:selected { background: #454545; color: white; }"
                       "QScrollArea, QScrollArea > QWidget > QWidget { background: #343434; }"
                       "QLabel { color: #c4c4c4; }"));
    verticalLayout_12->addWidget(tabWidget_outline);

    // One tab: a scroll area over the mode selector and the stack of pages.
    auto makeTab = [this](const QString& name, const QString& key, QScrollArea*& scroll, QWidget* selector,
                          QStackedWidget*& stack, const auto& modes, auto& layouts) {
        // scroll and stack are references to the page's own fields and are filled here; layouts
        // receives one column per mode, so it must hold at least as many entries as modes.
        auto* tab = new QWidget(tabWidget_outline);
        tab->setObjectName(name);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(tab);
        scroll->setObjectName(QStringLiteral("scrollArea_") + key);
        scroll->setFixedWidth(273);
        // The vertical bar is always shown and the widths are fixed, the contents 9 pixels
        // narrower than the area (273 - 264), so the layout does not jump when boxes fold and the
        // content gets shorter.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        tabLayout->addWidget(scroll);
        auto* contents = new QWidget;
        contents->setObjectName(QStringLiteral("scrollAreaWidgetContents_") + key);
        contents->setFixedWidth(264);
        auto* contentsLayout = new QVBoxLayout(contents);
        contentsLayout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget(contents);
        content->setObjectName(QStringLiteral("widget_") + key + QStringLiteral("Content"));
        contentsLayout->addWidget(content);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 9);
        // The selector was made without a parent; from here the tab's content owns it.
        selector->setParent(content);
        selector->setObjectName(QStringLiteral("widget_") + key + QStringLiteral("Mode"));
        column->addWidget(selector);
        stack = new QStackedWidget(content);
        stack->setObjectName(QStringLiteral("stackedWidget_") + key);
        column->addWidget(stack);
        // Pages are added in table order, so a page's index in the stack is its mode number and
        // setCurrentIndex can be called with a mode.
        for (std::size_t i = 0; i < modes.size(); ++i) {
            auto* page = new QWidget(stack);
            page->setObjectName(QString::fromLatin1(modes[i].page));
            auto* layout = new QVBoxLayout(page);
            layout->setObjectName(QStringLiteral("layout_") + key + QString::fromLatin1(modes[i].name));
            layout->setSpacing(5);
            layout->setContentsMargins(0, 0, 0, 0);
            layouts[i] = layout;
            stack->addWidget(page);
        }
        // Set once the contents have their layout; the scroll area then takes ownership of them,
        // which until here have no parent.
        scroll->setWidget(contents);
        // count() is evaluated before the tab is added, so it is the index this tab will get: 0
        // for the first call and 1 for the second, which picks the matching icon.
        tabWidget_outline->addTab(tab, tabIcon(tabWidget_outline->count(), false), name);
    };
    widget_borderMode = new OV_Widget_BorderModes;
    widget_lineMode = new OV_Widget_LineMode;
    // The order of these two calls fixes Border as tab 0 and Line as tab 1. shownCategory,
    // onTabChanged and the updateTabIcon calls all count on those numbers.
    makeTab(QStringLiteral("Border"), QStringLiteral("border"), scrollArea_border, widget_borderMode,
            stackedWidget_border, kBorderModes, m_borderLayouts);
    makeTab(QStringLiteral("Line"), QStringLiteral("line"), scrollArea_line, widget_lineMode, stackedWidget_line,
            kLineModes, m_lineLayouts);
    // Only the page widgets are filled in now. The other fields of each entry stay empty until the
    // mode's page is set up.
    for (std::size_t i = 0; i < m_border.size(); ++i)
        m_border[i].page = stackedWidget_border->widget(int(i));
    for (std::size_t i = 0; i < m_line.size(); ++i)
        m_line[i].page = stackedWidget_line->widget(int(i));
}

// Adds a titled box at the end of the page's column, so the order of the calls is the order on
// screen. objectName must start with "widget_" and match a fold slot, see registerBox; an empty
// title leaves the box's own.
OV_Widget_SimpleWidget* OV_EffectGroup_Outline::addBox(QWidget* page, const QString& objectName,
                                                       const QString& title, int kind)
{
    auto* box = new OV_Widget_SimpleWidget(page);
    box->setObjectName(objectName);
    if (!title.isEmpty())
        box->setTitle(title);
    page->layout()->addWidget(box);
    registerBox(box, objectName, kind);
    return box;
}

// The box's fold signal goes to the slot named after the box.
void OV_EffectGroup_Outline::registerBox(OV_FoldableSection* box, const QString& objectName, int kind)
{
    // Remembered with its kind so that applyFoldStates and makeModePage can set its fold state.
    m_boxes.emplace_back(box, kind);
    // Builds the text that Qt's SLOT macro would give, with its leading 1.
    // "widget_lineNormalColorCategory" becomes
    // "1onwidget_lineNormalColorCategoryValueChanged(bool)". The first seven characters are
    // skipped unchecked, and a slot that does not exist is noticed only at run time, when the
    // connection fails and the box no longer folds with its kind.
    const QByteArray slot =
        "1onwidget_" + objectName.mid(int(qstrlen("widget_"))).toLatin1() + "ValueChanged(bool)";
    connect(box, SIGNAL(foldOrUnfold(bool)), this, slot.constData());
}

// The title comes from the parameter's row, so the box is named the same on every page that edits
// this parameter.
OV_Widget_SimpleWidget* OV_EffectGroup_Outline::addFloatBox(QWidget* page, const QString& objectName,
                                                            const SlidersKind& kind, int foldKind)
{
    return addBox(page, objectName, kind.row.title(), foldKind);
}

// The row makes the editor and puts it in the box, with the start value and scale of that
// parameter; connecting it is left to wireSliders.
OV_Widget_SlidersMode* OV_EffectGroup_Outline::addSliders(OV_FoldableSection* box, const SlidersKind& kind)
{
    return kind.row.addEditor(box);
}

// ---- Construction and wiring

void OV_EffectGroup_Outline::setupControls()
{
    // A change of mode has two paths: the changed signal switches the page and writes the mode,
    // and the edited signal records the undo step.
    connect(widget_lineMode, &OV_Widget_LineMode::lineModeChanged, this, &OV_EffectGroup_Outline::onLineModeChanged);
    // The refresh goes through showLineMode, which sets the selector while refreshing is raised:
    // the page follows the undone mode, but nothing is written a second time.
    connect(widget_lineMode, &OV_Widget_LineMode::lineModeEdited, this, [this](int before, int after) {
        OV2::recordEffectEdit<OV_Widget_LineMode, int>(
            widget_lineMode, &refreshing, [](GroupEffectsBackend& e, int v) { e.setLineMode(v); },
            [this](OV_Widget_LineMode&, int v) { showLineMode(v); }, before, after);
    });
    connect(widget_borderMode, &OV_Widget_BorderModes::borderModeChanged, this,
            &OV_EffectGroup_Outline::onBorderModeChanged);
    // Undo writes the mode to the group with the setter and then shows it through showBorderMode,
    // which also refuses a number outside the four modes.
    connect(widget_borderMode, &OV_Widget_BorderModes::borderModeEdited, this, [this](int before, int after) {
        OV2::recordEffectEdit<OV_Widget_BorderModes, int>(
            widget_borderMode, &refreshing, [](GroupEffectsBackend& e, int v) { e.setBorderMode(v); },
            [this](OV_Widget_BorderModes&, int v) { showBorderMode(v); }, before, after);
    });
    // Comes after the first pages, whose editors the groups take at once; pages made later join
    // through m_joinGroups.
    setupControlsGroups();
}

namespace {

// The undo steps of an editor's Edited pairs go through these two shapes.
template<class Editor, class Value>
void onEdited(OV_EffectGroup_Outline* page, Editor* editor, bool* refreshing, void (Editor::*signal)(Value, Value),
              std::function<void(GroupEffectsBackend&, Value)> setter, std::function<void(Editor&, Value)> refresh)
{
    // The page is the context object, so the connection ends with the page as well as with the
    // editor. Callers name Editor and Value themselves, since the compiler cannot deduce them from
    // lambdas passed as std::function.
    QObject::connect(editor, signal, page, [editor, refreshing, setter, refresh](Value before, Value after) {
        OV2::recordEffectEdit<Editor, Value>(editor, refreshing, setter, refresh, before, after);
    });
}
// A signal that carries only the new state of a two-state setting.
template<class Editor>
void onToggleEdited(OV_EffectGroup_Outline* page, Editor* editor, bool* refreshing, void (Editor::*signal)(bool),
                    std::function<void(GroupEffectsBackend&, bool)> setter, std::function<void(Editor&, bool)> refresh)
{
    // The signal has no earlier value; with two states it must be the opposite of the new one, so
    // after == true is recorded as false to true.
    QObject::connect(editor, signal, page, [editor, refreshing, setter, refresh](bool after) {
        OV2::recordEffectEdit<Editor, bool>(editor, refreshing, setter, refresh, !after, after);
    });
}

} // namespace

// Connects one slider editor to its parameter: first the live writes, then an undo step for each
// thing the user can edit. All writes take the parameter from the current group when they run, so
// the connections survive a change of selection.
void OV_EffectGroup_Outline::wireSliders(OV_Widget_SlidersMode* control, const SlidersKind& kind)
{
    using W = OV_Widget_SlidersMode;
    // The lambdas outlive this call and keep only this pointer, so kind must be one of the fields
    // of kinds(), which stay in place, and not a temporary.
    const SlidersKind* k = &kind;
    // Copies the editor's timing into a parameter. The time mode decides which of multiplier and
    // frequency is copied, so the one not in use keeps its stored value; the phase belongs to
    // both.
    auto timing = [control](AnimableEffectParameter& p) {
        p.setTimeMode(control->isTempoMode() ? OV2::TempoMode : OV2::SpeedMode);
        if (control->isTempoMode())
            p.setTempoMultiplier(control->tempoMultiplier());
        else
            p.setFrequency(control->frequency());
        p.setPhase(control->phase());
    };
    connect(control, &W::valuesChanged, this, [this, control, k] {
        write([control, k](GroupEffectsBackend& e) {
            // Mode 0 means no animation: the single value goes to the fixed setter. In any other
            // mode the two handles give the range.
            if (control->parameterAnimationMode() != 0) {
                const float a = control->leftValue() * k->row.step();
                const float b = control->rightValue() * k->row.step();
                AnimableEffectParameter& p = k->parameter(e);
                // The handles may cross, so they are ordered here: left 80 and right 20 with a
                // step of 0.01 store a minimum of 0.2 and a maximum of 0.8.
                p.setMinValue(AnyValue(std::min(a, b)));
                p.setMaxValue(AnyValue(std::max(a, b)));
            } else {
                (e.*(k->setValue))(control->value() * k->row.step());
            }
        });
    });
    // The stored range is kept and the editor's timing is copied in before setAnimationMode, so
    // the parameter already has its rate and phase when the mode changes.
    connect(control, &W::parameterAnimationModeChanged, this, [this, k, timing](int mode) {
        write([k, timing, mode](GroupEffectsBackend& e) {
            AnimableEffectParameter& p = k->parameter(e);
            p.setMinValue(p.minValue());
            p.setMaxValue(p.maxValue());
            timing(p);
            p.setAnimationMode(mode, e.groupObjects(), 0);
        });
    });
    connect(control, &W::invertAudioInterpolatorChanged, this, [this, control, k] {
        write([control, k](GroupEffectsBackend& e) { k->parameter(e).setInvert(control->invertAudioInterpolator()); });
    });
    // One handler serves both signals because timing looks up for itself whether the editor is in
    // tempo or speed mode.
    auto onTiming = [this, k, timing] { write([k, timing](GroupEffectsBackend& e) { timing(k->parameter(e)); }); };
    connect(control, &W::frequencyChanged, this, onTiming);
    connect(control, &W::tempoMultiplierChanged, this, onTiming);
    // The LFO phase alone reaches the parameter too.
    connect(control, &W::phaseChanged, this,
            [this, k](float phase) { write([k, phase](GroupEffectsBackend& e) { k->parameter(e).setPhase(phase); }); });

    // Undo steps. The refresh of an undone editor runs as a read: its change
    // handlers write nothing, the controls groups carry it to the other pages.
    bool* flag = &refreshing;
    // Wraps a setter so that it runs with refreshing raised. It fits the float setters; the mode,
    // tempo and invert refreshes below take other types and hold the guard themselves.
    auto shown = [this](std::function<void(W&, float)> set) {
        return [this, set](W& w, float v) {
            RefreshingGuard guard(refreshing);
            set(w, v);
        };
    };
    // The recorded numbers are the editor's own. With a step of 0.01 an undone 40 writes 0.4 to
    // the group, and the slider gets 40 back without rounding loss.
    onEdited<W, float>(
        this, control, flag, &W::valueEdited, [k](GroupEffectsBackend& e, float v) { (e.*(k->setValue))(v * k->row.step()); },
        shown([](W& w, float v) { w.setValue(v); }));
    // Undo and redo keep the range ordered as the live edit does.
    onEdited<W, float>(
        this, control, flag, &W::lfoMinEdited,
        [k](GroupEffectsBackend& e, float v) {
            // The other end is read before either setter runs. If the maximum is 0.6 and the
            // undone minimum comes to 0.8, the result is a range from 0.6 to 0.8 instead of a
            // reversed one.
            AnimableEffectParameter& p = k->parameter(e);
            const float other = floatOf(p.maxValue());
            p.setMinValue(AnyValue(std::min(v * k->row.step(), other)));
            p.setMaxValue(AnyValue(std::max(v * k->row.step(), other)));
        },
        shown([](W& w, float v) { w.setLeftValue(v); }));
    onEdited<W, float>(
        this, control, flag, &W::lfoMaxEdited,
        [k](GroupEffectsBackend& e, float v) {
            // The mirror case: with a stored minimum of 0.4, an undone maximum of 0.3 gives a
            // range from 0.3 to 0.4.
            AnimableEffectParameter& p = k->parameter(e);
            const float other = floatOf(p.minValue());
            p.setMinValue(AnyValue(std::min(v * k->row.step(), other)));
            p.setMaxValue(AnyValue(std::max(v * k->row.step(), other)));
        },
        shown([](W& w, float v) { w.setRightValue(v); }));
    // Undoing the mode writes the mode alone; the range and the timing have undo steps of their
    // own.
    onEdited<W, int>(
        this, control, flag, &W::parameterAnimationModeEdited,
        [k](GroupEffectsBackend& e, int v) { k->parameter(e).setAnimationMode(v, e.groupObjects(), 0); },
        [this](W& w, int v) {
            RefreshingGuard guard(refreshing);
            w.setParameterAnimationMode(v);
        });
    onEdited<W, float>(
        this, control, flag, &W::tempoMultiplierEdited,
        [k](GroupEffectsBackend& e, float v) { k->parameter(e).setTempoMultiplier(v); },
        shown([](W& w, float v) { w.setTempoMultiplier(v); }));
    // Frequency and phase are stored in the editor's units, so row.step() has no part in their
    // steps.
    onEdited<W, float>(
        this, control, flag, &W::frequencyEdited, [k](GroupEffectsBackend& e, float v) { k->parameter(e).setFrequency(v); },
        shown([](W& w, float v) { w.setFrequency(v); }));
    onEdited<W, float>(
        this, control, flag, &W::phaseEdited, [k](GroupEffectsBackend& e, float v) { k->parameter(e).setPhase(v); },
        shown([](W& w, float v) { w.setPhase(v); }));
    // The signal's flag is true for speed while this editor's setTempoMode takes true for tempo,
    // hence the inversion in the refresh. The toggle box's method of the same name takes true for
    // speed, so the two must not be mixed up.
    onToggleEdited<W>(
        this, control, flag, &W::speedOrTempoModeEdited,
        [k](GroupEffectsBackend& e, bool speed) { k->parameter(e).setTimeMode(speed ? OV2::SpeedMode : OV2::TempoMode); },
        [this](W& w, bool speed) {
            RefreshingGuard guard(refreshing);
            w.setTempoMode(!speed);
        });
    onToggleEdited<W>(
        this, control, flag, &W::invertAudioInterpolatorEdited,
        [k](GroupEffectsBackend& e, bool invert) { k->parameter(e).setInvert(invert); },
        [this](W& w, bool invert) {
            RefreshingGuard guard(refreshing);
            w.setInvertAudioInterpolator(invert);
        });
}

// Fills one line mode's page: boxes, then editors, then connections. It runs once for each mode,
// from the constructor for Normal and from makeModePage for the others. Editors that a mode lacks
// stay null, and the code that reads or groups them checks for that or leaves the mode out.
void OV_EffectGroup_Outline::setupLinePage(int mode)
{
    LinePage& p = m_line[std::size_t(mode)];
    const QString name = QString::fromLatin1(kLineModes[std::size_t(mode)].name);
    // For mode Normal the boxes are named "widget_lineNormal..." and so reach the fold slots
    // onwidget_lineNormal...ValueChanged.
    const QString stem = QStringLiteral("widget_line") + name;
    bool* flag = &refreshing;
    using L = OV2::LineEffectParameters;
    using OV2::PlainSection;

    p.colorBox =
        addBox(p.page, stem + QStringLiteral("ColorCategory"), PlainSection::of<L>(&L::color).title(), LineColor);
    p.thicknessBox =
        addFloatBox(p.page, stem + QStringLiteral("ThicknessCategory"), kinds().lineThickness, LineThickness);
    p.fadeBox = addFloatBox(p.page, stem + QStringLiteral("FadeCategory"), kinds().lineFade, LineFade);
    // Yoyo has no length box, so p.length stays null there; the wiring, the reading, the groups
    // and the learn names all leave it out.
    if (mode != Yoyo)
        p.lineLengthBox =
            addFloatBox(p.page, stem + QStringLiteral("LineLengthCategory"), kinds().lineLength, LineLineLength);
    p.speedBox = addFloatBox(p.page, stem + QStringLiteral("SpeedCategory"), kinds().lineSpeed, LineSpeed);
    // Renamed a few lines below. The fold slot is found from this first name inside addBox, so the
    // later name does not affect folding.
    p.duplicationsBox = addBox(p.page, stem + QStringLiteral("DuplicationsCategory"),
                               PlainSection::of<L>(&L::nbRepeats).title(), LineDuplications);
    p.depthBox = addFloatBox(p.page, stem + QStringLiteral("DepthCategory"), kinds().lineDepth, LineDepth);
    p.pathBox = addBox(p.page, stem + QStringLiteral("PathCategory"), PlainSection::of<L>(&L::usesCustomCenter).title(),
                       LinePath);
    // The tutorial finds the visible one by these names.
    p.duplicationsBox->setObjectName(QStringLiteral("Line") + name + QStringLiteral("Duplications"));

    p.color = new OV_Widget_Color(p.colorBox);
    p.colorBox->settingsFrame()->layout()->addWidget(p.color);

    p.thickness = addSliders(p.thicknessBox, kinds().lineThickness);
    p.fade = addSliders(p.fadeBox, kinds().lineFade);
    if (mode != Yoyo)
        p.length = addSliders(p.lineLengthBox, kinds().lineLength);
    // The dashes number belongs to Normal alone and sits under the length sliders, so it needs the
    // box made above.
    if (mode == Normal)
        p.dashes = PlainSection::of<L>(&L::linesNumber).addNumber(p.lineLengthBox);
    p.speed = addSliders(p.speedBox, kinds().lineSpeed);
    // The phase offset shares the speed box, and the inner offset below shares the duplications
    // box, so those boxes fold two settings each.
    p.phase = PlainSection::of<L>(&L::phaseOffset).addPhase(p.speedBox);
    p.duplication = PlainSection::of<L>(&L::nbRepeats).addNumber(p.duplicationsBox);
    p.innerOffset = PlainSection::of<L>(&L::innerOffset).addPhase(p.duplicationsBox);
    p.depth = addSliders(p.depthBox, kinds().lineDepth);
    p.perspective = PlainSection::of<L>(&L::scaleMode).addTextToggle(p.depthBox);
    // The box hands its new editor back as a more general type; the cast gives the type whose
    // signals are connected below.
    p.direction = qobject_cast<OV_Widget_SensRotation*>(p.pathBox->addSensRotation());
    p.center = qobject_cast<OV_Widget_Center*>(p.pathBox->addCenter());

    // p.color must be set by now, because wireColor finds the page's mode by looking this pointer
    // up in m_line.
    wireColor(p.color, false);
    wireSliders(p.thickness, kinds().lineThickness);
    wireSliders(p.fade, kinds().lineFade);
    // Null for Yoyo.
    if (p.length)
        wireSliders(p.length, kinds().lineLength);
    wireSliders(p.speed, kinds().lineSpeed);
    wireSliders(p.depth, kinds().lineDepth);

    using Self = OV_EffectGroup_Outline;
    // Indexed by mode, so each table keeps the order Normal, Boomerang, Yoyo. A swapped entry
    // would make one page's signal read the editor of another page.
    static constexpr void (Self::*phaseSlots[3])() = {&Self::onLineNormalPhaseChanged, &Self::onLineBoomerangPhaseChanged,
                                                     &Self::onLineYoyoPhaseChanged};
    static constexpr void (Self::*directionSlots[3])() = {&Self::onLineNormalDirectionChanged,
                                                         &Self::onLineBoomerangDirectionChanged,
                                                         &Self::onLineYoyoDirectionChanged};
    static constexpr void (Self::*centerSlots[3])() = {&Self::onLineNormalCustomCenterUseChanged,
                                                      &Self::onLineBoomerangCustomCenterUseChanged,
                                                      &Self::onLineYoyoCustomCenterUseChanged};
    static constexpr void (Self::*perspectiveSlots[3])() = {&Self::onLinesNormalDepthPerspectiveValueChanged,
                                                           &Self::onLinesBoormerangDepthPerspectiveValueChanged,
                                                           &Self::onLinesYoyoDepthPerspectiveValueChanged};
    connect(p.phase, &OV_EffectSubGroupProperties::valueChanged, this, phaseSlots[mode]);
    // Duplications and inner offset have one slot for all three pages, which finds the edited
    // control with sender(); the slots from the tables read a fixed page instead.
    connect(p.duplication, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onLineDuplicationsChanged);
    connect(p.innerOffset, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onLineInnerOffsetChanged);
    connect(p.perspective, &OV_Widget_textToggle::valueChanged, this, perspectiveSlots[mode]);
    connect(p.direction, &OV_EffectSubGroupProperties::valueChanged, this, directionSlots[mode]);
    connect(p.center, &OV_EffectSubGroupProperties::valueChanged, this, centerSlots[mode]);
    if (p.dashes)
        connect(p.dashes, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onLineNormalDashesNumberChanged);

    // Like shown in wireSliders, but generic, so one wrapper serves editors and values of
    // different types.
    auto guarded = [this](auto set) {
        return [this, set](auto& w, auto v) {
            RefreshingGuard guard(refreshing);
            set(w, v);
        };
    };
    if (p.dashes)
        onEdited<OV_Widget_Number, int>(
            this, p.dashes, flag, &OV_Widget_Number::valueEdited,
            [](GroupEffectsBackend& e, int v) { e.setLineDashesNumber(v); },
            guarded([](OV_Widget_Number& w, int v) { w.setValue(v); }));
    // The editor counts in hundredths: 25 stores an offset of 0.25. The recorded value is a float,
    // so it is rounded before it goes back to the editor.
    onEdited<OV_Widget_Phase, float>(
        this, p.phase, flag, &OV_Widget_Phase::valueEdited,
        [](GroupEffectsBackend& e, float v) { e.setLinePhaseOffset(v * 0.01f); },
        guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
    // The editor shows the copies beyond the first while the group counts them all, so 0 in the
    // editor is 1 repeat in the group.
    onEdited<OV_Widget_Number, int>(
        this, p.duplication, flag, &OV_Widget_Number::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setLineRepeatsNumber(v + 1); },
        guarded([](OV_Widget_Number& w, int v) { w.setValue(v); }));
    onEdited<OV_Widget_Phase, float>(
        this, p.innerOffset, flag, &OV_Widget_Phase::valueEdited,
        [](GroupEffectsBackend& e, float v) { e.setLineInnerOffset(v * 0.01f); },
        guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
    // The toggle's left choice stands for the scale mode being on, both in what is written and in
    // what is shown.
    onEdited<OV_Widget_textToggle, OV2::Direction>(
        this, p.perspective, flag, &OV_Widget_textToggle::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setLineScaleMode(v == OV2::LEFT); },
        guarded([](OV_Widget_textToggle& w, int v) { w.setChecked(v == OV2::LEFT); }));
    // The number goes to the group as it is; the editor wants to know only whether it is
    // OV2::RIGHT.
    onEdited<OV_Widget_SensRotation, OV2::Direction>(
        this, p.direction, flag, &OV_Widget_SensRotation::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setLineDirection(v); },
        guarded([](OV_Widget_SensRotation& w, int v) { w.setDirection(v == OV2::RIGHT); }));
    onEdited<OV_Widget_Center, bool>(
        this, p.center, flag, &OV_Widget_Center::valueEdited,
        [](GroupEffectsBackend& e, bool v) { e.setLineUsesCustomCenter(v); },
        guarded([](OV_Widget_Center& w, bool v) { w.setCustomCenter(v); }));
}

// The border counterpart of setupLinePage, run once per mode. It differs mainly by the timed
// modes, which have a box that switches between a speed editor and a tempo multiplier.
void OV_EffectGroup_Outline::setupBorderPage(int mode)
{
    BorderPage& p = m_border[std::size_t(mode)];
    const QString name = QString::fromLatin1(kBorderModes[std::size_t(mode)].name);
    const QString stem = QStringLiteral("widget_border") + name;
    // Basic does not move in time: its tempo and speed box, speed, multiplier, phase and inner
    // offset are not made and their pointers stay null.
    const bool timed = mode != Basic;
    bool* flag = &refreshing;
    using Set = OV2::BorderEffectParameters;
    using OV2::PlainSection;

    p.colorBox =
        addBox(p.page, stem + QStringLiteral("ColorCategory"), PlainSection::of<Set>(&Set::color).title(), BorderColor);
    p.thicknessBox =
        addFloatBox(p.page, stem + QStringLiteral("ThicknessCategory"), kinds().borderThickness, BorderThickness);
    // This box is of another type than the one addBox makes, so the same steps are done by hand;
    // without registerBox it would not fold with the other pages.
    if (timed) {
        const QString boxName = stem + QStringLiteral("TempoSpeedCategory");
        p.tempoSpeedBox = new OV_Widget_SimpleWidget_Toggle(p.page);
        p.tempoSpeedBox->setObjectName(boxName);
        p.page->layout()->addWidget(p.tempoSpeedBox);
        registerBox(p.tempoSpeedBox, boxName, BorderTempoSpeed);
    }
    p.duplicationsBox = addBox(p.page, stem + QStringLiteral("DuplicationsCategory"),
                               PlainSection::of<Set>(&Set::nbRepeats).title(), BorderDuplications);
    p.depthBox = addFloatBox(p.page, stem + QStringLiteral("DepthCategory"), kinds().borderDepth, BorderDepth);
    p.pathBox = addBox(p.page, stem + QStringLiteral("PathCategory"),
                       PlainSection::of<Set>(&Set::usesCustomCenter).title(), BorderPath);

    p.color = new OV_Widget_Color(p.colorBox);
    p.colorBox->settingsFrame()->layout()->addWidget(p.color);

    p.thickness = addSliders(p.thicknessBox, kinds().borderThickness);
    if (timed) {
        // Hidden at first; readBorderSpeedControls and showSpeedControls then show either these
        // sliders or the multiplier, according to the group's choice.
        p.speed = addSliders(p.tempoSpeedBox, kinds().borderSpeed);
        p.speed->hide();
        p.tempoMultiplier = qobject_cast<OV_widget_speedtempo*>(p.tempoSpeedBox->addSpeedTempo());
        p.phase = PlainSection::of<Set>(&Set::phaseOffset).addPhase(p.tempoSpeedBox);
    }
    p.duplication = PlainSection::of<Set>(&Set::nbRepeats).addNumber(p.duplicationsBox);
    // Made only for the timed modes, although its box exists on all four pages.
    if (timed)
        p.innerOffset = PlainSection::of<Set>(&Set::innerOffset).addPhase(p.duplicationsBox);
    p.depth = addSliders(p.depthBox, kinds().borderDepth);
    p.perspective = PlainSection::of<Set>(&Set::scaleMode).addTextToggle(p.depthBox);
    p.center = qobject_cast<OV_Widget_Center*>(p.pathBox->addCenter());

    wireColor(p.color, true);
    wireSliders(p.thickness, kinds().borderThickness);
    // Null on the Basic page.
    if (p.speed)
        wireSliders(p.speed, kinds().borderSpeed);
    wireSliders(p.depth, kinds().borderDepth);

    using Self = OV_EffectGroup_Outline;
    // The first entry is for Basic, which has no phase editor; the table is used only inside the
    // timed branch, so the null is not connected.
    static constexpr void (Self::*phaseSlots[4])() = {nullptr, &Self::onBorderBlinkingPhaseChanged,
                                                     &Self::onBorderHalfPhaseChanged, &Self::onBorderQuarterPhaseChanged};
    static constexpr void (Self::*centerSlots[4])() = {
        &Self::onBorderBasicCustomCenterUseChanged, &Self::onBorderBlinkingCustomCenterUseChanged,
        &Self::onBorderHalfCustomCenterUseChanged, &Self::onBorderQuarterCustomCenterUseChanged};
    static constexpr void (Self::*perspectiveSlots[4])() = {
        &Self::onBorderBasicDepthPerspectiveValueChanged, &Self::onBorderBlinkingDepthPerspectiveValueChanged,
        &Self::onBorderHalfDepthPerspectiveValueChanged, &Self::onBorderQuarterDepthPerspectiveValueChanged};
    if (timed) {
        // The switch is shared by the three timed pages, so one slot serves them and brings the
        // other pages along.
        connect(p.tempoSpeedBox, &OV_Widget_SimpleWidget_Toggle::tempoMode, this, &Self::onSpeedOrTempoModeChanged);
        OV_widget_speedtempo* multiplier = p.tempoMultiplier;
        // The multipliers are in no controls group, so this handler copies the value to the other
        // timed pages itself.
        connect(multiplier, &OV_EffectSubGroupProperties::valueChanged, this, [this, multiplier] {
            const float value = multiplier->tempoMultiplier();
            for (int m = Blinking; m <= Quarter; ++m)
                if (OV_widget_speedtempo* other = m_border[std::size_t(m)].tempoMultiplier;
                    other && other != multiplier) {
                    // With signals let through, each copied value would run this same handler
                    // again for its own page.
                    const QSignalBlocker blocker(other);
                    other->setTempoMultiplier(value);
                }
            write([value](GroupEffectsBackend& e) { e.setBorderTempoMultiplier(value); });
        });
        connect(p.phase, &OV_EffectSubGroupProperties::valueChanged, this, phaseSlots[mode]);
        connect(p.innerOffset, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onBorderInnerOffsetChanged);
    }
    connect(p.duplication, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onBorderDuplicationsChanged);
    connect(p.perspective, &OV_Widget_textToggle::valueChanged, this, perspectiveSlots[mode]);
    connect(p.center, &OV_EffectSubGroupProperties::valueChanged, this, centerSlots[mode]);

    auto guarded = [this](auto set) {
        return [this, set](auto& w, auto v) {
            RefreshingGuard guard(refreshing);
            set(w, v);
        };
    };
    // Steps for the editors that exist on timed pages only.
    if (timed) {
        // The switch's undo shows the other mode on all three pages and reads
        // the speed the group then uses.
        onEdited<OV_Widget_SimpleWidget_Toggle, bool>(
            this, p.tempoSpeedBox, flag, &OV_Widget_SimpleWidget_Toggle::tempoModeEdited,
            [](GroupEffectsBackend& e, bool tempo) { e.setBorderSpeedOrTempo(tempo ? OV2::TempoMode : OV2::SpeedMode); },
            [this](OV_Widget_SimpleWidget_Toggle&, bool tempo) {
                {
                    // The guard covers just the switch of the shown controls: without it, changing
                    // a box would run onSpeedOrTempoModeChanged as a user's choice and write to
                    // the group.
                    RefreshingGuard guard(refreshing);
                    showSpeedControls(tempo);
                }
                // Read anew because the recorded step holds only the mode and not the speed or
                // multiplier that goes with it.
                read("the border speed", [this](GroupEffectsBackend& e) {
                    for (int m = Blinking; m <= Quarter; ++m)
                        if (isBorderPageMade(m))
                            readBorderSpeedControls(m, e);
                });
            });
        // The refresh changes the one editor under the guard; its change signal still runs the
        // handler above, which copies the value to the other pages, while the write there is held
        // back.
        onEdited<OV_widget_speedtempo, float>(
            this, p.tempoMultiplier, flag, &OV_widget_speedtempo::valueEdited,
            [](GroupEffectsBackend& e, float v) { e.setBorderTempoMultiplier(v); },
            guarded([](OV_widget_speedtempo& w, float v) { w.setTempoMultiplier(v); }));
        onEdited<OV_Widget_Phase, float>(
            this, p.phase, flag, &OV_Widget_Phase::valueEdited,
            [](GroupEffectsBackend& e, float v) { e.setBorderPhaseOffset(v * 0.01f); },
            guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
        // An undone 30 writes 0.3 and puts 30 back in the editor.
        onEdited<OV_Widget_Phase, float>(
            this, p.innerOffset, flag, &OV_Widget_Phase::valueEdited,
            [](GroupEffectsBackend& e, float v) { e.setBorderInnerOffset(v * 0.01f); },
            guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
    }
    // Same offset by one as on the line pages: the editor's 2 is 3 repeats in the group.
    onEdited<OV_Widget_Number, int>(
        this, p.duplication, flag, &OV_Widget_Number::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setBorderRepeatsNumber(v + 1); },
        guarded([](OV_Widget_Number& w, int v) { w.setValue(v); }));
    onEdited<OV_Widget_textToggle, OV2::Direction>(
        this, p.perspective, flag, &OV_Widget_textToggle::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setBorderScaleMode(v == OV2::LEFT); },
        guarded([](OV_Widget_textToggle& w, int v) { w.setChecked(v == OV2::LEFT); }));
    onEdited<OV_Widget_Center, bool>(
        this, p.center, flag, &OV_Widget_Center::valueEdited,
        [](GroupEffectsBackend& e, bool v) { e.setBorderUsesCustomCenter(v); },
        guarded([](OV_Widget_Center& w, bool v) { w.setCustomCenter(v); }));
}

// Ties the same editor on the different mode pages together, one ControlsGroup per setting, so
// that a value changed on one page shows on the others.
void OV_EffectGroup_Outline::setupControlsGroups()
{
    // Each group takes the editors of the pages made so far, and those of a
    // page made later as it is made.
    auto group = [this](auto member, const auto& pages, std::initializer_list<int> modes) {
        using W = std::remove_pointer_t<std::decay_t<decltype(pages[0].*member)>>;
        auto made = std::make_unique<OV2::ControlsGroup<W>>();
        // Tells the two kinds of page apart when compiling, so that a join for border mode 1 does
        // not add the Boomerang editor of line mode 1.
        constexpr bool line = std::is_same_v<std::decay_t<decltype(pages[0])>, LinePage>;
        const std::vector<int> members(modes);
        // Kept for pages made later. It holds the group by plain pointer, which m_controlsGroups
        // owns, and pages refers to m_line or m_border, so it can be called for as long as this
        // object exists.
        m_joinGroups.push_back([group = made.get(), member, &pages, members](bool pageLine, int mode) {
            if (pageLine == line && std::find(members.begin(), members.end(), mode) != members.end())
                group->addMember(pages[std::size_t(mode)].*member);
        });
        m_controlsGroups.push_back(std::move(made));
        // An entry whose color is set has been through its setup, so its editors can join now; the
        // others join from pageMade.
        for (int mode : modes)
            if (pages[std::size_t(mode)].color)
                m_joinGroups.back()(line, mode);
    };
    group(&LinePage::color, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::thickness, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::fade, m_line, {Normal, Boomerang, Yoyo});
    // Yoyo is left out because its length editor is null.
    group(&LinePage::length, m_line, {Normal, Boomerang});
    group(&LinePage::speed, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::phase, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::duplication, m_line, {Normal, Yoyo, Boomerang});
    group(&LinePage::innerOffset, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::depth, m_line, {Normal, Yoyo, Boomerang});
    group(&LinePage::perspective, m_line, {Normal, Yoyo, Boomerang});
    group(&LinePage::center, m_line, {Normal, Yoyo, Boomerang});
    group(&BorderPage::color, m_border, {Basic, Blinking, Half, Quarter});
    group(&BorderPage::thickness, m_border, {Basic, Blinking, Half, Quarter});
    // Speed, phase and inner offset leave out Basic, whose pointers for them are null.
    group(&BorderPage::speed, m_border, {Blinking, Half, Quarter});
    group(&BorderPage::phase, m_border, {Blinking, Half, Quarter});
    group(&BorderPage::duplication, m_border, {Basic, Blinking, Half, Quarter});
    group(&BorderPage::innerOffset, m_border, {Blinking, Half, Quarter});
    group(&BorderPage::depth, m_border, {Basic, Blinking, Half, Quarter});
    group(&BorderPage::perspective, m_border, {Basic, Blinking, Half, Quarter});
    group(&BorderPage::center, m_border, {Basic, Blinking, Half, Quarter});
}

// ---- Learn names

namespace {

// Stands for an editor without needing the widget, so names can be listed for pages that are not
// made yet and matched to the real editor once it is.
enum class OutlineEditor { Color, Thickness, Fade, Dashes, Speed, Length, Duplication, InnerOffset, Phase, Depth,
                           Perspective, Direction, Center };

// Each editor's name under prefix, in naming order: the line modes' (line
// true), then the border modes'. The perspective toggle comes with its row,
// whose choices name its buttons.
template<class Visit>
void forEachEditorName(const QString& prefix, Visit&& visit)
{
    using OV2::BorderEffectParameters;
    using OV2::LineEffectParameters;
    using OV2::effectfields::learnName;
    using B = BorderEffectParameters;
    using L = LineEffectParameters;
    using E = OutlineEditor;
    using Outline = OV_EffectGroup_Outline;
    // An empty prefix gives names that begin with "Border / " or "Line / "; otherwise "X" gives "X
    // / Border / ".
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    const QString borderBase = base + QStringLiteral("Border / ");
    const QString lineBase = base + QStringLiteral("Line / ");
    const OV2::PlainSection borderPerspective = OV2::PlainSection::of<B>(&B::scaleMode);
    const OV2::PlainSection linePerspective = OV2::PlainSection::of<L>(&L::scaleMode);
    for (int mode = Outline::Normal; mode <= Outline::Yoyo; ++mode) {
        const QString m = lineBase + QString::fromLatin1(kLineModes[std::size_t(mode)].name);
        // row points to a local of this function, so a visitor may use it during the call but must
        // not keep it; it is null for all editors but the perspective toggle.
        auto line = [&](E e, const QString& n, const OV2::PlainSection* row = nullptr) {
            visit(true, mode, e, n, row);
        };
        line(E::Color, m + learnName<L>(&L::color));
        line(E::Thickness, m + kinds().lineThickness.row.learnName());
        line(E::Fade, m + kinds().lineFade.row.learnName());
        // Only the Normal page has this editor, and the switch in nameEditors uses its pointer
        // without a check, so this condition must match the one in setupLinePage.
        if (mode == Outline::Normal)
            line(E::Dashes, m + learnName<L>(&L::linesNumber));
        line(E::Speed, m + kinds().lineSpeed.row.learnName());
        // Normal names its Length after the speed, Boomerang after the phase.
        if (mode == Outline::Normal)
            line(E::Length, m + kinds().lineLength.row.learnName());
        line(E::Duplication, m + learnName<L>(&L::nbRepeats));
        line(E::InnerOffset, m + learnName<L>(&L::innerOffset));
        line(E::Phase, m + learnName<L>(&L::phaseOffset));
        // Yoyo gets no length name in either place, in step with its missing editor.
        if (mode == Outline::Boomerang)
            line(E::Length, m + kinds().lineLength.row.learnName());
        line(E::Depth, m + kinds().lineDepth.row.learnName());
        line(E::Perspective, m + linePerspective.learnName(), &linePerspective);
        // Direction and Center are given the bare mode name, with no learn word of their own added
        // here.
        line(E::Direction, m);
        line(E::Center, m);
    }
    // The duplication, inner offset and phase offset of the border modes
    // are named under "Line / ", as bindings stored in projects know them.
    for (int mode = Outline::Basic; mode <= Outline::Quarter; ++mode) {
        const QString word = QString::fromLatin1(kBorderModes[std::size_t(mode)].name);
        const QString b = borderBase + word;
        const QString l = lineBase + word;
        // The same condition as in setupBorderPage, so that no name is visited for an editor that
        // Basic lacks.
        const bool timed = mode != Outline::Basic;
        auto border = [&](E e, const QString& n, const OV2::PlainSection* row = nullptr) {
            visit(false, mode, e, n, row);
        };
        border(E::Color, b + learnName<B>(&B::color));
        border(E::Thickness, b + kinds().borderThickness.row.learnName());
        // l and not b: a duplication on the Half page is named under "Line / Half". Moving it to
        // the border base would lose the stored bindings.
        border(E::Duplication, l + learnName<B>(&B::nbRepeats));
        if (timed) {
            border(E::InnerOffset, l + learnName<B>(&B::innerOffset));
            border(E::Phase, l + learnName<B>(&B::phaseOffset));
            border(E::Speed, b + kinds().borderSpeed.row.learnName());
        }
        border(E::Depth, b + kinds().borderDepth.row.learnName());
        border(E::Perspective, b + borderPerspective.learnName(), &borderPerspective);
        border(E::Center, b);
    }
}

} // namespace

namespace {

// The names one editor registers under its name n.
QStringList editorCommandNames(OutlineEditor e, const QString& n, const OV2::PlainSection* row)
{
    using E = OutlineEditor;
    // The names come from static functions of the editor classes, so no widget is needed. A new
    // enumerator needs a case here and in nameEditors.
    switch (e) {
    case E::Color: return OV_Widget_Color::commandNames(n);
    case E::Thickness:
    case E::Fade:
    case E::Speed:
    case E::Length:
    case E::Depth: return OV_Widget_SlidersMode::commandNames(n);
    case E::Dashes:
    case E::Duplication: return OV_Widget_Number::commandNames(n);
    case E::InnerOffset:
    case E::Phase: return OV_Widget_Phase::commandNames(n);
    // row must not be null here; it carries the texts of the toggle's two buttons, and
    // forEachEditorName passes it for Perspective alone.
    case E::Perspective: return OV_Widget_textToggle::commandNames(n, row->choice(0), row->choice(1));
    case E::Direction: return OV_Widget_SensRotation::commandNames(n);
    case E::Center: return OV_Widget_Center::commandNames(n);
    }
    return {};
}

// A mode page's place among the stand-ins: the line modes, then the border
// modes.
std::size_t pageSlot(bool line, int mode)
{
    return line ? std::size_t(mode) : kLineModes.size() + std::size_t(mode);
}

} // namespace

QStringList OV_EffectGroup_Outline::commandNames(const QString& prefix)
{
    // The mode selectors keep their own learn bases whatever prefix is passed; the prefix applies
    // to the editors on the pages.
    QStringList names = OV_Widget_LineMode::commandNames(QString::fromLatin1(OV_Widget_LineMode::learnBase)) +
                        OV_Widget_BorderModes::commandNames(QString::fromLatin1(OV_Widget_BorderModes::learnBase));
    // Uses only the names, so the whole list can be had without building a page.
    forEachEditorName(prefix, [&names](bool, int, OutlineEditor e, const QString& n, const OV2::PlainSection* row) {
        names << editorCommandNames(e, n, row);
    });
    return names;
}

void OV_EffectGroup_Outline::setLearnableNames(const QString& prefix)
{
    // The size of m_standIns is no valid slot and means all pages here.
    nameEditors(prefix, m_standIns.size());
}

void OV_EffectGroup_Outline::nameEditors(const QString& prefix, std::size_t onlyPage)
{
    using E = OutlineEditor;
    // Kept because a page made later takes its names under the same prefix.
    m_learnPrefix = prefix;
    // The names of an unmade page are gathered while its editors are
    // visited and stood for before the next page's: the names keep the
    // editors' order.
    std::size_t gathering = m_standIns.size();
    QStringList unmade;
    // Closes the page whose names are being gathered, if there is one, and resets the state for
    // the next. It does nothing when called between made pages.
    auto standIn = [this, &gathering, &unmade] {
        if (gathering == m_standIns.size())
            return;
        delete std::exchange(m_standIns[gathering], nullptr);
        // Slot 5 is not below 3, so it is a border page with mode 5 - 3 = 2, the reverse of
        // pageSlot.
        const bool line = gathering < kLineModes.size();
        const int mode = int(line ? gathering : gathering - kLineModes.size());
        // Covers all the names gathered for the page; the callback makes the page when one of its
        // controls is asked for.
        OV2::standInForUnmadeControls(m_standIns[gathering], unmade, [this, line, mode] {
            if (line)
                ensureLinePage(mode);
            else
                ensureBorderPage(mode);
        });
        gathering = m_standIns.size();
        unmade.clear();
    };
    forEachEditorName(prefix, [&, this](bool line, int mode, E e, const QString& n, const OV2::PlainSection* row) {
        const std::size_t i = std::size_t(mode);
        const std::size_t slot = pageSlot(line, mode);
        if (onlyPage != m_standIns.size() && slot != onlyPage)
            return;
        if (slot != gathering)
            standIn();
        if (!(line ? isLinePageMade(mode) : isBorderPageMade(mode))) {
            gathering = slot;
            unmade << editorCommandNames(e, n, row);
            return;
        }
        if (line) {
            const LinePage& p = m_line[i];
            // The pointers are used unchecked: forEachEditorName visits Dashes for Normal alone
            // and Length for Normal and Boomerang alone, which are the pages that have them.
            switch (e) {
            case E::Color: p.color->setTempoMultiplierLearnableName(n, true); break;
            case E::Thickness: p.thickness->setLearnableNames(n, true); break;
            case E::Fade: p.fade->setLearnableNames(n, true); break;
            case E::Dashes: p.dashes->setLearnableNames(n, true); break;
            case E::Speed: p.speed->setLearnableNames(n, true); break;
            case E::Length: p.length->setLearnableNames(n, true); break;
            case E::Duplication: p.duplication->setLearnableNames(n, true); break;
            case E::InnerOffset: p.innerOffset->setLearnableNames(n, true); break;
            case E::Phase: p.phase->setLearnableNames(n, true); break;
            case E::Depth: p.depth->setLearnableNames(n, true); break;
            case E::Perspective: p.perspective->setLearnableNames(n, row->choice(0), row->choice(1), true); break;
            case E::Direction: p.direction->setLearnableNames(n, true); break;
            case E::Center: p.center->setLearnableNames(n, true); break;
            }
            return;
        }
        const BorderPage& p = m_border[i];
        switch (e) {
        case E::Color: p.color->setTempoMultiplierLearnableName(n, true); break;
        case E::Thickness: p.thickness->setLearnableNames(n, true); break;
        case E::Speed: p.speed->setLearnableNames(n, true); break;
        case E::Duplication: p.duplication->setLearnableNames(n, true); break;
        case E::InnerOffset: p.innerOffset->setLearnableNames(n, true); break;
        case E::Phase: p.phase->setLearnableNames(n, true); break;
        case E::Depth: p.depth->setLearnableNames(n, true); break;
        case E::Perspective: p.perspective->setLearnableNames(n, row->choice(0), row->choice(1), true); break;
        case E::Center: p.center->setLearnableNames(n, true); break;
        // Fade, Dashes, Length and Direction are not visited for border modes; the default only
        // covers them for the compiler.
        default: break;
        }
    });
    // The last page has no following one to close it, so its names would be lost without this
    // call.
    standIn();
}

// ---- Mode pages made late

const OV_EffectGroup_Outline::BorderPage& OV_EffectGroup_Outline::borderPage(int mode)
{
    // Makes the page if need be, so callers can use the editors at once, provided the form has
    // been built.
    ensureBorderPage(mode);
    return m_border[std::size_t(mode)];
}

// As borderPage: asking for a page is enough to have it made, even if it has not been shown.
const OV_EffectGroup_Outline::LinePage& OV_EffectGroup_Outline::linePage(int mode)
{
    ensureLinePage(mode);
    return m_line[std::size_t(mode)];
}

void OV_EffectGroup_Outline::ensureBorderPage(int mode)
{
    // Asked for before the page's form is made, it comes with the rest.
    if (stackedWidget_border && !isBorderPageMade(mode))
        makeModePage(false, mode);
}

void OV_EffectGroup_Outline::ensureLinePage(int mode)
{
    // The null test on the stack covers a call made while the construction steps are still waiting
    // in the caller's list.
    if (stackedWidget_line && !isLinePageMade(mode))
        makeModePage(true, mode);
}

void OV_EffectGroup_Outline::makeModePage(bool line, int mode)
{
    // Made hidden, the page shows its editors as it shows again; made shown,
    // they would show a turn of the event loop later.
    QWidget* page = line ? m_line[std::size_t(mode)].page : m_border[std::size_t(mode)].page;
    // A page inside a hidden parent counts as not visible; it is then neither hidden nor shown
    // here and keeps its own state.
    const bool shown = page->isVisible();
    if (shown)
        page->hide();
    // Marks where the new boxes will start in m_boxes, since setup appends them.
    const std::size_t boxes = m_boxes.size();
    if (line)
        setupLinePage(mode);
    else
        setupBorderPage(mode);
    // Only the new boxes are set to the remembered fold states, so the page looks like the ones
    // its kinds are already folded on.
    for (std::size_t i = boxes; i < m_boxes.size(); ++i)
        m_boxes[i].first->setUnfolded(m_foldFlags[std::size_t(m_boxes[i].second)]);
    if (shown)
        page->show();
    // Comes after the setup, because it names, groups and reads editors that must exist by then.
    pageMade(line, mode);
}

void OV_EffectGroup_Outline::pageMade(bool line, int mode)
{
    // Before the page's last step the groups and the names are yet to come,
    // and will take the page as made.
    if (m_joinGroups.empty())
        return;
    // Every entry is called; each checks for itself whether the page belongs to its group.
    for (const auto& join : m_joinGroups)
        join(line, mode);
    // The made editors take the names; their addresses replace the
    // stand-ins' once those go.
    QObject* standIns = std::exchange(m_standIns[pageSlot(line, mode)], nullptr);
    if (standIns)
        OV2::learnableRegistry().forgetDeferred(standIns);
    nameEditors(m_learnPrefix, pageSlot(line, mode));
    delete standIns;
    // Reading is put off while the Outline page is hidden: dirty makes showEvent read the group
    // when it shows again.
    if (!isVisible()) {
        dirty = true;
        return;
    }
    if (line)
        refreshLinePage(mode);
    else
        refreshBorderPage(mode);
}

// ---- Group access

void OV_EffectGroup_Outline::onEffects(const std::function<void(GroupEffectsBackend&)>& function) const
{
    // With no sequence manager, or a group without effects, the function is simply not called.
    // Callers get no sign of it, so they must not count on it having run.
    if (!OV2::SequenceManager::exists())
        return;
    OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&function](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = group.groupEffectsBackend())
            function(*effects);
    });
}

// The gate for live edits. Change handlers also run when a read sets an editor, and the test on
// refreshing stops those from storing the value they have just been given.
void OV_EffectGroup_Outline::write(const std::function<void(GroupEffectsBackend&)>& function) const
{
    if (!refreshing)
        onEffects(function);
}

// Runs function with refreshing raised. An exception ends this read with a warning, so editors
// after the failing one keep their earlier values; it does not reach the caller or stop a read
// that follows.
void OV_EffectGroup_Outline::read(const char* what, const std::function<void(GroupEffectsBackend&)>& function)
{
    RefreshingGuard guard(refreshing);
    try {
        onEffects(function);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Outline page: reading" << what << "failed:" << error.what();
    }
}

// ---- Tabs, modes and pages

bool OV_EffectGroup_Outline::hasCategory(EffectType type) const
{
    return type == EffectType::Border || type == EffectType::Line;
}

EffectType OV_EffectGroup_Outline::shownCategory() const
{
    // Any index but 1 counts as Border, including the -1 that Qt returns for a widget without
    // tabs.
    return tabWidget_outline->currentIndex() == 1 ? EffectType::Line : EffectType::Border;
}

Effect OV_EffectGroup_Outline::selectedEffect(EffectType type) const
{
    // Types other than Line also give Border; hasCategory is the test for whether a type belongs
    // to this page.
    return type == EffectType::Line ? Effect::Line : Effect::Border;
}

void OV_EffectGroup_Outline::showCategoryTab(int category)
{
    // The category number is used directly as the tab index, so other categories must be turned
    // away before they could select a tab by accident.
    if (category == int(EffectType::Border) || category == int(EffectType::Line))
        tabWidget_outline->setCurrentIndex(category);
}

QAbstractButton* OV_EffectGroup_Outline::borderModeButton(int mode) const
{
    return widget_borderMode->buttonOfMode(mode);
}
QAbstractButton* OV_EffectGroup_Outline::lineModeButton(int mode) const { return widget_lineMode->buttonOfMode(mode); }
int OV_EffectGroup_Outline::borderMode() const { return widget_borderMode->borderMode(); }
int OV_EffectGroup_Outline::lineMode() const { return widget_lineMode->lineMode(); }

// The stored mode shown, its page switched to and read; nothing written.
void OV_EffectGroup_Outline::showBorderMode(int mode)
{
    RefreshingGuard guard(refreshing);
    // Tested before the selector is touched, so an unknown mode in a group leaves the last valid
    // page on show and is only logged.
    if (mode < Basic || mode > Quarter) {
        qDebug().noquote() << "Border mode not handled :" << mode;
        return;
    }
    // The selector's change runs onBorderModeChanged, which switches the page; the write at its
    // end is held back by the guard.
    widget_borderMode->setBorderMode(mode);
}

void OV_EffectGroup_Outline::showLineMode(int mode)
{
    // Raised before the selector is set, so that onLineModeChanged switches the page without
    // storing the mode again.
    RefreshingGuard guard(refreshing);
    if (mode < Normal || mode > Yoyo) {
        qDebug().noquote() << "Line mode not handled :" << mode;
        return;
    }
    widget_lineMode->setLineMode(mode);
}

// Serves both a user's click and showBorderMode: in both cases the page follows the selector, and
// only the click reaches the group.
void OV_EffectGroup_Outline::onBorderModeChanged()
{
    const int mode = borderMode();
    if (mode < Basic || mode > Quarter) {
        qDebug().noquote() << "Border mode not handled :" << mode;
        return;
    }
    // A change of index runs onBorderPageChanged, which makes the page on its first showing or
    // reads it again. The same index emits nothing, so the page is then left as it is.
    stackedWidget_border->setCurrentIndex(mode);
    write([mode](GroupEffectsBackend& e) { e.setBorderMode(mode); });
}

void OV_EffectGroup_Outline::onLineModeChanged()
{
    const int mode = lineMode();
    if (mode < Normal || mode > Yoyo) {
        qDebug().noquote() << "Line mode not handled :" << mode;
        return;
    }
    // As for the border modes: the page is made or read by onLinePageChanged before the mode is
    // written.
    stackedWidget_line->setCurrentIndex(mode);
    write([mode](GroupEffectsBackend& e) { e.setLineMode(mode); });
}

void OV_EffectGroup_Outline::onTabChanged(int index)
{
    // The check hands back its condition, so a wrong index is reported and then ignored.
    if (!ov_assert(index == 0 || index == 1,
                   QStringLiteral("app/Effects/ov_effectgroup_outline onTabChanged: Invalid outline tab index")))
        return;
    // A hidden page is not read.
    if (!isVisible())
        return;
    if (index == 0)
        refreshBorderTab();
    else
        refreshLineTab();
}

void OV_EffectGroup_Outline::onBorderPageChanged(int index)
{
    if (!ov_assert(index >= Basic && index <= Quarter,
                   QStringLiteral("app/Effects/ov_effectgroup_outline onBorderPageChanged: Invalid Border FX Mode")))
        return;
    // A page made now reads the group as it is made.
    if (!isBorderPageMade(index)) {
        // Goes through makeModePage and pageMade, which reads the group at the end, so a refresh
        // here would do the same work twice.
        ensureBorderPage(index);
        return;
    }
    if (isVisible())
        refreshBorderPage(index);
}

void OV_EffectGroup_Outline::onLinePageChanged(int index)
{
    if (!ov_assert(index >= Normal && index <= Yoyo,
                   QStringLiteral("app/Effects/ov_effectgroup_outline onLinePageChanged: Invalid Line FX Mode")))
        return;
    // The first showing makes the page, and pageMade then reads it; later showings reach the
    // refresh below.
    if (!isLinePageMade(index)) {
        ensureLinePage(index);
        return;
    }
    if (isVisible())
        refreshLinePage(index);
}

void OV_EffectGroup_Outline::updateTabIcon(int tab, bool on)
{
    tabWidget_outline->setTabIcon(tab, tabIcon(tab, on));
}

// Passes a category's switch to its tab; types that this page does not have are ignored.
void OV_EffectGroup_Outline::toggleCategory(EffectType type, bool on)
{
    if (type == EffectType::Border)
        onBorderToggled(on);
    else if (type == EffectType::Line)
        onLineToggled(on);
}

namespace {

// Switches the effect when the group's state differs, so that a refresh of
// the category rows, which shows the group's own state, neither writes nor
// counts; true when it switched it on.
bool switchEffect(Effect effect, bool on)
{
    bool switchedOn = false;
    if (!OV2::SequenceManager::exists())
        return false;
    OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        // Covers both a group without effects and one already in the wanted state, which is what a
        // refresh of the rows produces.
        if (!effects || effects->hasEffect(effect) == on)
            return;
        effects->toggleEffect(effect, on, [](bool) {});
        // Stays false when the effect is switched off, so callers count only the times it is
        // switched on.
        switchedOn = on;
    });
    return switchedOn;
}

void countSwitch(EffectType type)
{
    // There may be no statistics object; then nothing is counted.
    if (OV_Stats* stats = OV2::stats())
        stats->countEffectSwitch(int(type));
}

} // namespace

void OV_EffectGroup_Outline::onBorderToggled(bool checked)
{
    // The icon and the mode buttons follow in every case, also during a read; only the switching
    // of the group and the count depend on refreshing.
    updateTabIcon(0, checked);
    widget_borderMode->setCssButtonChecked(checked);
    if (!refreshing && switchEffect(Effect::Border, checked))
        countSwitch(EffectType::Border);
}

void OV_EffectGroup_Outline::onLineToggled(bool checked)
{
    updateTabIcon(1, checked);
    widget_lineMode->setCssButtonChecked(checked);
    // switchEffect is not called while refreshing, so a read cannot toggle the group.
    if (!refreshing && switchEffect(Effect::Line, checked))
        countSwitch(EffectType::Line);
}

// ---- Reading the group

void OV_EffectGroup_Outline::updateFromSelectedGroup()
{
    // Returns without touching dirty, so a read already owed to the next showing stays owed.
    if (!isVisible())
        return;
    {
        // Raised around both tabs so that there is no gap between them in which an editor's signal
        // could write; each refresh raises the flag for itself as well.
        RefreshingGuard guard(refreshing);
        refreshLineTab();
        refreshBorderTab();
    }
    dirty = false;
}

void OV_EffectGroup_Outline::showEvent(QShowEvent* event)
{
    // Lets the base class handle the event first, then catches up on what a page made while hidden
    // left unread.
    QWidget::showEvent(event);
    if (dirty && isVisible())
        updateFromSelectedGroup();
}

void OV_EffectGroup_Outline::refreshBorderTab()
{
    read("the border tab", [this](GroupEffectsBackend& e) {
        updateTabIcon(0, e.isCategoryActive(EffectType::Border));
        widget_borderMode->setCssButtonChecked(e.isCategoryActive(EffectType::Border));
        // Comes before the loop: it may switch to a mode whose page is not made yet, and
        // onBorderPageChanged then makes it, so the loop already finds it.
        showBorderMode(e.border().mode);
        // Every border page that exists is read, shown or not.
        for (int mode = Basic; mode <= Quarter; ++mode)
            if (isBorderPageMade(mode))
                readBorderPage(mode, e);
    });
}

void OV_EffectGroup_Outline::refreshLineTab()
{
    read("the line tab", [this](GroupEffectsBackend& e) {
        updateTabIcon(1, e.isCategoryActive(EffectType::Line));
        widget_lineMode->setCssButtonChecked(e.isCategoryActive(EffectType::Line));
        showLineMode(e.line().mode);
        // Unlike the border tab, only the visible page is read. The others are read by
        // onLinePageChanged when they are switched to.
        for (int mode = Normal; mode <= Yoyo; ++mode)
            if (isLinePageMade(mode) && m_line[std::size_t(mode)].page->isVisible())
                readLinePage(mode, e);
    });
}

void OV_EffectGroup_Outline::refreshBorderPage(int mode)
{
    // For a single page whose mode was just switched to or made; the icon and the selector are
    // left alone.
    read("a border page", [this, mode](GroupEffectsBackend& e) { readBorderPage(mode, e); });
}

void OV_EffectGroup_Outline::refreshLinePage(int mode)
{
    read("a line page", [this, mode](GroupEffectsBackend& e) { readLinePage(mode, e); });
}

// factor is the reverse of the row's step, so the caller passes 1 / step: a stored 0.4 with a step
// of 0.01 shows as 40.
void OV_EffectGroup_Outline::readSliders(OV_Widget_SlidersMode* control, const AnimableEffectParameter& parameter,
                                         float factor)
{
    // Rounded because floats rarely come out whole: 0.29 x 100 may give 28.999998, which the
    // slider should show as 29.
    const auto shown = [factor](const AnyValue& v) { return float(std::lround(floatOf(v) * factor)); };
    control->setValues(shown(parameter.value()), shown(parameter.minValue()), shown(parameter.maxValue()));
    control->setParameterAnimationMode(parameter.animationMode());
    control->setTempoMultiplier(parameter.tempoMultiplier());
    control->setFrequency(parameter.frequency());
    // Any time mode other than speed is shown as tempo.
    control->setTempoMode(parameter.timeMode() != OV2::SpeedMode);
    control->setPhase(parameter.phase());
    control->setInvertAudioInterpolator(parameter.invert());
}

// Fills the page's editors from the group. It is called inside read, with refreshing raised;
// called without it, each setter's signal could write the value back.
void OV_EffectGroup_Outline::readBorderPage(int mode, GroupEffectsBackend& e)
{
    const BorderPage& p = m_border[std::size_t(mode)];
    const OV2::BorderEffectParameters& border = e.border();
    readColor(p.color, border.color);
    readSliders(p.thickness, border.thickness, 1.0f / kinds().borderThickness.row.step());
    // The editors in this branch are null on the Basic page.
    if (mode != Basic) {
        // The offset is read from the speed parameter, where it is kept as a factor; 0.25 shows as
        // 25, the reverse of the 0.01 used when writing.
        p.phase->setValue(int(std::lround(border.speed.interSetPhaseFactor() * 100.0f)));
        p.innerOffset->setValue(int(std::lround(border.innerOffset * 100.0f)));
        readBorderSpeedControls(mode, e);
    }
    readSliders(p.depth, border.depth, 1.0f / kinds().borderDepth.row.step());
    // The editor shows the copies beyond the first, so 1 repeat shows as 0.
    p.duplication->setValue(border.nbRepeats - 1);
    p.perspective->setChecked(border.scaleMode);
    p.center->setCustomCenter(border.usesCustomCenter);
}

// Split from readBorderPage because the undo of the speed or tempo switch, and a switch back to
// speed, need these controls alone. For timed modes whose page is made; on others the pointers are
// null.
void OV_EffectGroup_Outline::readBorderSpeedControls(int mode, GroupEffectsBackend& e)
{
    const BorderPage& p = m_border[std::size_t(mode)];
    const bool speed = e.border().speedOrTempo != OV2::TempoMode;
    // The box's first argument is true for speed, as opposed to the slider editors' setTempoMode,
    // which takes true for tempo.
    p.tempoSpeedBox->setTempoMode(speed, false);
    p.speed->setVisible(speed);
    p.tempoMultiplier->setVisible(!speed);
    readSliders(p.speed, e.border().speed, 1.0f / kinds().borderSpeed.row.step());
    // The multiplier's change handler copies its value to the other timed pages before write can
    // hold anything back, so its signal is blocked here as well.
    const QSignalBlocker blocker(p.tempoMultiplier);
    p.tempoMultiplier->setTempoMultiplier(e.border().tempoMultiplier);
}

void OV_EffectGroup_Outline::readLinePage(int mode, GroupEffectsBackend& e)
{
    const LinePage& p = m_line[std::size_t(mode)];
    const OV2::LineEffectParameters& line = e.line();
    readSliders(p.thickness, line.thickness, 1.0f / kinds().lineThickness.row.step());
    readSliders(p.fade, line.fade, 1.0f / kinds().lineFade.row.step());
    readSliders(p.speed, line.speed, 1.0f / kinds().lineSpeed.row.step());
    readColor(p.color, line.color);
    // Yoyo has no length editor, and only Normal has the dashes read further down.
    if (p.length)
        readSliders(p.length, line.length, 1.0f / kinds().lineLength.row.step());
    // Same scale as on the border pages: the factor times 100, rounded to a whole position.
    p.phase->setValue(int(std::lround(line.speed.interSetPhaseFactor() * 100.0f)));
    p.innerOffset->setValue(int(std::lround(line.innerOffset * 100.0f)));
    p.direction->setDirection(line.direction == OV2::RIGHT);
    readSliders(p.depth, line.depth, 1.0f / kinds().lineDepth.row.step());
    p.duplication->setValue(line.nbRepeats - 1);
    if (p.dashes)
        p.dashes->setValue(line.linesNumber);
    p.perspective->setChecked(line.scaleMode);
    p.center->setCustomCenter(line.usesCustomCenter);
}

// ---- Change handlers

void OV_EffectGroup_Outline::onPhaseChanged(const char* check, bool border)
{
    // While refreshing there is nothing to store, so the sender is not even looked at.
    if (refreshing)
        return;
    // sender() is valid while a slot is run by a signal. The named slots call this directly, so it
    // still gives the editor; called from ordinary code, the check below would fail.
    auto* phase = qobject_cast<OV_Widget_Phase*>(sender());
    if (!ov_verify(phase, QString::fromLatin1(check)))
        return;
    // The position 40 stores an offset of 0.4.
    const float offset = float(phase->sliderPositionFromSpinBox()) * 0.01f;
    write([offset, border](GroupEffectsBackend& e) {
        if (border)
            e.setBorderPhaseOffset(offset);
        else
            e.setLinePhaseOffset(offset);
    });
}

// One slot per page, each passing on its own check text and whether the border or the line is
// meant.
void OV_EffectGroup_Outline::onLineNormalPhaseChanged() { onPhaseChanged(kCheckNormal, false); }
void OV_EffectGroup_Outline::onLineBoomerangPhaseChanged() { onPhaseChanged(kCheckBoomerang, false); }
void OV_EffectGroup_Outline::onLineYoyoPhaseChanged() { onPhaseChanged(kCheckYoyo, false); }
void OV_EffectGroup_Outline::onBorderBlinkingPhaseChanged() { onPhaseChanged(kCheckBlinking, true); }
void OV_EffectGroup_Outline::onBorderHalfPhaseChanged() { onPhaseChanged(kCheckHalf, true); }
void OV_EffectGroup_Outline::onBorderQuarterPhaseChanged() { onPhaseChanged(kCheckQuarter, true); }

void OV_EffectGroup_Outline::onLineNormalDashesNumberChanged()
{
    // Read from the Normal page without a test: the slot is connected only when that page's editor
    // exists.
    const int dashes = m_line[Normal].dashes->value();
    write([dashes](GroupEffectsBackend& e) { e.setLineDashesNumber(dashes); });
}

// The value is read from this mode's own editor rather than from the sender, so the slot must be
// connected to its own page only, as directionSlots does.
void OV_EffectGroup_Outline::onLineNormalDirectionChanged()
{
    const int direction = m_line[Normal].direction->direction();
    write([direction](GroupEffectsBackend& e) { e.setLineDirection(direction); });
}
void OV_EffectGroup_Outline::onLineBoomerangDirectionChanged()
{
    const int direction = m_line[Boomerang].direction->direction();
    write([direction](GroupEffectsBackend& e) { e.setLineDirection(direction); });
}
void OV_EffectGroup_Outline::onLineYoyoDirectionChanged()
{
    const int direction = m_line[Yoyo].direction->direction();
    write([direction](GroupEffectsBackend& e) { e.setLineDirection(direction); });
}

// The flag is taken out before write, so the lambda holds a plain bool. With refreshing set, the
// read is harmless and nothing is stored.
void OV_EffectGroup_Outline::onLineNormalCustomCenterUseChanged()
{
    const bool custom = m_line[Normal].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setLineUsesCustomCenter(custom); });
}
void OV_EffectGroup_Outline::onLineBoomerangCustomCenterUseChanged()
{
    const bool custom = m_line[Boomerang].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setLineUsesCustomCenter(custom); });
}
void OV_EffectGroup_Outline::onLineYoyoCustomCenterUseChanged()
{
    const bool custom = m_line[Yoyo].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setLineUsesCustomCenter(custom); });
}
// The four border slots store the same setting; they differ only in the page whose editor they
// read.
void OV_EffectGroup_Outline::onBorderBasicCustomCenterUseChanged()
{
    const bool custom = m_border[Basic].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setBorderUsesCustomCenter(custom); });
}
void OV_EffectGroup_Outline::onBorderBlinkingCustomCenterUseChanged()
{
    const bool custom = m_border[Blinking].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setBorderUsesCustomCenter(custom); });
}
void OV_EffectGroup_Outline::onBorderHalfCustomCenterUseChanged()
{
    const bool custom = m_border[Half].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setBorderUsesCustomCenter(custom); });
}
void OV_EffectGroup_Outline::onBorderQuarterCustomCenterUseChanged()
{
    const bool custom = m_border[Quarter].center->isCustomCenter();
    write([custom](GroupEffectsBackend& e) { e.setBorderUsesCustomCenter(custom); });
}

void OV_EffectGroup_Outline::onLineDuplicationsChanged()
{
    if (refreshing)
        return;
    auto* number = qobject_cast<OV_Widget_Number*>(sender());
    if (!ov_verify(number, QString::fromLatin1(kCheckLineDuplications)))
        return;
    // The editor's 0 is a single repeat, the reverse of the subtraction in readLinePage.
    const int repeats = number->value() + 1;
    write([repeats](GroupEffectsBackend& e) { e.setLineRepeatsNumber(repeats); });
}

void OV_EffectGroup_Outline::onBorderDuplicationsChanged()
{
    if (refreshing)
        return;
    auto* number = qobject_cast<OV_Widget_Number*>(sender());
    // A sender of another type is reported under this slot's own text and nothing is written.
    if (!ov_verify(number, QString::fromLatin1(kCheckBorderDuplications)))
        return;
    const int repeats = number->value() + 1;
    write([repeats](GroupEffectsBackend& e) { e.setBorderRepeatsNumber(repeats); });
}

// The edited control is the one read, whichever page it is on.
void OV_EffectGroup_Outline::onLineInnerOffsetChanged()
{
    // Unlike the duplications slots, a sender of the wrong type is ignored here without a report.
    auto* phase = qobject_cast<OV_Widget_Phase*>(sender());
    if (refreshing || !phase)
        return;
    const float offset = float(phase->sliderPositionFromSpinBox()) * 0.01f;
    write([offset](GroupEffectsBackend& e) { e.setLineInnerOffset(offset); });
}

void OV_EffectGroup_Outline::onBorderInnerOffsetChanged()
{
    auto* phase = qobject_cast<OV_Widget_Phase*>(sender());
    if (refreshing || !phase)
        return;
    // The position 30 stores 0.3; readBorderPage multiplies by 100 to show it again.
    const float offset = float(phase->sliderPositionFromSpinBox()) * 0.01f;
    write([offset](GroupEffectsBackend& e) { e.setBorderInnerOffset(offset); });
}

void OV_EffectGroup_Outline::onLinesNormalDepthPerspectiveValueChanged()
{
    // The checked state is the scale mode itself; the undo step in setupLinePage works with
    // directions instead and treats OV2::LEFT as checked.
    const bool scale = m_line[Normal].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setLineScaleMode(scale); });
}
void OV_EffectGroup_Outline::onLinesBoormerangDepthPerspectiveValueChanged()
{
    const bool scale = m_line[Boomerang].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setLineScaleMode(scale); });
}
void OV_EffectGroup_Outline::onLinesYoyoDepthPerspectiveValueChanged()
{
    const bool scale = m_line[Yoyo].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setLineScaleMode(scale); });
}
void OV_EffectGroup_Outline::onBorderBasicDepthPerspectiveValueChanged()
{
    // The same rule as for the line pages, stored in the border's set; each slot reads its own
    // page's toggle.
    const bool scale = m_border[Basic].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setBorderScaleMode(scale); });
}
void OV_EffectGroup_Outline::onBorderBlinkingDepthPerspectiveValueChanged()
{
    const bool scale = m_border[Blinking].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setBorderScaleMode(scale); });
}
void OV_EffectGroup_Outline::onBorderHalfDepthPerspectiveValueChanged()
{
    const bool scale = m_border[Half].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setBorderScaleMode(scale); });
}
void OV_EffectGroup_Outline::onBorderQuarterDepthPerspectiveValueChanged()
{
    const bool scale = m_border[Quarter].perspective->isChecked();
    write([scale](GroupEffectsBackend& e) { e.setBorderScaleMode(scale); });
}

// Gives the timed pages the same choice on screen, without reading or writing the group.
void OV_EffectGroup_Outline::showSpeedControls(bool tempo)
{
    for (int mode = Blinking; mode <= Quarter; ++mode) {
        const BorderPage& p = m_border[std::size_t(mode)];
        // The page is not made yet; it takes the choice from the group when it is.
        if (!p.speed)
            continue;
        p.speed->setVisible(!tempo);
        p.tempoMultiplier->setVisible(tempo);
        // Equal values mean that the box shows the other mode, as usesSpeed() is the opposite of
        // tempo. A box that is already right is left alone, so the box that was clicked is not set
        // again.
        if (p.tempoSpeedBox->usesSpeed() == tempo)
            p.tempoSpeedBox->setTempoMode(!tempo, false);
    }
}

// One speed-or-tempo choice for the three timed border pages.
void OV_EffectGroup_Outline::onSpeedOrTempoModeChanged(bool tempo)
{
    // Runs before the test on refreshing, so the pages also follow a switch made by a read or an
    // undo.
    showSpeedControls(tempo);
    if (refreshing)
        return;
    write([tempo](GroupEffectsBackend& e) { e.setBorderSpeedOrTempo(tempo ? OV2::TempoMode : OV2::SpeedMode); });
    // Must follow the write: the speed sliders come back on show and take the values the group
    // holds for speed. A switch to tempo reads nothing.
    if (!tempo)
        read("the border speed", [this](GroupEffectsBackend& e) {
            for (int mode = Blinking; mode <= Quarter; ++mode)
                if (isBorderPageMade(mode))
                    readBorderSpeedControls(mode, e);
        });
}

// ---- The colour editors: every page's writes the effect's "color".

namespace {
// A reference to the group's own parameter, which the callers change in place.
AnimableEffectParameter& colorOf(GroupEffectsBackend& e, bool border)
{
    return border ? e.border().color : e.line().color;
}
// For the colour used without animation; the animated range is written on the parameter that
// colorOf returns.
void setFixedColor(GroupEffectsBackend& e, bool border, const glm::vec4& color)
{
    if (border)
        e.setBorderColor(color);
    else
        e.setLineColor(color);
}
// The colour editors' version of timing in wireSliders: only the rate that belongs to the current
// mode is copied, so the other keeps its stored value.
void colorTiming(AnimableEffectParameter& p, const OV_Widget_Color& control)
{
    p.setTimeMode(control.isTempoMode() ? OV2::TempoMode : OV2::SpeedMode);
    if (control.isTempoMode())
        p.setTempoMultiplier(control.tempoMultiplier());
    else
        p.setFrequency(control.frequency());
    p.setPhase(control.phase());
}
} // namespace

// In an animated mode the left colour is the start and the right one the end, stored as they
// stand; unlike slider values, two colours have no order to sort them by.
void OV_EffectGroup_Outline::onColorChanged(OV_Widget_Color* control, bool border)
{
    write([control, border](GroupEffectsBackend& e) {
        if (control->parameterAnimationMode() != 0) {
            AnimableEffectParameter& p = colorOf(e, border);
            p.setMinValue(AnyValue(control->leftValue()));
            p.setMaxValue(AnyValue(control->rightValue()));
        } else {
            setFixedColor(e, border, control->value());
        }
    });
}

// Stores the editor's whole state, not only the mode. The range and timing go in before
// setAnimationMode, so they are in place when the mode changes, and the fixed colour is written in
// every mode.
void OV_EffectGroup_Outline::onColorAnimationModeChanged(OV_Widget_Color* control, bool border, int mode)
{
    write([control, border, mode](GroupEffectsBackend& e) {
        AnimableEffectParameter& p = colorOf(e, border);
        p.setMinValue(AnyValue(control->leftValue()));
        p.setMaxValue(AnyValue(control->rightValue()));
        colorTiming(p, *control);
        p.setAnimationMode(mode, e.groupObjects(), 0);
        setFixedColor(e, border, control->value());
    });
}

void OV_EffectGroup_Outline::onColorTempoChanged(OV_Widget_Color* control, bool border)
{
    // Used for a change of frequency as well as of tempo; the new number is read from the editor.
    write([control, border](GroupEffectsBackend& e) { colorTiming(colorOf(e, border), *control); });
}

// Connects a colour editor to the named slots of its page and records its undo steps. border
// selects both the set of slots and the parameter that is written.
void OV_EffectGroup_Outline::wireColor(OV_Widget_Color* control, bool border)
{
    using W = OV_Widget_Color;
    using Self = OV_EffectGroup_Outline;
    // The editor's place in its array is its mode. The pointer must already be stored in the page
    // entry: for an unknown control the search gives the array's size, which lies past the end of
    // the slot tables.
    const int page = border ? int(std::find_if(m_border.begin(), m_border.end(),
                                               [control](const BorderPage& p) { return p.color == control; }) -
                                  m_border.begin())
                            : int(std::find_if(m_line.begin(), m_line.end(),
                                               [control](const LinePage& p) { return p.color == control; }) -
                                  m_line.begin());
    // These tables are indexed by that place, so they keep the order of the modes.
    static constexpr void (Self::*lineValue[3])() = {&Self::onLineNormalColorChanged, &Self::onLineBoomerangColorChanged,
                                                    &Self::onLineYoyoColorChanged};
    static constexpr void (Self::*borderValue[4])() = {
        &Self::onBorderBasicColorChanged, &Self::onBorderBlinkingColorChanged, &Self::onBorderHalfColorChanged,
        &Self::onBorderQuarterColorChanged};
    static constexpr void (Self::*lineMode[3])(int) = {&Self::onLineNormalColorAnimationModeChanged,
                                                      &Self::onLineBoomerangColorAnimationModeChanged,
                                                      &Self::onLineYoyoColorAnimationModeChanged};
    static constexpr void (Self::*borderMode[4])(int) = {
        &Self::onBorderBasicColorAnimationModeChanged, &Self::onBorderBlinkingColorAnimationModeChanged,
        &Self::onBorderHalfColorAnimationModeChanged, &Self::onBorderQuarterColorAnimationModeChanged};
    static constexpr void (Self::*lineTempo[3])(float) = {&Self::onLineNormalColorTempoChanged,
                                                         &Self::onLineBoomerangColorTempoChanged,
                                                         &Self::onLineYoyoColorTempoChanged};
    static constexpr void (Self::*borderTempo[4])(float) = {
        &Self::onBorderBasicColorTempoChanged, &Self::onBorderBlinkingColorTempoChanged,
        &Self::onBorderHalfColorTempoChanged, &Self::onBorderQuarterColorTempoChanged};
    connect(control, &OV_EffectSubGroupProperties::valueChanged, this, border ? borderValue[page] : lineValue[page]);
    connect(control, &W::parameterAnimationModeChanged, this, border ? borderMode[page] : lineMode[page]);
    connect(control, &W::tempoMultiplierChanged, this, border ? borderTempo[page] : lineTempo[page]);
    // The same slot as for the multiplier, since colorTiming works out which of the two is in use.
    connect(control, &W::frequencyChanged, this, border ? borderTempo[page] : lineTempo[page]);
    // The LFO phase alone reaches the parameter too.
    connect(control, &W::phaseChanged, this, [this, border](float phase) {
        write([border, phase](GroupEffectsBackend& e) { colorOf(e, border).setPhase(phase); });
    });

    bool* flag = &refreshing;
    // Raises refreshing around the setter, so the editor's change handlers write nothing during an
    // undo; generic because colours, numbers and flags pass through it.
    auto shown = [this](auto set) {
        return [this, set](W& w, auto v) {
            RefreshingGuard guard(refreshing);
            set(w, v);
        };
    };
    onEdited<W, glm::vec4>(
        this, control, flag, &W::colorEdited,
        [border](GroupEffectsBackend& e, glm::vec4 v) { setFixedColor(e, border, v); },
        shown([](W& w, glm::vec4 v) { w.setValue(v); }));
    // Undo writes just the end that was edited, while a live change stores both ends from the
    // editor.
    onEdited<W, glm::vec4>(
        this, control, flag, &W::leftColorEdited,
        [border](GroupEffectsBackend& e, glm::vec4 v) { colorOf(e, border).setMinValue(AnyValue(v)); },
        shown([](W& w, glm::vec4 v) { w.setLeftValue(v); }));
    onEdited<W, glm::vec4>(
        this, control, flag, &W::rightColorEdited,
        [border](GroupEffectsBackend& e, glm::vec4 v) { colorOf(e, border).setMaxValue(AnyValue(v)); },
        shown([](W& w, glm::vec4 v) { w.setRightValue(v); }));
    onEdited<W, int>(
        this, control, flag, &W::parameterAnimationModeEdited,
        [border](GroupEffectsBackend& e, int v) { colorOf(e, border).setAnimationMode(v, e.groupObjects(), 0); },
        shown([](W& w, int v) { w.setParameterAnimationMode(v); }));
    onEdited<W, float>(
        this, control, flag, &W::tempoMultiplierEdited,
        [border](GroupEffectsBackend& e, float v) { colorOf(e, border).setTempoMultiplier(v); },
        shown([](W& w, float v) { w.setTempoMultiplier(v); }));
    onEdited<W, float>(
        this, control, flag, &W::frequencyEdited,
        [border](GroupEffectsBackend& e, float v) { colorOf(e, border).setFrequency(v); },
        shown([](W& w, float v) { w.setFrequency(v); }));
    // The flag is true for speed, so it is inverted for setTempoMode as in wireSliders.
    onToggleEdited<W>(
        this, control, flag, &W::speedOrTempoModeEdited,
        [border](GroupEffectsBackend& e, bool speed) {
            colorOf(e, border).setTimeMode(speed ? OV2::SpeedMode : OV2::TempoMode);
        },
        shown([](W& w, bool speed) { w.setTempoMode(!speed); }));
    onToggleEdited<W>(
        this, control, flag, &W::invertAudioInterpolatorEdited,
        [border](GroupEffectsBackend& e, bool invert) { colorOf(e, border).setInvert(invert); },
        [](W&, bool) {});
}

// Colours are taken as stored, with no scaling. Must run with refreshing raised, as it does inside
// the page reads, because the setters can set off the slots connected in wireColor.
void OV_EffectGroup_Outline::readColor(OV_Widget_Color* control, const AnimableEffectParameter& parameter)
{
    control->setValue(OV2::anyCast<glm::vec4>(parameter.value()));
    control->setLeftValue(OV2::anyCast<glm::vec4>(parameter.minValue()));
    control->setRightValue(OV2::anyCast<glm::vec4>(parameter.maxValue()));
    control->setParameterAnimationMode(parameter.animationMode());
    control->setTempoMode(parameter.timeMode() != OV2::SpeedMode);
    control->setTempoMultiplier(parameter.tempoMultiplier());
    control->setFrequency(parameter.frequency());
    control->setPhase(parameter.phase());
}

// The slots for the pages only pick the editor and say whether it is the border's. They exist as
// separate slots so that the tables in wireColor can name one per page.
void OV_EffectGroup_Outline::onLineNormalColorChanged() { onColorChanged(m_line[Normal].color, false); }
void OV_EffectGroup_Outline::onLineBoomerangColorChanged() { onColorChanged(m_line[Boomerang].color, false); }
void OV_EffectGroup_Outline::onLineYoyoColorChanged() { onColorChanged(m_line[Yoyo].color, false); }
void OV_EffectGroup_Outline::onBorderBasicColorChanged() { onColorChanged(m_border[Basic].color, true); }
void OV_EffectGroup_Outline::onBorderBlinkingColorChanged() { onColorChanged(m_border[Blinking].color, true); }
void OV_EffectGroup_Outline::onBorderHalfColorChanged() { onColorChanged(m_border[Half].color, true); }
void OV_EffectGroup_Outline::onBorderQuarterColorChanged() { onColorChanged(m_border[Quarter].color, true); }
// mode comes from the signal; everything else is read from the page's editor.
void OV_EffectGroup_Outline::onLineNormalColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_line[Normal].color, false, mode);
}
void OV_EffectGroup_Outline::onLineBoomerangColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_line[Boomerang].color, false, mode);
}
void OV_EffectGroup_Outline::onLineYoyoColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_line[Yoyo].color, false, mode);
}
void OV_EffectGroup_Outline::onBorderBasicColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_border[Basic].color, true, mode);
}
void OV_EffectGroup_Outline::onBorderBlinkingColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_border[Blinking].color, true, mode);
}
void OV_EffectGroup_Outline::onBorderHalfColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_border[Half].color, true, mode);
}
void OV_EffectGroup_Outline::onBorderQuarterColorAnimationModeChanged(int mode)
{
    onColorAnimationModeChanged(m_border[Quarter].color, true, mode);
}
// The signal's number is ignored: it may be a frequency or a multiplier, and onColorTempoChanged
// reads the right one from the editor.
void OV_EffectGroup_Outline::onLineNormalColorTempoChanged(float) { onColorTempoChanged(m_line[Normal].color, false); }
void OV_EffectGroup_Outline::onLineBoomerangColorTempoChanged(float)
{
    onColorTempoChanged(m_line[Boomerang].color, false);
}
void OV_EffectGroup_Outline::onLineYoyoColorTempoChanged(float) { onColorTempoChanged(m_line[Yoyo].color, false); }
void OV_EffectGroup_Outline::onBorderBasicColorTempoChanged(float) { onColorTempoChanged(m_border[Basic].color, true); }
void OV_EffectGroup_Outline::onBorderBlinkingColorTempoChanged(float)
{
    onColorTempoChanged(m_border[Blinking].color, true);
}
void OV_EffectGroup_Outline::onBorderHalfColorTempoChanged(float) { onColorTempoChanged(m_border[Half].color, true); }
void OV_EffectGroup_Outline::onBorderQuarterColorTempoChanged(float)
{
    onColorTempoChanged(m_border[Quarter].color, true);
}

// ---- Folding

void OV_EffectGroup_Outline::onFolded(int kind, bool visible, bool& guard)
{
    // Setting the boxes below emits their fold signals, which come back to these slots. Each slot
    // has its own guard, so each is entered at most once in a round and the recursion ends.
    if (guard)
        return;
    guard = true;
    // Stored before the states are applied; otherwise applyFoldStates would put the box that was
    // just clicked back to its old state.
    m_foldFlags[std::size_t(kind)] = visible;
    applyFoldStates();
    guard = false;
}

void OV_EffectGroup_Outline::applyFoldStates()
{
    // Goes through all boxes of both tabs, on shown and hidden pages alike; those already in the
    // wanted state are simply set again.
    for (const auto& [box, kind] : m_boxes)
        box->setUnfolded(m_foldFlags[std::size_t(kind)]);
}

void OV_EffectGroup_Outline::onwidget_lineNormalColorCategoryValueChanged(bool visible)
{
    // Static so that it is still set when the slot is entered again from within onFolded. These
    // slots have no visible caller: registerBox builds their names from the boxes' names, so
    // renaming one breaks its connection at run time.
    static bool guard = false;
    onFolded(LineColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalFadeCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineFade, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalLineLengthCategoryValueChanged(bool visible)
{
    // Shares its kind with the Boomerang box alone, as Yoyo has no length box.
    static bool guard = false;
    onFolded(LineLineLength, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalSpeedCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineSpeed, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LinePath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangColorCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangFadeCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineFade, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangLineLengthCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineLineLength, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangSpeedCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineSpeed, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LinePath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoColorCategoryValueChanged(bool visible)
{
    // The same kind as on the Normal and Boomerang pages, so folding the colour here folds it
    // there too.
    static bool guard = false;
    onFolded(LineColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoFadeCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineFade, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoSpeedCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineSpeed, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LinePath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBasicColorCategoryValueChanged(bool visible)
{
    // The border kinds are separate from the line kinds, so folding a colour box on this tab
    // leaves the Line tab's alone.
    static bool guard = false;
    onFolded(BorderColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBasicThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBasicPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderPath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBlinkingColorCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBlinkingThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBlinkingTempoSpeedCategoryValueChanged(bool visible)
{
    // Exists for Blinking, Half and Quarter only, the pages on which setupBorderPage makes this
    // box.
    static bool guard = false;
    onFolded(BorderTempoSpeed, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBlinkingPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderPath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderHalfColorCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderHalfThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderHalfTempoSpeedCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderTempoSpeed, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderHalfPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderPath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderQuarterColorCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderColor, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderQuarterThicknessCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderThickness, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderQuarterTempoSpeedCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderTempoSpeed, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderQuarterPathCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderPath, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalDuplicationsCategoryValueChanged(bool visible)
{
    // Reached through the box's first object name; the name given to it afterwards for the
    // tutorial plays no part here.
    static bool guard = false;
    onFolded(LineDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangDuplicationsCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoDuplicationsCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBasicDuplicationsCategoryValueChanged(bool visible)
{
    // Basic has this box too, though without the inner offset that the timed pages keep in it.
    static bool guard = false;
    onFolded(BorderDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBlinkingDuplicationsCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderHalfDuplicationsCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderQuarterDuplicationsCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderDuplications, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineNormalDepthCategoryValueChanged(bool visible)
{
    // The depth box also holds the perspective toggle, so both fold together on each line page.
    static bool guard = false;
    onFolded(LineDepth, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineBoomerangDepthCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineDepth, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_lineYoyoDepthCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(LineDepth, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBasicDepthCategoryValueChanged(bool visible)
{
    // As on the line pages, the perspective toggle is in this box and folds with the depth
    // sliders.
    static bool guard = false;
    onFolded(BorderDepth, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderBlinkingDepthCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderDepth, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderHalfDepthCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderDepth, visible, guard);
}
void OV_EffectGroup_Outline::onwidget_borderQuarterDepthCategoryValueChanged(bool visible)
{
    static bool guard = false;
    onFolded(BorderDepth, visible, guard);
}
