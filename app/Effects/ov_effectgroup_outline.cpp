#include "app/Effects/ov_effectgroup_outline.h"

#include "app/Effects/animableeffectparameter.h"
#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/globalaccessors.h"
#include "app/sequences/sequencemanager.h"
#include "app/stats/ov_stats.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/ovcheck.h"

#include <QButtonGroup>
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

using OV2::AnimableEffectParameter;
using OV2::AnyValue;
using OV2::Effect;
using OV2::EffectType;
using OV2::GroupEffectsBackend;

// One animable float editor kind: its box title, the factor from the
// editor's 0..100 to the parameter, its set-up values, its parameter and
// the setter of the parameter's fixed value.
struct OV_EffectGroup_Outline::SlidersKind
{
    const char* title;
    float scale;
    float value;
    float lfoMin;
    float lfoMax;
    AnimableEffectParameter& (*parameter)(GroupEffectsBackend&);
    void (GroupEffectsBackend::*setValue)(float);
};

namespace {

const QString kPrefix = QStringLiteral("SelectedSeq / SelectedGroup / Outline");

struct ModeInfo
{
    const char* name;   // learn word and selector text
    const char* page;   // the stack page's object name
    const char* button; // the selector button's object name
};
const std::array<ModeInfo, 4> kBorderModes{{{"Basic", "basic", "pb_normal"},
                                            {"Blinking", "blinking", "pb_altern"},
                                            {"Half", "half", "pb_oneOutOfTwo"},
                                            {"Quarter", "quarter", "pb_oneOutOfFour"}}};
const std::array<ModeInfo, 3> kLineModes{
    {{"Normal", "normal", "pb_normal"}, {"Boomerang", "boomerang", "pb_boomerang"}, {"Yoyo", "yoyo", "pb_yoyo"}}};

AnimableEffectParameter& borderThickness(GroupEffectsBackend& e) { return e.border().thickness; }
AnimableEffectParameter& borderSpeed(GroupEffectsBackend& e) { return e.border().speed; }
AnimableEffectParameter& borderDepth(GroupEffectsBackend& e) { return e.border().depth; }
AnimableEffectParameter& lineThickness(GroupEffectsBackend& e) { return e.line().thickness; }
AnimableEffectParameter& lineFade(GroupEffectsBackend& e) { return e.line().fade; }
AnimableEffectParameter& lineLength(GroupEffectsBackend& e) { return e.line().length; }
AnimableEffectParameter& lineSpeed(GroupEffectsBackend& e) { return e.line().speed; }
AnimableEffectParameter& lineDepth(GroupEffectsBackend& e) { return e.line().depth; }

float floatOf(const AnyValue& value) { return OV2::anyCast<float>(value); }

const char* kCheckBlinking = "app\\Effects\\ov_effectgroup_outline 1411 Invalid signal sender";
const char* kCheckHalf = "app\\Effects\\ov_effectgroup_outline 1435 Invalid signal sender";
const char* kCheckQuarter = "app\\Effects\\ov_effectgroup_outline 1460 Invalid signal sender";
const char* kCheckNormal = "app\\Effects\\ov_effectgroup_outline 1261 Invalid signal sender";
const char* kCheckBoomerang = "app\\Effects\\ov_effectgroup_outline 1292 Invalid signal sender";
const char* kCheckYoyo = "app\\Effects\\ov_effectgroup_outline 1324 Invalid signal sender";
const char* kCheckLineDuplications = "app\\Effects\\ov_effectgroup_outline 1471 Invalid signal sender";
const char* kCheckBorderDuplications = "app\\Effects\\ov_effectgroup_outline 1489 Invalid signal sender";

QIcon tabIcon(int tab, bool on)
{
    return QIcon(QStringLiteral(":/icones/effects/%1_32x32_%2.png")
                     .arg(tab == 0 ? QStringLiteral("border") : QStringLiteral("line"),
                          on ? QStringLiteral("on") : QStringLiteral("off")));
}

} // namespace

namespace {
const OV_EffectGroup_Outline::SlidersKind kBorderThickness{"Thickness", 0.005f, 1, 5, 25, borderThickness,
                                                           &GroupEffectsBackend::setBorderThickness};
const OV_EffectGroup_Outline::SlidersKind kBorderSpeed{"Speed", 0.1f, 50, 20, 80, borderSpeed,
                                                       &GroupEffectsBackend::setBorderSpeed};
const OV_EffectGroup_Outline::SlidersKind kBorderDepth{"Depth", 0.01f, 100, 20, 80, borderDepth,
                                                       &GroupEffectsBackend::setBorderDepth};
const OV_EffectGroup_Outline::SlidersKind kLineThickness{"Thickness", 0.005f, 2, 5, 25, lineThickness,
                                                         &GroupEffectsBackend::setLineThickness};
const OV_EffectGroup_Outline::SlidersKind kLineFade{"Fade", 0.01f, 50, 20, 80, lineFade,
                                                    &GroupEffectsBackend::setLineFade};
const OV_EffectGroup_Outline::SlidersKind kLineLength{"Length", 0.01f, 50, 20, 80, lineLength,
                                                      &GroupEffectsBackend::setLineLength};
const OV_EffectGroup_Outline::SlidersKind kLineSpeed{"Speed", 0.02f, 50, 20, 80, lineSpeed,
                                                     &GroupEffectsBackend::setLineSpeed};
const OV_EffectGroup_Outline::SlidersKind kLineDepth{"Depth", 0.01f, 100, 20, 80, lineDepth,
                                                     &GroupEffectsBackend::setLineDepth};
} // namespace

OV_EffectGroup_Outline::OV_EffectGroup_Outline(QWidget* parent) : EffectGroupPage(parent)
{
    setupUi();
    effectGroupVerticalLayout->setAlignment(Qt::AlignTop);
    for (QVBoxLayout* layout : m_lineLayouts)
        layout->setAlignment(Qt::AlignTop);
    for (QVBoxLayout* layout : m_borderLayouts)
        layout->setAlignment(Qt::AlignTop);
    tabWidget_outline->setCurrentIndex(0);
    stackedWidget_line->setCurrentIndex(0);
    stackedWidget_border->setCurrentIndex(0);
    setupControls();
    setLearnableNames(kPrefix);
    connect(tabWidget_outline, &QTabWidget::currentChanged, this, &OV_EffectGroup_Outline::onTabChanged);
    connect(stackedWidget_border, &QStackedWidget::currentChanged, this, &OV_EffectGroup_Outline::onBorderPageChanged);
    connect(stackedWidget_line, &QStackedWidget::currentChanged, this, &OV_EffectGroup_Outline::onLinePageChanged);
    hide();
}

// The groups go before the editors they connect.
OV_EffectGroup_Outline::~OV_EffectGroup_Outline()
{
    while (!m_controlsGroups.empty())
        m_controlsGroups.pop_back();
}

// ---- The form

void OV_EffectGroup_Outline::setupUi()
{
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
    auto makeTab = [this](const QString& name, const QString& key, QScrollArea*& scroll, QWidget*& selector,
                          QStackedWidget*& stack, const auto& modes, auto& layouts, QButtonGroup*& buttons) {
        auto* tab = new QWidget(tabWidget_outline);
        tab->setObjectName(name);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(tab);
        scroll->setObjectName(QStringLiteral("scrollArea_") + key);
        scroll->setFixedWidth(273);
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
        std::vector<const char*> names, objects;
        for (const ModeInfo& mode : modes) {
            names.push_back(mode.name);
            objects.push_back(mode.button);
        }
        selector = addModeSelector(content, QStringLiteral("widget_") + key + QStringLiteral("Mode"), names, objects,
                                   &buttons);
        column->addWidget(selector);
        stack = new QStackedWidget(content);
        stack->setObjectName(QStringLiteral("stackedWidget_") + key);
        column->addWidget(stack);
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
        scroll->setWidget(contents);
        tabWidget_outline->addTab(tab, tabIcon(tabWidget_outline->count(), false), name);
    };
    makeTab(QStringLiteral("Border"), QStringLiteral("border"), scrollArea_border, widget_borderMode,
            stackedWidget_border, kBorderModes, m_borderLayouts, m_borderModes);
    makeTab(QStringLiteral("Line"), QStringLiteral("line"), scrollArea_line, widget_lineMode, stackedWidget_line,
            kLineModes, m_lineLayouts, m_lineModes);
    for (std::size_t i = 0; i < m_border.size(); ++i)
        m_border[i].page = stackedWidget_border->widget(int(i));
    for (std::size_t i = 0; i < m_line.size(); ++i)
        m_line[i].page = stackedWidget_line->widget(int(i));
}

QWidget* OV_EffectGroup_Outline::addModeSelector(QWidget* parent, const QString& objectName,
                                                 const std::vector<const char*>& names,
                                                 const std::vector<const char*>& buttons, QButtonGroup** group)
{
    auto* selector = new QWidget(parent);
    selector->setObjectName(objectName);
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(2);
    *group = new QButtonGroup(selector);
    (*group)->setExclusive(true);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(tr(names[i]), selector);
        button->setObjectName(QString::fromLatin1(buttons[i]));
        button->setCheckable(true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #2a2a2a; color: #c4c4c4; border: none;"
                                             " padding: 4px 2px; }"
                                             "QPushButton:checked { background: #5a5a5a; color: white; }"));
        (*group)->addButton(button, int(i));
        row->addWidget(button);
    }
    (*group)->button(0)->setChecked(true);
    return selector;
}

OV_EffectGroup_Outline::Box OV_EffectGroup_Outline::addBox(QWidget* page, const QString& objectName,
                                                           const QString& title)
{
    Box box;
    box.widget = new QWidget(page);
    box.widget->setObjectName(objectName);
    auto* column = new QVBoxLayout(box.widget);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, box.widget);
        label->setObjectName(QStringLiteral("title"));
        label->setStyleSheet(QStringLiteral("color: #e0e0e0; font-weight: bold;"));
        column->addWidget(label);
    }
    box.content = column;
    page->layout()->addWidget(box.widget);
    return box;
}

OV_Widget_SlidersMode* OV_EffectGroup_Outline::addSliders(Box& box, const SlidersKind& kind)
{
    auto* control = new OV_Widget_SlidersMode(box.widget);
    control->setRange(0, 100);
    control->setValues(kind.value, kind.lfoMin, kind.lfoMax);
    box.content->addWidget(control);
    return control;
}

OV_Widget_Phase* OV_EffectGroup_Outline::addPhase(Box& box, const QString& label)
{
    auto* control = new OV_Widget_Phase(box.widget);
    if (!label.isEmpty())
        control->setLabel(label);
    box.content->addWidget(control);
    return control;
}

OV_Widget_Number* OV_EffectGroup_Outline::addNumber(Box& box, const QString& title, int minimum, int maximum,
                                                    int value)
{
    auto* control = new OV_Widget_Number(box.widget);
    control->setLabel(title);
    control->setMultiplierEnabled(false);
    control->setMinimum(minimum);
    control->setMaximum(maximum);
    control->setMultiplierRange(1, 1);
    control->setValue(value);
    box.content->addWidget(control);
    return control;
}

// ---- Construction and wiring

void OV_EffectGroup_Outline::setupControls()
{
    for (int mode = Normal; mode <= Yoyo; ++mode)
        setupLinePage(mode);
    for (int mode = Basic; mode <= Quarter; ++mode)
        setupBorderPage(mode);

    connect(m_lineModes, &QButtonGroup::idClicked, this, [this](int mode) {
        const int before = m_lineModeShown;
        if (mode == before)
            return;
        onLineModeChanged();
        OV2::recordEffectEdit<QButtonGroup, int>(
            m_lineModes, &refreshing, [](GroupEffectsBackend& e, int v) { e.setLineMode(v); },
            [this](QButtonGroup& group, int v) { setModeButton(&group, v); }, before, mode);
    });
    connect(m_borderModes, &QButtonGroup::idClicked, this, [this](int mode) {
        const int before = m_borderModeShown;
        if (mode == before)
            return;
        onBorderModeChanged();
        OV2::recordEffectEdit<QButtonGroup, int>(
            m_borderModes, &refreshing, [](GroupEffectsBackend& e, int v) { e.setBorderMode(v); },
            [this](QButtonGroup& group, int v) { setModeButton(&group, v); }, before, mode);
    });
    setupControlsGroups();
}

namespace {

// The undo steps of an editor's Edited pairs go through these two shapes.
template<class Editor, class Value>
void onEdited(OV_EffectGroup_Outline* page, Editor* editor, bool* refreshing, void (Editor::*signal)(Value, Value),
              std::function<void(GroupEffectsBackend&, Value)> setter, std::function<void(Editor&, Value)> refresh)
{
    QObject::connect(editor, signal, page, [editor, refreshing, setter, refresh](Value before, Value after) {
        OV2::recordEffectEdit<Editor, Value>(editor, refreshing, setter, refresh, before, after);
    });
}
// A signal that carries only the new state of a two-state setting.
template<class Editor>
void onToggleEdited(OV_EffectGroup_Outline* page, Editor* editor, bool* refreshing, void (Editor::*signal)(bool),
                    std::function<void(GroupEffectsBackend&, bool)> setter, std::function<void(Editor&, bool)> refresh)
{
    QObject::connect(editor, signal, page, [editor, refreshing, setter, refresh](bool after) {
        OV2::recordEffectEdit<Editor, bool>(editor, refreshing, setter, refresh, !after, after);
    });
}

} // namespace

void OV_EffectGroup_Outline::wireSliders(OV_Widget_SlidersMode* control, const SlidersKind& kind)
{
    using W = OV_Widget_SlidersMode;
    const SlidersKind* k = &kind;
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
            if (control->parameterAnimationMode() != 0) {
                const float a = control->leftValue() * k->scale;
                const float b = control->rightValue() * k->scale;
                AnimableEffectParameter& p = k->parameter(e);
                p.setMinValue(AnyValue(std::min(a, b)));
                p.setMaxValue(AnyValue(std::max(a, b)));
            } else {
                (e.*(k->setValue))(control->value() * k->scale);
            }
        });
    });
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
    auto onTiming = [this, k, timing] { write([k, timing](GroupEffectsBackend& e) { timing(k->parameter(e)); }); };
    connect(control, &W::frequencyChanged, this, onTiming);
    connect(control, &W::tempoMultiplierChanged, this, onTiming);
    // The LFO phase alone reaches the parameter too.
    connect(control, &W::phaseChanged, this,
            [this, k](float phase) { write([k, phase](GroupEffectsBackend& e) { k->parameter(e).setPhase(phase); }); });

    // Undo steps. The refresh of an undone editor runs as a read: its change
    // handlers write nothing, the controls groups carry it to the other pages.
    bool* flag = &refreshing;
    auto shown = [this](std::function<void(W&, float)> set) {
        return [this, set](W& w, float v) {
            RefreshingGuard guard(refreshing);
            set(w, v);
        };
    };
    onEdited<W, float>(
        this, control, flag, &W::valueEdited, [k](GroupEffectsBackend& e, float v) { (e.*(k->setValue))(v * k->scale); },
        shown([](W& w, float v) { w.setValue(v); }));
    // Undo and redo keep the range ordered as the live edit does.
    onEdited<W, float>(
        this, control, flag, &W::lfoMinEdited,
        [k](GroupEffectsBackend& e, float v) {
            AnimableEffectParameter& p = k->parameter(e);
            const float other = floatOf(p.maxValue());
            p.setMinValue(AnyValue(std::min(v * k->scale, other)));
            p.setMaxValue(AnyValue(std::max(v * k->scale, other)));
        },
        shown([](W& w, float v) { w.setLeftValue(v); }));
    onEdited<W, float>(
        this, control, flag, &W::lfoMaxEdited,
        [k](GroupEffectsBackend& e, float v) {
            AnimableEffectParameter& p = k->parameter(e);
            const float other = floatOf(p.minValue());
            p.setMinValue(AnyValue(std::min(v * k->scale, other)));
            p.setMaxValue(AnyValue(std::max(v * k->scale, other)));
        },
        shown([](W& w, float v) { w.setRightValue(v); }));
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
    onEdited<W, float>(
        this, control, flag, &W::frequencyEdited, [k](GroupEffectsBackend& e, float v) { k->parameter(e).setFrequency(v); },
        shown([](W& w, float v) { w.setFrequency(v); }));
    onEdited<W, float>(
        this, control, flag, &W::phaseEdited, [k](GroupEffectsBackend& e, float v) { k->parameter(e).setPhase(v); },
        shown([](W& w, float v) { w.setPhase(v); }));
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

void OV_EffectGroup_Outline::setupLinePage(int mode)
{
    LinePage& p = m_line[std::size_t(mode)];
    const QString name = QString::fromLatin1(kLineModes[std::size_t(mode)].name);
    const QString stem = QStringLiteral("widget_line") + name;
    bool* flag = &refreshing;

    p.colorBox = addBox(p.page, stem + QStringLiteral("ColorCategory"), tr("Color"));
    p.thicknessBox = addBox(p.page, stem + QStringLiteral("ThicknessCategory"), tr("Thickness"));
    p.fadeBox = addBox(p.page, stem + QStringLiteral("FadeCategory"), tr("Fade"));
    if (mode != Yoyo)
        p.lineLengthBox = addBox(p.page, stem + QStringLiteral("LineLengthCategory"), tr("Length"));
    p.speedBox = addBox(p.page, stem + QStringLiteral("SpeedCategory"), tr("Speed"));
    p.duplicationsBox = addBox(p.page, stem + QStringLiteral("DuplicationsCategory"), tr("Duplications"));
    p.depthBox = addBox(p.page, stem + QStringLiteral("DepthCategory"), tr("Depth"));
    p.pathBox = addBox(p.page, stem + QStringLiteral("PathCategory"), tr("Path"));
    // The tutorial finds the visible one by these names.
    p.duplicationsBox.widget->setObjectName(QStringLiteral("Line") + name + QStringLiteral("Duplications"));
    p.colorBox.widget->hide();

    p.thickness = addSliders(p.thicknessBox, kLineThickness);
    p.fade = addSliders(p.fadeBox, kLineFade);
    if (mode != Yoyo)
        p.length = addSliders(p.lineLengthBox, kLineLength);
    if (mode == Normal)
        p.dashes = addNumber(p.lineLengthBox, tr("Dashes"), 1, 10, 1);
    p.speed = addSliders(p.speedBox, kLineSpeed);
    p.phase = addPhase(p.speedBox, QString());
    p.duplication = addNumber(p.duplicationsBox, tr("Number"), 0, 30, 0);
    p.innerOffset = addPhase(p.duplicationsBox, tr("Inner Offset"));
    p.depth = addSliders(p.depthBox, kLineDepth);
    p.perspective = new OV_Widget_textToggle(p.depthBox.widget);
    p.perspective->setLabel(tr("Perspective"));
    p.perspective->setTexts(QStringLiteral("Scale stroke"), QStringLiteral("None"));
    p.depthBox.content->addWidget(p.perspective);
    p.direction = new OV_Widget_SensRotation(p.pathBox.widget);
    p.pathBox.content->addWidget(p.direction);
    p.center = new OV_Widget_Center(p.pathBox.widget);
    p.pathBox.content->addWidget(p.center);

    wireSliders(p.thickness, kLineThickness);
    wireSliders(p.fade, kLineFade);
    if (p.length)
        wireSliders(p.length, kLineLength);
    wireSliders(p.speed, kLineSpeed);
    wireSliders(p.depth, kLineDepth);

    using Self = OV_EffectGroup_Outline;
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
    connect(p.duplication, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onLineDuplicationsChanged);
    connect(p.innerOffset, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onLineInnerOffsetChanged);
    connect(p.perspective, &OV_Widget_textToggle::valueChanged, this, perspectiveSlots[mode]);
    connect(p.direction, &OV_EffectSubGroupProperties::valueChanged, this, directionSlots[mode]);
    connect(p.center, &OV_EffectSubGroupProperties::valueChanged, this, centerSlots[mode]);
    if (p.dashes)
        connect(p.dashes, &OV_EffectSubGroupProperties::valueChanged, this, &Self::onLineNormalDashesNumberChanged);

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
    onEdited<OV_Widget_Phase, float>(
        this, p.phase, flag, &OV_Widget_Phase::valueEdited,
        [](GroupEffectsBackend& e, float v) { e.setLinePhaseOffset(v * 0.01f); },
        guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
    onEdited<OV_Widget_Number, int>(
        this, p.duplication, flag, &OV_Widget_Number::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setLineRepeatsNumber(v + 1); },
        guarded([](OV_Widget_Number& w, int v) { w.setValue(v); }));
    onEdited<OV_Widget_Phase, float>(
        this, p.innerOffset, flag, &OV_Widget_Phase::valueEdited,
        [](GroupEffectsBackend& e, float v) { e.setLineInnerOffset(v * 0.01f); },
        guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
    onEdited<OV_Widget_textToggle, int>(
        this, p.perspective, flag, &OV_Widget_textToggle::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setLineScaleMode(v == OV2::LEFT); },
        guarded([](OV_Widget_textToggle& w, int v) { w.setChecked(v == OV2::LEFT); }));
    onEdited<OV_Widget_SensRotation, int>(
        this, p.direction, flag, &OV_Widget_SensRotation::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setLineDirection(v); },
        guarded([](OV_Widget_SensRotation& w, int v) { w.setDirection(v == OV2::RIGHT); }));
    onEdited<OV_Widget_Center, bool>(
        this, p.center, flag, &OV_Widget_Center::valueEdited,
        [](GroupEffectsBackend& e, bool v) { e.setLineUsesCustomCenter(v); },
        guarded([](OV_Widget_Center& w, bool v) { w.setCustomCenter(v); }));
}

void OV_EffectGroup_Outline::setupBorderPage(int mode)
{
    BorderPage& p = m_border[std::size_t(mode)];
    const QString name = QString::fromLatin1(kBorderModes[std::size_t(mode)].name);
    const QString stem = QStringLiteral("widget_border") + name;
    const bool timed = mode != Basic;
    bool* flag = &refreshing;

    p.colorBox = addBox(p.page, stem + QStringLiteral("ColorCategory"), tr("Color"));
    p.thicknessBox = addBox(p.page, stem + QStringLiteral("ThicknessCategory"), tr("Thickness"));
    if (timed) {
        p.tempoSpeedBox = addBox(p.page, stem + QStringLiteral("TempoSpeedCategory"), QString());
        p.speedSwitch = new OV_Widget_SpeedMode(p.tempoSpeedBox.widget);
        p.tempoSpeedBox.content->addWidget(p.speedSwitch);
    }
    p.duplicationsBox = addBox(p.page, stem + QStringLiteral("DuplicationsCategory"), tr("Duplications"));
    p.depthBox = addBox(p.page, stem + QStringLiteral("DepthCategory"), tr("Depth"));
    p.pathBox = addBox(p.page, stem + QStringLiteral("PathCategory"), tr("Path"));
    p.colorBox.widget->hide();

    p.thickness = addSliders(p.thicknessBox, kBorderThickness);
    if (timed) {
        p.speed = addSliders(p.tempoSpeedBox, kBorderSpeed);
        p.speed->hide();
        p.phase = addPhase(p.tempoSpeedBox, QString());
    }
    p.duplication = addNumber(p.duplicationsBox, tr("Number"), 0, 30, 0);
    if (timed)
        p.innerOffset = addPhase(p.duplicationsBox, tr("Inner Offset"));
    p.depth = addSliders(p.depthBox, kBorderDepth);
    p.perspective = new OV_Widget_textToggle(p.depthBox.widget);
    p.perspective->setLabel(tr("Perspective"));
    p.perspective->setTexts(QStringLiteral("Scale stroke"), QStringLiteral("None"));
    p.depthBox.content->addWidget(p.perspective);
    p.center = new OV_Widget_Center(p.pathBox.widget);
    p.pathBox.content->addWidget(p.center);

    wireSliders(p.thickness, kBorderThickness);
    if (p.speed)
        wireSliders(p.speed, kBorderSpeed);
    wireSliders(p.depth, kBorderDepth);

    using Self = OV_EffectGroup_Outline;
    static constexpr void (Self::*phaseSlots[4])() = {nullptr, &Self::onBorderBlinkingPhaseChanged,
                                                     &Self::onBorderHalfPhaseChanged, &Self::onBorderQuarterPhaseChanged};
    static constexpr void (Self::*centerSlots[4])() = {
        &Self::onBorderBasicCustomCenterUseChanged, &Self::onBorderBlinkingCustomCenterUseChanged,
        &Self::onBorderHalfCustomCenterUseChanged, &Self::onBorderQuarterCustomCenterUseChanged};
    static constexpr void (Self::*perspectiveSlots[4])() = {
        &Self::onBorderBasicDepthPerspectiveValueChanged, &Self::onBorderBlinkingDepthPerspectiveValueChanged,
        &Self::onBorderHalfDepthPerspectiveValueChanged, &Self::onBorderQuarterDepthPerspectiveValueChanged};
    if (timed) {
        connect(p.speedSwitch, &OV_Widget_SpeedMode::tempoMode, this, &Self::onSpeedOrTempoModeChanged);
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
    if (timed) {
        // The switch's undo shows the other mode on all three pages and reads
        // the speed the group then uses.
        onEdited<OV_Widget_SpeedMode, bool>(
            this, p.speedSwitch, flag, &OV_Widget_SpeedMode::valueEdited,
            [](GroupEffectsBackend& e, bool tempo) { e.setBorderSpeedOrTempo(tempo ? OV2::TempoMode : OV2::SpeedMode); },
            [this](OV_Widget_SpeedMode& w, bool tempo) {
                {
                    RefreshingGuard guard(refreshing);
                    w.setSpeedMode(!tempo);
                }
                read("the border speed", [this](GroupEffectsBackend& e) {
                    for (int m = Blinking; m <= Quarter; ++m)
                        readBorderSpeedControls(m, e);
                });
            });
        onEdited<OV_Widget_Phase, float>(
            this, p.phase, flag, &OV_Widget_Phase::valueEdited,
            [](GroupEffectsBackend& e, float v) { e.setBorderPhaseOffset(v * 0.01f); },
            guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
        onEdited<OV_Widget_Phase, float>(
            this, p.innerOffset, flag, &OV_Widget_Phase::valueEdited,
            [](GroupEffectsBackend& e, float v) { e.setBorderInnerOffset(v * 0.01f); },
            guarded([](OV_Widget_Phase& w, float v) { w.setValue(int(std::lround(v))); }));
    }
    onEdited<OV_Widget_Number, int>(
        this, p.duplication, flag, &OV_Widget_Number::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setBorderRepeatsNumber(v + 1); },
        guarded([](OV_Widget_Number& w, int v) { w.setValue(v); }));
    onEdited<OV_Widget_textToggle, int>(
        this, p.perspective, flag, &OV_Widget_textToggle::valueEdited,
        [](GroupEffectsBackend& e, int v) { e.setBorderScaleMode(v == OV2::LEFT); },
        guarded([](OV_Widget_textToggle& w, int v) { w.setChecked(v == OV2::LEFT); }));
    onEdited<OV_Widget_Center, bool>(
        this, p.center, flag, &OV_Widget_Center::valueEdited,
        [](GroupEffectsBackend& e, bool v) { e.setBorderUsesCustomCenter(v); },
        guarded([](OV_Widget_Center& w, bool v) { w.setCustomCenter(v); }));
}

void OV_EffectGroup_Outline::setupControlsGroups()
{
    auto group = [this](auto member, const auto& pages, std::initializer_list<int> modes) {
        using W = std::remove_pointer_t<std::decay_t<decltype(pages[0].*member)>>;
        auto made = std::make_unique<OV2::ControlsGroup<W>>();
        for (int mode : modes)
            made->addMember(pages[std::size_t(mode)].*member);
        m_controlsGroups.push_back(std::move(made));
    };
    group(&LinePage::thickness, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::fade, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::length, m_line, {Normal, Boomerang});
    group(&LinePage::speed, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::phase, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::duplication, m_line, {Normal, Yoyo, Boomerang});
    group(&LinePage::innerOffset, m_line, {Normal, Boomerang, Yoyo});
    group(&LinePage::depth, m_line, {Normal, Yoyo, Boomerang});
    group(&BorderPage::thickness, m_border, {Basic, Blinking, Half, Quarter});
    group(&BorderPage::speed, m_border, {Blinking, Half, Quarter});
    group(&BorderPage::phase, m_border, {Blinking, Half, Quarter});
    group(&BorderPage::duplication, m_border, {Basic, Blinking, Half, Quarter});
    group(&BorderPage::innerOffset, m_border, {Blinking, Half, Quarter});
    group(&BorderPage::depth, m_border, {Basic, Blinking, Half, Quarter});
}

// ---- Learn names

void OV_EffectGroup_Outline::setLearnableNames(const QString& prefix)
{
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    const QString borderBase = base + QStringLiteral("Border / ");
    const QString lineBase = base + QStringLiteral("Line / ");
    const QString scale = QStringLiteral("Scale stroke");
    const QString none = QStringLiteral("None");
    for (int mode = Normal; mode <= Yoyo; ++mode) {
        const LinePage& p = m_line[std::size_t(mode)];
        const QString m = lineBase + QString::fromLatin1(kLineModes[std::size_t(mode)].name);
        p.thickness->setLearnableNames(m + QStringLiteral(" / Thickness"), true);
        p.fade->setLearnableNames(m + QStringLiteral(" / Fade"), true);
        if (p.dashes)
            p.dashes->setLearnableNames(m + QStringLiteral(" / Dash"), true);
        p.speed->setLearnableNames(m + QStringLiteral(" / Speed"), true);
        // Normal names its Length after the speed, Boomerang after the phase.
        if (mode == Normal)
            p.length->setLearnableNames(m + QStringLiteral(" / Length"), true);
        p.duplication->setLearnableNames(m + QStringLiteral(" / Duplication"), true);
        p.innerOffset->setLearnableNames(m + QStringLiteral(" / Duplication / InnerOffset"), true);
        p.phase->setLearnableNames(m + QStringLiteral(" / Speed / PhaseOffset"), true);
        if (mode == Boomerang)
            p.length->setLearnableNames(m + QStringLiteral(" / Length"), true);
        p.depth->setLearnableNames(m + QStringLiteral(" / Depth"), true);
        p.perspective->setLearnableNames(m + QStringLiteral(" / Perspective"), scale, none, true);
        p.direction->setLearnableNames(m, true);
        p.center->setLearnableNames(m, true);
    }
    // The duplication, inner offset and phase offset of the border modes
    // are named under "Line / ", as bindings stored in projects know them.
    for (int mode = Basic; mode <= Quarter; ++mode) {
        const BorderPage& p = m_border[std::size_t(mode)];
        const QString word = QString::fromLatin1(kBorderModes[std::size_t(mode)].name);
        const QString b = borderBase + word;
        const QString l = lineBase + word;
        p.thickness->setLearnableNames(b + QStringLiteral(" / Thickness"), true);
        p.duplication->setLearnableNames(l + QStringLiteral(" / Duplication"), true);
        if (p.innerOffset)
            p.innerOffset->setLearnableNames(l + QStringLiteral(" / Duplication / InnerOffset"), true);
        if (p.phase)
            p.phase->setLearnableNames(l + QStringLiteral(" / Speed / PhaseOffset"), true);
        if (p.speed)
            p.speed->setLearnableNames(b + QStringLiteral(" / Speed"), true);
        p.depth->setLearnableNames(b + QStringLiteral(" / Depth"), true);
        p.perspective->setLearnableNames(b + QStringLiteral(" / Perspective"), scale, none, true);
        p.center->setLearnableNames(b, true);
    }
}

// ---- Group access

void OV_EffectGroup_Outline::onEffects(const std::function<void(GroupEffectsBackend&)>& function) const
{
    if (!OV2::SequenceManager::exists())
        return;
    OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&function](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = group.groupEffectsBackend())
            function(*effects);
    });
}

void OV_EffectGroup_Outline::write(const std::function<void(GroupEffectsBackend&)>& function) const
{
    if (!refreshing)
        onEffects(function);
}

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
    return tabWidget_outline->currentIndex() == 1 ? EffectType::Line : EffectType::Border;
}

Effect OV_EffectGroup_Outline::selectedEffect(EffectType type) const
{
    return type == EffectType::Line ? Effect::Line : Effect::Border;
}

void OV_EffectGroup_Outline::showCategoryTab(int category)
{
    if (category == int(EffectType::Border) || category == int(EffectType::Line))
        tabWidget_outline->setCurrentIndex(category);
}

QAbstractButton* OV_EffectGroup_Outline::borderModeButton(int mode) const { return m_borderModes->button(mode); }
QAbstractButton* OV_EffectGroup_Outline::lineModeButton(int mode) const { return m_lineModes->button(mode); }
int OV_EffectGroup_Outline::borderMode() const { return m_borderModes->checkedId(); }
int OV_EffectGroup_Outline::lineMode() const { return m_lineModes->checkedId(); }

void OV_EffectGroup_Outline::setModeButton(QButtonGroup* group, int mode)
{
    RefreshingGuard guard(refreshing);
    if (QAbstractButton* button = group->button(mode)) {
        const QSignalBlocker blocker(group);
        button->setChecked(true);
    }
    if (group == m_borderModes) {
        if (mode < Basic || mode > Quarter)
            qDebug().noquote() << "Border mode not handled :" << mode;
        else
            onBorderModeChanged();
    } else {
        if (mode < Normal || mode > Yoyo)
            qDebug().noquote() << "Line mode not handled :" << mode;
        else
            onLineModeChanged();
    }
}

void OV_EffectGroup_Outline::onBorderModeChanged()
{
    const int mode = borderMode();
    if (mode < Basic || mode > Quarter) {
        qDebug().noquote() << "Border mode not handled :" << mode;
        return;
    }
    m_borderModeShown = mode;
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
    m_lineModeShown = mode;
    stackedWidget_line->setCurrentIndex(mode);
    write([mode](GroupEffectsBackend& e) { e.setLineMode(mode); });
}

void OV_EffectGroup_Outline::onTabChanged(int index)
{
    if (!ov_assert(index == 0 || index == 1,
                   QStringLiteral("app\\Effects\\ov_effectgroup_outline 83 Invalid outline tab index")))
        return;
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
                   QStringLiteral("app\\Effects\\ov_effectgroup_outline 93 Invalid Border FX Mode")))
        return;
    if (isVisible())
        refreshBorderPage(index);
}

void OV_EffectGroup_Outline::onLinePageChanged(int index)
{
    if (!ov_assert(index >= Normal && index <= Yoyo,
                   QStringLiteral("app\\Effects\\ov_effectgroup_outline 102 Invalid Line FX Mode")))
        return;
    if (isVisible())
        refreshLinePage(index);
}

void OV_EffectGroup_Outline::updateTabIcon(int tab, bool on)
{
    tabWidget_outline->setTabIcon(tab, tabIcon(tab, on));
}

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
        if (!effects || effects->hasEffect(effect) == on)
            return;
        effects->toggleEffect(effect, on, [](bool) {});
        switchedOn = on;
    });
    return switchedOn;
}

void countSwitch(EffectType type)
{
    if (OV_Stats* stats = OV2::stats())
        stats->countEffectSwitch(int(type));
}

} // namespace

void OV_EffectGroup_Outline::onBorderToggled(bool checked)
{
    updateTabIcon(0, checked);
    if (!refreshing && switchEffect(Effect::Border, checked))
        countSwitch(EffectType::Border);
}

void OV_EffectGroup_Outline::onLineToggled(bool checked)
{
    updateTabIcon(1, checked);
    if (!refreshing && switchEffect(Effect::Line, checked))
        countSwitch(EffectType::Line);
}

// ---- Reading the group

void OV_EffectGroup_Outline::updateFromSelectedGroup()
{
    if (!isVisible())
        return;
    {
        RefreshingGuard guard(refreshing);
        refreshLineTab();
        refreshBorderTab();
    }
    dirty = false;
}

void OV_EffectGroup_Outline::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (dirty && isVisible())
        updateFromSelectedGroup();
}

void OV_EffectGroup_Outline::refreshBorderTab()
{
    read("the border tab", [this](GroupEffectsBackend& e) {
        updateTabIcon(0, e.isCategoryActive(EffectType::Border));
        setModeButton(m_borderModes, e.border().mode);
        for (int mode = Basic; mode <= Quarter; ++mode)
            readBorderPage(mode, e);
    });
}

void OV_EffectGroup_Outline::refreshLineTab()
{
    read("the line tab", [this](GroupEffectsBackend& e) {
        updateTabIcon(1, e.isCategoryActive(EffectType::Line));
        setModeButton(m_lineModes, e.line().mode);
        for (int mode = Normal; mode <= Yoyo; ++mode)
            if (m_line[std::size_t(mode)].page->isVisible())
                readLinePage(mode, e);
    });
}

void OV_EffectGroup_Outline::refreshBorderPage(int mode)
{
    read("a border page", [this, mode](GroupEffectsBackend& e) { readBorderPage(mode, e); });
}

void OV_EffectGroup_Outline::refreshLinePage(int mode)
{
    read("a line page", [this, mode](GroupEffectsBackend& e) { readLinePage(mode, e); });
}

void OV_EffectGroup_Outline::readSliders(OV_Widget_SlidersMode* control, const AnimableEffectParameter& parameter,
                                         float factor)
{
    const auto shown = [factor](const AnyValue& v) { return float(std::lround(floatOf(v) * factor)); };
    control->setValues(shown(parameter.value()), shown(parameter.minValue()), shown(parameter.maxValue()));
    control->setParameterAnimationMode(parameter.animationMode());
    control->setTempoMultiplier(parameter.tempoMultiplier());
    control->setFrequency(parameter.frequency());
    control->setTempoMode(parameter.timeMode() != OV2::SpeedMode);
    control->setPhase(parameter.phase());
    control->setInvertAudioInterpolator(parameter.invert());
}

void OV_EffectGroup_Outline::readBorderPage(int mode, GroupEffectsBackend& e)
{
    const BorderPage& p = m_border[std::size_t(mode)];
    const OV2::BorderEffectParameters& border = e.border();
    readSliders(p.thickness, border.thickness, 1.0f / kBorderThickness.scale);
    if (mode != Basic) {
        p.phase->setValue(int(std::lround(border.speed.interSetPhaseFactor() * 100.0f)));
        p.innerOffset->setValue(int(std::lround(border.innerOffset * 100.0f)));
        readBorderSpeedControls(mode, e);
    }
    readSliders(p.depth, border.depth, 1.0f / kBorderDepth.scale);
    p.duplication->setValue(border.nbRepeats - 1);
    p.perspective->setChecked(border.scaleMode);
    p.center->setCustomCenter(border.usesCustomCenter);
}

void OV_EffectGroup_Outline::readBorderSpeedControls(int mode, GroupEffectsBackend& e)
{
    const BorderPage& p = m_border[std::size_t(mode)];
    const bool speed = e.border().speedOrTempo != OV2::TempoMode;
    {
        const QSignalBlocker blocker(p.speedSwitch);
        p.speedSwitch->setSpeedMode(speed);
    }
    p.speed->setVisible(speed);
    readSliders(p.speed, e.border().speed, 1.0f / kBorderSpeed.scale);
}

void OV_EffectGroup_Outline::readLinePage(int mode, GroupEffectsBackend& e)
{
    const LinePage& p = m_line[std::size_t(mode)];
    const OV2::LineEffectParameters& line = e.line();
    readSliders(p.thickness, line.thickness, 1.0f / kLineThickness.scale);
    readSliders(p.fade, line.fade, 1.0f / kLineFade.scale);
    readSliders(p.speed, line.speed, 1.0f / kLineSpeed.scale);
    if (p.length)
        readSliders(p.length, line.length, 1.0f / kLineLength.scale);
    p.phase->setValue(int(std::lround(line.speed.interSetPhaseFactor() * 100.0f)));
    p.innerOffset->setValue(int(std::lround(line.innerOffset * 100.0f)));
    p.direction->setDirection(line.direction == OV2::RIGHT);
    readSliders(p.depth, line.depth, 1.0f / kLineDepth.scale);
    p.duplication->setValue(line.nbRepeats - 1);
    if (p.dashes)
        p.dashes->setValue(line.linesNumber);
    p.perspective->setChecked(line.scaleMode);
    p.center->setCustomCenter(line.usesCustomCenter);
}

// ---- Change handlers

void OV_EffectGroup_Outline::onPhaseChanged(const char* check, bool border)
{
    if (refreshing)
        return;
    auto* phase = qobject_cast<OV_Widget_Phase*>(sender());
    if (!ov_verify(phase, QString::fromLatin1(check)))
        return;
    const float offset = float(phase->sliderPositionFromSpinBox()) * 0.01f;
    write([offset, border](GroupEffectsBackend& e) {
        if (border)
            e.setBorderPhaseOffset(offset);
        else
            e.setLinePhaseOffset(offset);
    });
}

void OV_EffectGroup_Outline::onLineNormalPhaseChanged() { onPhaseChanged(kCheckNormal, false); }
void OV_EffectGroup_Outline::onLineBoomerangPhaseChanged() { onPhaseChanged(kCheckBoomerang, false); }
void OV_EffectGroup_Outline::onLineYoyoPhaseChanged() { onPhaseChanged(kCheckYoyo, false); }
void OV_EffectGroup_Outline::onBorderBlinkingPhaseChanged() { onPhaseChanged(kCheckBlinking, true); }
void OV_EffectGroup_Outline::onBorderHalfPhaseChanged() { onPhaseChanged(kCheckHalf, true); }
void OV_EffectGroup_Outline::onBorderQuarterPhaseChanged() { onPhaseChanged(kCheckQuarter, true); }

void OV_EffectGroup_Outline::onLineNormalDashesNumberChanged()
{
    const int dashes = m_line[Normal].dashes->value();
    write([dashes](GroupEffectsBackend& e) { e.setLineDashesNumber(dashes); });
}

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
    const int repeats = number->value() + 1;
    write([repeats](GroupEffectsBackend& e) { e.setLineRepeatsNumber(repeats); });
}

void OV_EffectGroup_Outline::onBorderDuplicationsChanged()
{
    if (refreshing)
        return;
    auto* number = qobject_cast<OV_Widget_Number*>(sender());
    if (!ov_verify(number, QString::fromLatin1(kCheckBorderDuplications)))
        return;
    const int repeats = number->value() + 1;
    write([repeats](GroupEffectsBackend& e) { e.setBorderRepeatsNumber(repeats); });
}

// The edited control is the one read, whichever page it is on.
void OV_EffectGroup_Outline::onLineInnerOffsetChanged()
{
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
    const float offset = float(phase->sliderPositionFromSpinBox()) * 0.01f;
    write([offset](GroupEffectsBackend& e) { e.setBorderInnerOffset(offset); });
}

void OV_EffectGroup_Outline::onLinesNormalDepthPerspectiveValueChanged()
{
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

void OV_EffectGroup_Outline::showSpeedControls(bool tempo)
{
    for (int mode = Blinking; mode <= Quarter; ++mode) {
        const BorderPage& p = m_border[std::size_t(mode)];
        p.speed->setVisible(!tempo);
        if (p.speedSwitch->isTempoMode() != tempo) {
            const QSignalBlocker blocker(p.speedSwitch);
            p.speedSwitch->setSpeedMode(!tempo);
        }
    }
}

// One speed-or-tempo choice for the three timed border pages.
void OV_EffectGroup_Outline::onSpeedOrTempoModeChanged(bool tempo)
{
    showSpeedControls(tempo);
    if (refreshing)
        return;
    write([tempo](GroupEffectsBackend& e) { e.setBorderSpeedOrTempo(tempo ? OV2::TempoMode : OV2::SpeedMode); });
    if (!tempo)
        read("the border speed", [this](GroupEffectsBackend& e) {
            for (int mode = Blinking; mode <= Quarter; ++mode)
                readBorderSpeedControls(mode, e);
        });
}
