#include "app/Effects/ov_effectgroup_filling.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/snakepath.h"
#include "app/Effects/animableeffectparameter.h"
#include "app/Effects/effecteditconnector.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/mainwindow.h"
#include "app/sequences/sequencemanager.h"
#include "app/stats/ov_stats.h"
#include "src/core/base/ovcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

using OV2::AnimableEffectParameter;
using OV2::AnyValue;
using OV2::Effect;
using OV2::EffectType;
using OV2::GroupEffectsBackend;

const char* const OV_EffectGroup_Filling::learnBase = "SelectedSeq / SelectedGroup / Filling";

namespace {

constexpr float kDegreesToRadians = 0.017453294f;
constexpr const char* kUnit = "app\\Effects\\ov_effectgroup_filling";

// The order in which a special-mode undo or redo switches the fills off.
constexpr int kSpecialSwitchOrder[10] = {6, 7, 8, 12, 13, 14, 15, 11, 10, 9};

struct SpecialPageInfo
{
    const char* page;
    const char* title;
};
const SpecialPageInfo kSpecialPages[10] = {
    {"inside", "Inside"},       {"outside", "Outside"},     {"corner", "Corner"},
    {"swipeSolo", "Swipe (solo)"}, {"swipeGlobal", "Swipe (global)"}, {"stairs", "Stairs"},
    {"hypnotic", "Hypnotic"},   {"stripes", "Stripes"},     {"doubleStripes", "Double Stripes"},
    {"mosaic", "Mosaic"},
};

struct ColorPageInfo
{
    Effect effect;
    const char* page;
    const char* title;
};
const ColorPageInfo kColorPages[3] = {
    {Effect::PlainColorNormal, "plain", "Plain"},
    {Effect::PlainColorGradient, "gradient", "Gradient"},
    {Effect::PlainColorRandom, "random", "Random"},
};

// Restores the flag however the read ends.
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

bool onSelectedGroup(const std::function<void(OV_GroupContent&)>& function)
{
    if (!OV2::SequenceManager::exists())
        return false;
    return OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(function);
}

float floatOf(const AnyValue& value)
{
    return OV2::anyCast<float>(value);
}

QIcon tabIcon(int tab, bool on)
{
    static const char* const names[3] = {"color", "special", "snake"};
    return QIcon(QStringLiteral(":/icones/effects/%1_32x32_%2.png")
                     .arg(QLatin1String(names[tab]), on ? QStringLiteral("on") : QStringLiteral("off")));
}

int roundToInt(float v)
{
    return int(std::lround(v));
}

} // namespace

namespace OV2 {

void switchSpecialFillTo(const SpecialFillSwitcher& switcher, int target, const std::function<void()>& done)
{
    if (!switcher.categoryActive()) {
        done();
        return;
    }
    auto toggle = switcher.toggle;
    std::function<void()> all = metaCallback(10, [toggle, target, done] { toggle(target, true, done); });
    for (int effect : kSpecialSwitchOrder) {
        if (effect == target)
            all();
        else
            toggle(effect, false, all);
    }
}

} // namespace OV2

// ---- bindings: one editor, one parameter -----------------------------------

struct OV_EffectGroup_Filling::SliderBinding
{
    OV_Widget_SlidersMode* editor;
    int effect;
    std::function<AnimableEffectParameter&(GroupEffectsBackend&)> parameter;
    void (GroupEffectsBackend::*setValue)(float);
    // Parameter units per editor unit.
    float scale;
};

struct OV_EffectGroup_Filling::PhaseBinding
{
    OV_Widget_Phase* editor;
    int effect;
    void (GroupEffectsBackend::*set)(float);
    std::function<float(GroupEffectsBackend&)> read;
};

struct OV_EffectGroup_Filling::CenterBinding
{
    OV_Widget_Center* editor;
    int effect;
    void (GroupEffectsBackend::*set)(bool);
    std::function<bool(GroupEffectsBackend&)> read;
};

// ---- construction ------------------------------------------------------------

OV_EffectGroup_Filling::OV_EffectGroup_Filling(QWidget* parent) : QWidget(parent)
{
    setupUi();
    setupControls();
    setLearnableNames(QString::fromLatin1(learnBase));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { onTabChanged(index); });
    connect(m_colorStack, &QStackedWidget::currentChanged, this, [this](int index) { onColorPageChanged(index); });
    connect(m_specialStack, &QStackedWidget::currentChanged, this,
            [this](int index) { onSpecialPageChanged(index); });
    hide();
}

OV_EffectGroup_Filling::~OV_EffectGroup_Filling()
{
    // The groups hold plain pointers to the editors: they go first.
    specialSpeeds.reset();
    specialSpacings.reset();
    specialWidths.reset();
    specialCenters.reset();
    specialFades.reset();
    specialFills.reset();
    specialPhases.reset();
}

namespace {

QScrollArea* makeScrollArea(QWidget* tab, const char* area, const char* contents, const char* content,
                            QVBoxLayout*& contentLayout)
{
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QLatin1String(area));
    scroll->setFixedWidth(273);
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QFrame, QWidget { border: none; background: #343434; }"));
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QLatin1String(contents));
    inner->setFixedWidth(264);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto* widget = new QWidget(inner);
    widget->setObjectName(QLatin1String(content));
    widget->setFixedWidth(264);
    contentLayout = new QVBoxLayout(widget);
    contentLayout->setContentsMargins(0, 0, 0, 9);
    contentLayout->setSpacing(5);
    contentLayout->setAlignment(Qt::AlignTop);
    innerLayout->addWidget(widget);
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    tabLayout->addWidget(scroll);
    return scroll;
}

QVBoxLayout* addPage(QStackedWidget* stack, const char* name, const QString& layoutName)
{
    auto* page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(layoutName);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setAlignment(Qt::AlignTop);
    stack->addWidget(page);
    return layout;
}

QString capitalised(const char* name)
{
    QString s = QString::fromLatin1(name);
    s[0] = s[0].toUpper();
    return s;
}

} // namespace

void OV_EffectGroup_Filling::setupUi()
{
    setObjectName(QStringLiteral("OV_EffectGroup_Filling"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedWidth(278);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QWidget { background: #343434; color: #c4c4c4; }"
                                 "QScrollBar { border: none; width: 6px; background: transparent; }"
                                 "QScrollBar::handle { background: #444444; border-radius: 3px; margin: 0; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedWidth(278);
    frame->setStyleSheet(QStringLiteral("QFrame#frame { border: 2px solid #232323; }"));
    verticalLayout->addWidget(frame, 0, Qt::AlignHCenter);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QFrame(frame);
    content->setObjectName(QStringLiteral("frame_content"));
    content->setStyleSheet(QStringLiteral("background: #2d2d2d; border: none; margin: 0; padding: 0;"));
    frameLayout->addWidget(content, 0, Qt::AlignHCenter);
    frameLayout->setAlignment(Qt::AlignTop);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("tabWidget_filling"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->setIconSize(QSize(20, 16));
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; padding: 0; }"
                                         "QTabWidget::tab-bar { alignment: center; }"
                                         "QTabBar::tab { background: #282828; color: #a2a2a2; border: none; "
                                         "padding: 4px 8px; }"
                                         "QTabBar::tab:selected { color: white; font-weight: bold; "
                                         "background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #343434, "
                                         "stop:1 #3d3d3d); border-bottom: 1px solid #343434; }"));
    contentLayout->addWidget(m_tabs);

    const char* const tabNames[3] = {"Color", "Special", "Snake"};
    QVBoxLayout* columns[3] = {};
    const char* const areas[3][3] = {
        {"scrollArea_color", "scrollAreaWidgetContents_color", "widget_colorContent"},
        {"scrollArea_line", "scrollAreaWidgetContents_special", "widget_specialContent"},
        {"scrollArea_snake", "scrollAreaWidgetContents_snake", "widget_snakeContent"},
    };
    for (int t = 0; t < 3; ++t) {
        auto* tab = new QWidget(m_tabs);
        tab->setObjectName(QLatin1String(tabNames[t]));
        makeScrollArea(tab, areas[t][0], areas[t][1], areas[t][2], columns[t]);
        m_tabs->addTab(tab, tabIcon(t, false), tr(tabNames[t]));
    }
    columns[2]->setObjectName(QStringLiteral("layout_snake"));
    columns[2]->setContentsMargins(0, 11, 0, 9);

    // Color tab: the mode selector above its three pages.
    m_colorSelector = new QComboBox(columns[0]->parentWidget());
    m_colorSelector->setObjectName(QStringLiteral("widget_colorMode"));
    for (const ColorPageInfo& info : kColorPages)
        m_colorSelector->addItem(tr(info.title), toInt(info.effect));
    columns[0]->addWidget(m_colorSelector);
    m_colorStack = new QStackedWidget(columns[0]->parentWidget());
    m_colorStack->setObjectName(QStringLiteral("stackedWidget_color"));
    for (const ColorPageInfo& info : kColorPages)
        m_colorPages.push_back(
            addPage(m_colorStack, info.page, QStringLiteral("layout_color") + capitalised(info.page)));
    columns[0]->addWidget(m_colorStack);

    // Special tab.
    m_specialSelector = new QComboBox(columns[1]->parentWidget());
    m_specialSelector->setObjectName(QStringLiteral("widget_specialMode"));
    for (int i = 0; i < 10; ++i)
        m_specialSelector->addItem(tr(kSpecialPages[i].title), 6 + i);
    columns[1]->addWidget(m_specialSelector);
    m_specialStack = new QStackedWidget(columns[1]->parentWidget());
    m_specialStack->setObjectName(QStringLiteral("stackedWidget_special"));
    for (const SpecialPageInfo& info : kSpecialPages)
        m_specialPages.push_back(
            addPage(m_specialStack, info.page, QStringLiteral("layout_special") + capitalised(info.page)));
    columns[1]->addWidget(m_specialStack);

    // Snake tab: what the snake drives, then its three boxes.
    auto* apply = new QWidget(columns[2]->parentWidget());
    apply->setObjectName(QStringLiteral("widget_snakeApplyWidget"));
    auto* applyRow = new QHBoxLayout(apply);
    applyRow->setContentsMargins(8, 0, 8, 0);
    applyRow->addWidget(new QLabel(tr("Apply on"), apply));
    m_snakeApplyColor = new QCheckBox(tr("Color "), apply);
    m_snakeApplySpecial = new QCheckBox(tr("Special"), apply);
    m_snakeApplyColor->setChecked(true);
    m_snakeApplySpecial->setChecked(true);
    applyRow->addWidget(m_snakeApplyColor);
    applyRow->addWidget(m_snakeApplySpecial);
    columns[2]->addWidget(apply);

    m_tabs->setCurrentIndex(0);
    m_colorStack->setCurrentIndex(0);
    m_specialStack->setCurrentIndex(0);
}

QWidget* OV_EffectGroup_Filling::addBox(QVBoxLayout* page, const char* objectName, const char* title)
{
    auto* box = new QWidget(page->parentWidget());
    box->setObjectName(QLatin1String(objectName));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto* label = new QLabel(tr(title), box);
    label->setObjectName(QStringLiteral("title"));
    label->setStyleSheet(QStringLiteral("color: #ffffff; font-weight: bold; padding-left: 8px;"));
    layout->addWidget(label);
    page->addWidget(box);
    return box;
}

namespace {

template<class W>
W* addEditor(QWidget* box)
{
    auto* editor = new W(box);
    box->layout()->addWidget(editor);
    return editor;
}

OV_Widget_SlidersMode* addSliders(QWidget* box, float value, float lfoMin, float lfoMax)
{
    auto* editor = addEditor<OV_Widget_SlidersMode>(box);
    editor->setRange(0.f, 100.f);
    editor->setValues(value, lfoMin, lfoMax);
    return editor;
}

OV_Widget_Phase* addPhase(QWidget* box, const QString& label = QString())
{
    auto* editor = addEditor<OV_Widget_Phase>(box);
    if (!label.isEmpty())
        editor->setLabel(label);
    return editor;
}

} // namespace

void OV_EffectGroup_Filling::setupControls()
{
    using B = GroupEffectsBackend;
    auto page = [this](int effect) { return m_specialPages[std::size_t(effect - 6)]; };

    // Inside.
    addBox(page(6), "widget_specialInsideColorCategory", "Color");
    QWidget* box = addBox(page(6), "widget_specialInsideFillCategory", "Fill Percentage");
    insideFill = addSliders(box, 50, 20, 80);
    insidePhase = addPhase(box);
    insideFade = addSliders(addBox(page(6), "widget_specialInsideFadeCategory", "Fade"), 50, 20, 80);
    insideCenter = addEditor<OV_Widget_Center>(addBox(page(6), "widget_specialInsidePathCategory", "Path"));
    // Outside.
    addBox(page(7), "widget_specialOutsideColorCategory", "Color");
    box = addBox(page(7), "widget_specialOutsideFillCategory", "Fill Percentage");
    outsideFill = addSliders(box, 50, 20, 80);
    outsidePhase = addPhase(box);
    outsideFade = addSliders(addBox(page(7), "widget_specialOutsideFadeCategory", "Fade"), 0, 20, 80);
    outsideCenter = addEditor<OV_Widget_Center>(addBox(page(7), "widget_specialOutsidePathCategory", "Path"));
    // Corner.
    addBox(page(8), "widget_specialCornerColorCategory", "Color");
    box = addBox(page(8), "widget_specialCornerFillCategory", "Fill Percentage");
    cornerFill = addSliders(box, 50, 20, 80);
    cornerPhase = addPhase(box);
    // Swipe Solo.
    addBox(page(9), "widget_specialSwipeSoloColorCategory", "Color");
    box = addBox(page(9), "widget_specialSwipeSoloFillCategory", "Fill Percentage");
    swipeSoloFill = addSliders(box, 50, 20, 80);
    swipeSoloPhase = addPhase(box);
    swipeSoloFade = addSliders(addBox(page(9), "widget_specialSwipeSoloFadeCategory", "Fade"), 0, 20, 80);
    addBox(page(9), "widget_specialSwipeSoloPathCategory", "Path");
    // Swipe Global.
    addBox(page(10), "widget_specialSwipeGlobalColorCategory", "Color");
    swipeGlobalFill = addSliders(addBox(page(10), "widget_specialSwipeGlobalFillCategory", "Fill Percentage"), 50,
                                 20, 80);
    swipeGlobalFade = addSliders(addBox(page(10), "widget_specialSwipeGlobalFadeCategory", "Fade"), 0, 20, 80);
    addBox(page(10), "widget_specialSwipeGlobalPathCategory", "Path");
    // Stairs.
    addBox(page(11), "widget_specialStairsColorCategory", "Color");
    box = addBox(page(11), "widget_specialStairsFillCategory", "Fill Percentage");
    stairsFill = addSliders(box, 50, 20, 80);
    stairsPhase = addPhase(box);
    stairsFade = addSliders(addBox(page(11), "widget_specialStairsFadeCategory", "Fade"), 0, 20, 80);
    addBox(page(11), "widget_specialStairsPathCategory", "Path");
    // Hypnotic.
    addBox(page(12), "widget_specialHypnoticColorCategory", "Color");
    box = addBox(page(12), "widget_specialHypnoticSpeedCategory", "Speed");
    hypnoticSpeed = addSliders(box, 50, 20, 80);
    hypnoticPhase = addPhase(box);
    hypnoticCenter = addEditor<OV_Widget_Center>(addBox(page(12), "widget_specialHypnoticPathCategory", "Path"));
    // Stripes.
    addBox(page(13), "widget_specialStripesColorCategory", "Color");
    box = addBox(page(13), "widget_specialStripesSpeedCategory", "Speed");
    stripesSpeed = addSliders(box, 50, 20, 80);
    stripesPhase = addPhase(box);
    stripesWidth = addSliders(addBox(page(13), "widget_specialStripesWidthCategory", "Width"), 10, 5, 25);
    stripesSpacing = addSliders(addBox(page(13), "widget_specialStripesSpacingCategory", "Spacing"), 10, 5, 25);
    addBox(page(13), "widget_specialStripesPathCategory", "Path");
    // Double Stripes.
    addBox(page(14), "widget_specialDoubleStripesColorCategory", "Color");
    box = addBox(page(14), "widget_specialDoubleStripesSpeedCategory", "Speed");
    doubleStripesSpeed1 = addSliders(box, 50, 20, 80);
    doubleStripesSpeed2 = addSliders(box, 50, 20, 80);
    doubleStripesPhase = addPhase(box);
    box = addBox(page(14), "widget_specialDoubleStripesWidthCategory", "Width");
    doubleStripesWidth1 = addSliders(box, 10, 5, 25);
    doubleStripesWidth2 = addSliders(box, 20, 10, 30);
    box = addBox(page(14), "widget_specialDoubleStripesSpacingCategory", "Spacing");
    doubleStripesSpacing1 = addSliders(box, 10, 5, 25);
    doubleStripesSpacing2 = addSliders(box, 20, 10, 30);
    addBox(page(14), "widget_specialDoubleStripesPathCategory", "Path");
    // Mosaic.
    addBox(page(15), "widget_specialMosaicColorCategory", "Color");
    box = addBox(page(15), "widget_specialMosaicSpeedCategory", "Speed");
    mosaicSpeed = addSliders(box, 50, 20, 80);
    mosaicPhase = addPhase(box);
    mosaicCenter = addEditor<OV_Widget_Center>(addBox(page(15), "widget_specialMosaicPathCategory", "Path"));

    // Snake.
    QVBoxLayout* snake = qobject_cast<QVBoxLayout*>(m_snakeApplyColor->parentWidget()->parentWidget()->layout());
    box = addBox(snake, "widget_snakePathCategory", "Path");
    snakeDrawPath = addEditor<QPushButton>(box);
    snakeDrawPath->setObjectName(QStringLiteral("drawSnakeButton"));
    snakeDrawPath->setCheckable(true);
    snakeDrawPath->setText(tr("Start drawing"));
    snakeDirection = addEditor<OV_Widget_SensRotation>(box);
    box = addBox(snake, "widget_snakeSizeCategory", "Step");
    snakeSustain = addPhase(box, tr("Sustain (s)"));
    snakeSustain->setSecondsRange();
    snakeSustain->setValue(25);
    snakeRelease = addPhase(box, tr("Release (s)"));
    snakeRelease->setSecondsRange();
    snakeRelease->setValue(25);
    box = addBox(snake, "widget_snakeTempoSpeedCategory", "Speed");
    snakeSpeed = addPhase(box, tr("Speed"));
    snakeSpeed->setPercentRange();
    snakeSpeed->setValue(50);

    // The sliders, their parameters and scales.
    auto fill = [](auto member) {
        return std::function<AnimableEffectParameter&(B&)>([member](B& b) -> AnimableEffectParameter& {
            return member(b);
        });
    };
    m_sliders = {
        {insideFill, 6, fill([](B& b) -> auto& { return b.fillInside().fillPercentage; }), &B::setFillInsidePercentage, 0.01f},
        {insideFade, 6, fill([](B& b) -> auto& { return b.fillInside().fade; }), &B::setFillInsideFade, 0.01f},
        {outsideFill, 7, fill([](B& b) -> auto& { return b.fillOutside().fillPercentage; }), &B::setFillOutsidePercentage, 0.01f},
        {outsideFade, 7, fill([](B& b) -> auto& { return b.fillOutside().fade; }), &B::setFillOutsideFade, 0.01f},
        {cornerFill, 8, fill([](B& b) -> auto& { return b.fillCorner().fillPercentage; }), &B::setFillCornerPercentage, 0.01f},
        {swipeSoloFill, 9, fill([](B& b) -> auto& { return b.fillSwipeSolo().fillPercentage; }), &B::setFillSwipeSoloPercentage, 0.01f},
        {swipeSoloFade, 9, fill([](B& b) -> auto& { return b.fillSwipeSolo().fade; }), &B::setFillSwipeSoloFade, 0.01f},
        {swipeGlobalFill, 10, fill([](B& b) -> auto& { return b.fillSwipeGlobal().fillPercentage; }), &B::setFillSwipeGlobalPercentage, 0.01f},
        {swipeGlobalFade, 10, fill([](B& b) -> auto& { return b.fillSwipeGlobal().fade; }), &B::setFillSwipeGlobalFade, 0.01f},
        {stairsFill, 11, fill([](B& b) -> auto& { return b.fillStairs().fillPercentage; }), &B::setFillStairsPercentage, 0.01f},
        {stairsFade, 11, fill([](B& b) -> auto& { return b.fillStairs().fade; }), &B::setFillStairsFade, 0.01f},
        {hypnoticSpeed, 12, fill([](B& b) -> auto& { return b.fillHypno().frequency; }), &B::setFillHypnoFrequency, 0.02f},
        {stripesSpeed, 13, fill([](B& b) -> auto& { return b.fillStripes().speed; }), &B::setFillStripesSpeed, 0.02f},
        {stripesWidth, 13, fill([](B& b) -> auto& { return b.fillStripes().width; }), &B::setFillStripesWidth, 0.01f},
        {stripesSpacing, 13, fill([](B& b) -> auto& { return b.fillStripes().spacing; }), &B::setFillStripesSpacing, 0.01f},
        {doubleStripesSpeed1, 14, fill([](B& b) -> auto& { return b.fillDoubleStripes().speed1; }), &B::setFillDoubleStripesSpeed1, 0.02f},
        {doubleStripesSpeed2, 14, fill([](B& b) -> auto& { return b.fillDoubleStripes().speed2; }), &B::setFillDoubleStripesSpeed2, 0.02f},
        {doubleStripesWidth1, 14, fill([](B& b) -> auto& { return b.fillDoubleStripes().width1; }), &B::setFillDoubleStripesWidth1, 0.01f},
        {doubleStripesWidth2, 14, fill([](B& b) -> auto& { return b.fillDoubleStripes().width2; }), &B::setFillDoubleStripesWidth2, 0.01f},
        {doubleStripesSpacing1, 14, fill([](B& b) -> auto& { return b.fillDoubleStripes().spacing1; }), &B::setFillDoubleStripesSpacing1, 0.01f},
        {doubleStripesSpacing2, 14, fill([](B& b) -> auto& { return b.fillDoubleStripes().spacing2; }), &B::setFillDoubleStripesSpacing2, 0.01f},
        {mosaicSpeed, 15, fill([](B& b) -> auto& { return b.fillMosaic().frequency; }), &B::setFillMosaicFrequency, 0.02f},
    };
    m_phases = {
        {insidePhase, 6, &B::setFillInsidePhaseFactor, [](B& b) { return b.fillInside().fillPercentage.interSetPhaseFactor(); }},
        {outsidePhase, 7, &B::setFillOutsidePhaseFactor, [](B& b) { return b.fillOutside().fillPercentage.interSetPhaseFactor(); }},
        {cornerPhase, 8, &B::setFillCornerPhaseFactor, [](B& b) { return b.fillCorner().fillPercentage.interSetPhaseFactor(); }},
        {swipeSoloPhase, 9, &B::setFillSwipeSoloPhaseFactor, [](B& b) { return b.fillSwipeSolo().fillPercentage.interSetPhaseFactor(); }},
        {stairsPhase, 11, &B::setFillStairsPhaseFactor, [](B& b) { return b.fillStairs().fillPercentage.interSetPhaseFactor(); }},
        {hypnoticPhase, 12, &B::setFillHypnoPhaseOffset, [](B& b) { return b.fillHypno().frequency.interSetPhaseFactor(); }},
        {stripesPhase, 13, &B::setFillStripesPhaseOffset, [](B& b) { return b.fillStripes().speed.interSetPhaseFactor(); }},
        {doubleStripesPhase, 14, &B::setFillDoubleStripesPhaseOffset, [](B& b) { return b.fillDoubleStripes().speed1.interSetPhaseFactor(); }},
        {mosaicPhase, 15, &B::setFillMosaicPhaseOffset, [](B& b) { return b.fillMosaic().phaseOffset; }},
    };
    m_centers = {
        {insideCenter, 6, &B::setFillInsideUsesCustomCenter, [](B& b) { return b.fillInside().usesCustomCenter; }},
        {outsideCenter, 7, &B::setFillOutsideUsesCustomCenter, [](B& b) { return b.fillOutside().usesCustomCenter; }},
        {hypnoticCenter, 12, &B::setFillHypnoUsesCustomCenter, [](B& b) { return b.fillHypno().usesCustomCenter; }},
        {mosaicCenter, 15, &B::setFillMosaicUsesCustomCenter, [](B& b) { return b.fillMosaic().usesCustomCenter; }},
    };
    for (const SliderBinding& binding : m_sliders)
        wireSlider(binding);
    for (const PhaseBinding& binding : m_phases)
        wirePhase(binding);
    for (const CenterBinding& binding : m_centers)
        wireCenter(binding);
    wireSnake();

    connect(m_specialSelector, QOverload<int>::of(&QComboBox::activated), this,
            &OV_EffectGroup_Filling::onSpecialModeChosen);
    connect(m_colorSelector, QOverload<int>::of(&QComboBox::activated), this,
            &OV_EffectGroup_Filling::onColorModeChosen);

    // Like editors of the special pages, in the order their pages come.
    specialFills = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    for (auto* e : {insideFill, outsideFill, cornerFill, swipeSoloFill, swipeGlobalFill, stairsFill})
        specialFills->addMember(e);
    specialPhases = std::make_unique<OV2::ControlsGroup<OV_Widget_Phase>>();
    for (auto* e : {insidePhase, outsidePhase, cornerPhase, swipeSoloPhase, stairsPhase, hypnoticPhase, stripesPhase,
                    doubleStripesPhase, mosaicPhase})
        specialPhases->addMember(e);
    specialFades = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    for (auto* e : {insideFade, outsideFade, swipeSoloFade, swipeGlobalFade, stairsFade})
        specialFades->addMember(e);
    specialWidths = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    for (auto* e : {stripesWidth, doubleStripesWidth1})
        specialWidths->addMember(e);
    specialSpacings = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    for (auto* e : {stripesSpacing, doubleStripesSpacing1})
        specialSpacings->addMember(e);
    specialSpeeds = std::make_unique<OV2::ControlsGroup<OV_Widget_SlidersMode>>();
    for (auto* e : {hypnoticSpeed, stripesSpeed, doubleStripesSpeed1, mosaicSpeed})
        specialSpeeds->addMember(e);
    specialCenters = std::make_unique<OV2::ControlsGroup<OV_Widget_Center>>();
    for (auto* e : {insideCenter, outsideCenter, mosaicCenter, hypnoticCenter})
        specialCenters->addMember(e);
}

void OV_EffectGroup_Filling::setLearnableNames(const QString& base)
{
    const QString b = base.isEmpty() ? QString() : base + QStringLiteral(" / ");
    const QString s = b + QStringLiteral("Special / ");
    const QString n = b + QStringLiteral("Snake / ");
    m_learnableNames.clear();
    auto name = [this](const QString& full) {
        m_learnableNames << full;
        return full;
    };
    auto sliders = [&](OV_Widget_SlidersMode* e, const QString& full) { e->setLearnableNames(name(full), true); };
    auto phase = [&](OV_Widget_Phase* e, const QString& full) { e->setLearnableNames(name(full), true); };
    auto center = [&](OV_Widget_Center* e, const QString& full) { e->setLearnableNames(name(full), true); };
    // Stored bindings refer to these names, those off the pattern included.
    sliders(insideFill, s + QStringLiteral("Inside / Fill"));
    phase(insidePhase, s + QStringLiteral("Inside / Fill / PhaseOffset"));
    sliders(insideFade, s + QStringLiteral("Inside / Fade"));
    center(insideCenter, s + QStringLiteral("Inside"));
    sliders(outsideFill, b + QStringLiteral("Outside / Fill"));
    phase(outsidePhase, b + QStringLiteral("Outside / Fill / PhaseOffset"));
    sliders(outsideFade, b + QStringLiteral("Outside / Fade"));
    center(outsideCenter, s + QStringLiteral("Outside"));
    sliders(cornerFill, s + QStringLiteral("Corner / Fill"));
    phase(cornerPhase, s + QStringLiteral("Corner / Fill / PhaseOffset"));
    sliders(swipeSoloFill, s + QStringLiteral("Swipe Solo / Fill"));
    phase(swipeSoloPhase, s + QStringLiteral("Swipe Solo / Fill / PhaseOffset"));
    sliders(swipeSoloFade, s + QStringLiteral("Swipe Solo / Fade"));
    sliders(swipeGlobalFill, s + QStringLiteral("Swipe Global / Fill"));
    sliders(swipeGlobalFade, s + QStringLiteral("Swipe Global / Fade"));
    sliders(stairsFill, s + QStringLiteral("Stairs / Fill"));
    phase(stairsPhase, s + QStringLiteral("Stairs / Fill / PhaseOffset"));
    sliders(stairsFade, s + QStringLiteral("Stairs / Fade"));
    sliders(hypnoticSpeed, b + QStringLiteral("Hypnotic / Speed"));
    phase(hypnoticPhase, s + QStringLiteral("Hypnotic / Speed / PhaseOffset"));
    center(hypnoticCenter, s + QStringLiteral("Hypnotic"));
    sliders(stripesSpeed, b + QStringLiteral("Stripes / Speed"));
    phase(stripesPhase, s + QStringLiteral("Stripes / Speed / PhaseOffset"));
    sliders(stripesWidth, b + QStringLiteral("Stripes / Width"));
    sliders(stripesSpacing, b + QStringLiteral("Stripes / Spacing"));
    sliders(doubleStripesSpeed1, s + QStringLiteral("Double Stripes / Speed 1"));
    sliders(doubleStripesSpeed2, s + QStringLiteral("Double Stripes / Speed 2"));
    phase(doubleStripesPhase, s + QStringLiteral("Double Stripes / Speed / PhaseOffset"));
    sliders(doubleStripesWidth1, s + QStringLiteral("Double Stripes / Width 1"));
    sliders(doubleStripesWidth2, s + QStringLiteral("Double Stripes / Width 2"));
    sliders(doubleStripesSpacing1, s + QStringLiteral("Double Stripes / Spacing 1"));
    sliders(doubleStripesSpacing2, s + QStringLiteral("Double Stripes / Spacing 2"));
    sliders(mosaicSpeed, s + QStringLiteral("Mosaic / Speed"));
    phase(mosaicPhase, s + QStringLiteral("Mosaic / Speed / PhaseOffset"));
    center(mosaicCenter, s + QStringLiteral("Mosaic"));
    phase(snakeSustain, n + QStringLiteral("Step / Sustain"));
    phase(snakeRelease, n + QStringLiteral("Step / Release"));
    phase(snakeSpeed, n + QStringLiteral("Speed"));
    snakeDirection->setLearnableNames(name(b + QStringLiteral("Snake")), true);
}

QWidget* OV_EffectGroup_Filling::box(const QString& objectName) const
{
    return findChild<QWidget*>(objectName);
}

// ---- writes ------------------------------------------------------------------

void OV_EffectGroup_Filling::onSelected(const std::function<void(GroupEffectsBackend&)>& write) const
{
    onSelectedGroup([&](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = group.groupEffectsBackend())
            write(*effects);
    });
}

void OV_EffectGroup_Filling::write(const std::function<void(GroupEffectsBackend&)>& writeFn) const
{
    if (!refreshing)
        onSelected(writeFn);
}

void OV_EffectGroup_Filling::recordEdit(std::function<void(GroupEffectsBackend&)> redo,
                                        std::function<void(GroupEffectsBackend&)> undo,
                                        std::function<void()> showRedo, std::function<void()> showUndo)
{
    QPointer<OV_EffectGroup_Filling> self(this);
    auto step = [self](std::function<void(GroupEffectsBackend&)> apply, std::function<void()> show) {
        return [self, apply, show](OV_GroupContent& group, std::function<void()> done) {
            if (GroupEffectsBackend* effects = group.groupEffectsBackend())
                apply(*effects);
            OV2::runEffectEditOnGroup(group, nullptr, [self, show] {
                if (self)
                    show();
            }, done);
        };
    };
    onSelectedGroup([&](OV_GroupContent& group) {
        group.pushEffectsUndoAction(step(redo, showRedo), step(undo, showUndo), true);
    });
}

void OV_EffectGroup_Filling::wireSlider(const SliderBinding& binding)
{
    using W = OV_Widget_SlidersMode;
    W* e = binding.editor;
    const auto param = binding.parameter;
    const float k = binding.scale;
    const auto setValue = binding.setValue;
    QPointer<W> guarded(e);
    auto timing = [e, param](GroupEffectsBackend& b) {
        AnimableEffectParameter& p = param(b);
        const bool tempo = e->isTempoMode();
        p.setTimeMode(tempo ? OV2::TempoMode : OV2::SpeedMode);
        if (tempo)
            p.setTempoMultiplier(e->tempoMultiplier());
        else
            p.setFrequency(e->frequency());
        p.setPhase(e->phase());
    };
    connect(e, &W::valuesChanged, this, [this, e, param, k, setValue] {
        write([&](GroupEffectsBackend& b) {
            if (e->parameterAnimationMode() != 0) {
                const float l = e->leftValue() * k, r = e->rightValue() * k;
                param(b).setMinValue(AnyValue(std::min(l, r)));
                param(b).setMaxValue(AnyValue(std::max(l, r)));
            } else {
                (b.*setValue)(e->value() * k);
            }
        });
    });
    connect(e, &W::parameterAnimationModeChanged, this, [this, param, timing](int mode) {
        write([&](GroupEffectsBackend& b) {
            AnimableEffectParameter& p = param(b);
            p.setMinValue(AnyValue(floatOf(p.minValue())));
            p.setMaxValue(AnyValue(floatOf(p.maxValue())));
            timing(b);
            p.setAnimationMode(mode, b.groupObjects(), 0);
        });
    });
    connect(e, &W::invertAudioInterpolatorChanged, this,
            [this, e, param] { write([&](GroupEffectsBackend& b) { param(b).setInvert(e->invertAudioInterpolator()); }); });
    connect(e, &W::frequencyChanged, this, [this, timing](float) { write(timing); });
    connect(e, &W::tempoMultiplierChanged, this, [this, timing](float) { write(timing); });
    // The LFO phase is written as it changes, not with the next timing edit.
    connect(e, &W::phaseChanged, this,
            [this, e, param](float) { write([&](GroupEffectsBackend& b) { param(b).setPhase(e->phase()); }); });

    // One undo step per user edit.
    auto record = [this, guarded](auto applyValue, auto showValue) {
        return [this, guarded, applyValue, showValue](auto before, auto after) {
            recordEdit([applyValue, after](GroupEffectsBackend& b) { applyValue(b, after); },
                       [applyValue, before](GroupEffectsBackend& b) { applyValue(b, before); },
                       [guarded, showValue, after] { if (guarded) showValue(*guarded, after); },
                       [guarded, showValue, before] { if (guarded) showValue(*guarded, before); });
        };
    };
    connect(e, &W::valueEdited, this,
            record([setValue, k](GroupEffectsBackend& b, float v) { (b.*setValue)(v * k); },
                   [](W& w, float v) { w.setValue(v); }));
    // The bounds stay sorted on the undo path too.
    auto bound = [param, k](bool isMin) {
        return [param, k, isMin](GroupEffectsBackend& b, float v) {
            AnimableEffectParameter& p = param(b);
            const float mine = v * k;
            const float other = floatOf(isMin ? p.maxValue() : p.minValue());
            p.setMinValue(AnyValue(std::min(mine, other)));
            p.setMaxValue(AnyValue(std::max(mine, other)));
        };
    };
    connect(e, &W::lfoMinEdited, this, record(bound(true), [](W& w, float v) { w.setLeftValue(v); }));
    connect(e, &W::lfoMaxEdited, this, record(bound(false), [](W& w, float v) { w.setRightValue(v); }));
    connect(e, &W::parameterAnimationModeEdited, this,
            record([param](GroupEffectsBackend& b, int m) { param(b).setAnimationMode(m, b.groupObjects(), 0); },
                   [](W& w, int m) { w.setParameterAnimationMode(m); }));
    connect(e, &W::tempoMultiplierEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setTempoMultiplier(v); },
                   [](W& w, float v) { w.setTempoMultiplier(v); }));
    connect(e, &W::frequencyEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setFrequency(v); },
                   [](W& w, float v) { w.setFrequency(v); }));
    connect(e, &W::phaseEdited, this,
            record([param](GroupEffectsBackend& b, float v) { param(b).setPhase(v); },
                   [](W& w, float v) { w.setPhase(v); }));
    auto speedMode = record([param](GroupEffectsBackend& b, bool speed) {
        param(b).setTimeMode(speed ? OV2::SpeedMode : OV2::TempoMode);
    }, [](W& w, bool speed) { w.setTempoMode(!speed); });
    connect(e, &W::speedOrTempoModeEdited, this, [speedMode](bool speed) { speedMode(!speed, speed); });
    auto invert = record([param](GroupEffectsBackend& b, bool on) { param(b).setInvert(on); },
                         [](W& w, bool on) { w.setInvertAudioInterpolator(on); });
    connect(e, &W::invertAudioInterpolatorEdited, this, [invert](bool on) { invert(!on, on); });
}

void OV_EffectGroup_Filling::wirePhase(const PhaseBinding& binding)
{
    OV_Widget_Phase* e = binding.editor;
    const auto set = binding.set;
    connect(e, &OV_EffectSubGroupProperties::valueChanged, this, [this, e, set] {
        write([&](GroupEffectsBackend& b) { (b.*set)(float(e->sliderPositionFromSpinBox()) * 0.01f); });
    });
    QPointer<OV_Widget_Phase> guarded(e);
    connect(e, &OV_Widget_Phase::valueEdited, this, [this, guarded, set](float before, float after) {
        recordEdit([set, after](GroupEffectsBackend& b) { (b.*set)(float(roundToInt(after)) * 0.01f); },
                   [set, before](GroupEffectsBackend& b) { (b.*set)(float(roundToInt(before)) * 0.01f); },
                   [guarded, after] { if (guarded) guarded->setValue(roundToInt(after)); },
                   [guarded, before] { if (guarded) guarded->setValue(roundToInt(before)); });
    });
}

void OV_EffectGroup_Filling::wireCenter(const CenterBinding& binding)
{
    OV_Widget_Center* e = binding.editor;
    const auto set = binding.set;
    connect(e, &OV_EffectSubGroupProperties::valueChanged, this,
            [this, e, set] { write([&](GroupEffectsBackend& b) { (b.*set)(e->isCustomCenter()); }); });
    QPointer<OV_Widget_Center> guarded(e);
    connect(e, &OV_Widget_Center::valueEdited, this, [this, guarded, set](bool before, bool after) {
        recordEdit([set, after](GroupEffectsBackend& b) { (b.*set)(after); },
                   [set, before](GroupEffectsBackend& b) { (b.*set)(before); },
                   [guarded, after] { if (guarded) guarded->setCustomCenter(after); },
                   [guarded, before] { if (guarded) guarded->setCustomCenter(before); });
    });
}

void OV_EffectGroup_Filling::wireSnake()
{
    using B = GroupEffectsBackend;
    struct TimeEditor
    {
        OV_Widget_Phase* editor;
        std::function<void(B&, int)> set;
    };
    // Sustain and release in milliseconds (slider position x 10); the
    // speed in hertz (position x 0.02).
    const TimeEditor times[2] = {{snakeSustain, [](B& b, int ms) { b.setSnakeSustain(ms); }},
                                 {snakeRelease, [](B& b, int ms) { b.setSnakeRelease(ms); }}};
    for (const TimeEditor& t : times) {
        OV_Widget_Phase* e = t.editor;
        auto set = t.set;
        connect(e, &OV_EffectSubGroupProperties::valueChanged, this,
                [this, e, set] { write([&](B& b) { set(b, e->sliderPositionFromSpinBox() * 10); }); });
        QPointer<OV_Widget_Phase> guarded(e);
        connect(e, &OV_Widget_Phase::valueEdited, this, [this, guarded, set](float before, float after) {
            recordEdit([set, after](B& b) { set(b, roundToInt(after) * 10); },
                       [set, before](B& b) { set(b, roundToInt(before) * 10); },
                       [guarded, after] { if (guarded) guarded->setValue(roundToInt(after)); },
                       [guarded, before] { if (guarded) guarded->setValue(roundToInt(before)); });
        });
    }
    connect(snakeSpeed, &OV_EffectSubGroupProperties::valueChanged, this, [this] {
        write([&](B& b) { b.setSnakeFrequency(float(snakeSpeed->sliderPositionFromSpinBox()) * 0.02f); });
    });
    QPointer<OV_Widget_Phase> speed(snakeSpeed);
    connect(snakeSpeed, &OV_Widget_Phase::valueEdited, this, [this, speed](float before, float after) {
        recordEdit([after](B& b) { b.setSnakeFrequency(float(roundToInt(after)) * 0.02f); },
                   [before](B& b) { b.setSnakeFrequency(float(roundToInt(before)) * 0.02f); },
                   [speed, after] { if (speed) speed->setValue(roundToInt(after)); },
                   [speed, before] { if (speed) speed->setValue(roundToInt(before)); });
    });
    connect(snakeDirection, &OV_EffectSubGroupProperties::valueChanged, this,
            [this] { write([&](B& b) { b.setSnakeDirection(snakeDirection->direction()); }); });
    QPointer<OV_Widget_SensRotation> direction(snakeDirection);
    connect(snakeDirection, &OV_Widget_SensRotation::valueEdited, this, [this, direction](int before, int after) {
        recordEdit([after](B& b) { b.setSnakeDirection(after); }, [before](B& b) { b.setSnakeDirection(before); },
                   [direction, after] { if (direction) direction->setDirection(after == OV2::RIGHT); },
                   [direction, before] { if (direction) direction->setDirection(before == OV2::RIGHT); });
    });
    struct Apply
    {
        QCheckBox* box;
        void (B::*set)(bool);
    };
    for (const Apply& a : {Apply{m_snakeApplyColor, &B::setSnakeApplyOnColor},
                           Apply{m_snakeApplySpecial, &B::setSnakeApplyOnSpecial}}) {
        QCheckBox* box = a.box;
        auto set = a.set;
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) { write([&](B& b) { (b.*set)(on); }); });
        QPointer<QCheckBox> guarded(box);
        QPointer<OV_EffectGroup_Filling> self(this);
        connect(box, &QCheckBox::clicked, this, [this, guarded, self, set](bool on) {
            auto show = [guarded, self](bool state) {
                if (!guarded || !self)
                    return;
                RefreshingGuard reading(self->refreshing);
                guarded->setChecked(state);
            };
            recordEdit([set, on](B& b) { (b.*set)(on); }, [set, on](B& b) { (b.*set)(!on); },
                       [show, on] { show(on); }, [show, on] { show(!on); });
        });
    }
    connect(snakeDrawPath, &QPushButton::toggled, this, &OV_EffectGroup_Filling::onSnakeModeChanged);
    if (MainWindow* window = MainWindow::existing())
        if (OV_CanvasDrawWidget* canvas = window->canvas())
            connect(canvas, &OV_CanvasDrawWidget::snakeModeChanged, this,
                    &OV_EffectGroup_Filling::onCanvasSnakeModeChanged);
}

void OV_EffectGroup_Filling::onSnakeModeChanged(bool snakeMode)
{
    snakeDrawPath->setText(snakeMode ? tr("Validate path") : tr("Start drawing"));
    MainWindow* window = MainWindow::existing();
    OV_CanvasDrawWidget* canvas = window ? window->canvas() : nullptr;
    if (!canvas)
        return;
    if (snakeMode) {
        canvas->setModeSnake(true);
        return;
    }
    if (!canvas->isSnakeMode())
        return;
    std::vector<quint32> shapes;
    if (OV2::SnakePath* path = canvas->snakePath())
        for (const OV2::MappingGeoObjectID id : path->mappingGeoObjectIDsSnapshot())
            shapes.push_back(quint32(id));
    // Leaving snake mode with an empty path keeps the group's path.
    canvas->setModeSnake(false);
    if (!shapes.empty())
        applySnakePath(std::move(shapes));
}

void OV_EffectGroup_Filling::onCanvasSnakeModeChanged(bool on)
{
    // The canvas left snake mode by itself (another mode started): the
    // button follows, without applying anything.
    if (!on && snakeDrawPath->isChecked()) {
        const QSignalBlocker block(snakeDrawPath);
        snakeDrawPath->setChecked(false);
        snakeDrawPath->setText(tr("Start drawing"));
    }
}

void OV_EffectGroup_Filling::applySnakePath(std::vector<quint32> shapes)
{
    onSelectedGroup([&](OV_GroupContent& group) {
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        if (!effects)
            return;
        const std::vector<quint32> before = effects->snake().snakeObjects;
        auto apply = [](const std::vector<quint32>& ids) {
            return [ids](OV_GroupContent& g, std::function<void()> done) {
                if (GroupEffectsBackend* b = g.groupEffectsBackend()) {
                    std::vector<OV2::MappingGeoObjectID> path;
                    for (quint32 id : ids)
                        path.push_back(OV2::MappingGeoObjectID(id));
                    b->setSnakePath(path);
                }
                done();
            };
        };
        apply(shapes)(group, [] {});
        group.pushEffectsUndoAction(apply(effects->snake().snakeObjects), apply(before), true);
    });
}

// ---- modes -------------------------------------------------------------------

void OV_EffectGroup_Filling::setSpecialMode(int mode)
{
    if (mode < 6 || mode > 15) {
        qDebug().noquote() << QStringLiteral("Special effect not handled : ") << mode;
        return;
    }
    m_specialMode = mode;
    m_specialStack->setCurrentIndex(mode - 6);
}

void OV_EffectGroup_Filling::setColorMode(Effect effect, int gradientMode)
{
    const OV2::FillingEffect next{effect, gradientMode};
    if (next == m_colorMode)
        return;
    int page = -1;
    for (int i = 0; i < 3; ++i)
        if (kColorPages[i].effect == effect)
            page = i;
    if (page < 0) {
        qDebug().noquote() << QStringLiteral("Color mode not handled : ") << toInt(effect);
        return;
    }
    const bool changed = effect != m_colorMode.effect;
    m_colorMode = next;
    if (changed) {
        const QSignalBlocker block(m_colorStack);
        m_colorStack->setCurrentIndex(page);
    }
}

OV2::Effect OV_EffectGroup_Filling::effectOf(EffectType type) const
{
    switch (type) {
    case EffectType::Color: return m_colorMode.effect;
    case EffectType::Special: return OV2::toEffect(m_specialMode);
    case EffectType::Snake: return Effect::Snake;
    default: return Effect::Border;
    }
}

void OV_EffectGroup_Filling::onSpecialModeChosen(int comboIndex)
{
    const int old = m_specialMode;
    const int mode = m_specialSelector->itemData(comboIndex).toInt();
    setSpecialMode(mode);
    if (refreshing || mode == old)
        return;
    onSelected([&](GroupEffectsBackend& b) {
        const bool categoryOn = b.isCategoryActive(EffectType::Special);
        if (b.hasEffect(OV2::toEffect(old)))
            b.toggleEffect(OV2::toEffect(old), false, [](bool) {});
        if (categoryOn)
            b.toggleEffect(OV2::toEffect(mode), true, [](bool) {});
    });
    // The undo step: every other fill off, then the recorded one on.
    QPointer<OV_EffectGroup_Filling> self(this);
    auto step = [self](int target) {
        return [self, target](OV_GroupContent& group, std::function<void()> done) {
            GroupEffectsBackend* b = group.groupEffectsBackend();
            if (!b) {
                done();
                return;
            }
            OV2::ObjectGuard<OV_GroupContent> guard = group.guard();
            OV2::SpecialFillSwitcher switcher{
                [b] { return b->isCategoryActive(EffectType::Special); },
                [b](int effect, bool on, std::function<void()> next) {
                    b->toggleEffect(OV2::toEffect(effect), on, [next](bool) { next(); });
                }};
            OV2::switchSpecialFillTo(switcher, target, [self, guard, target, done] {
                OV_GroupContent* still = guard.get();
                if (self && still && still->isSelectedInEditedSequence()) {
                    self->m_specialSelector->setCurrentIndex(target - 6);
                    self->setSpecialMode(target);
                }
                done();
            });
        };
    };
    onSelectedGroup([&](OV_GroupContent& group) { group.pushEffectsUndoAction(step(mode), step(old), true); });
}

void OV_EffectGroup_Filling::onColorModeChosen(int comboIndex)
{
    const Effect old = m_colorMode.effect;
    const Effect mode = OV2::toEffect(m_colorSelector->itemData(comboIndex).toInt());
    setColorMode(mode);
    if (refreshing || mode == old)
        return;
    auto switchTo = [](Effect target) {
        return [target](OV_GroupContent& group, std::function<void()> done) {
            GroupEffectsBackend* b = group.groupEffectsBackend();
            if (!b || !b->isCategoryActive(EffectType::Color)) {
                done();
                return;
            }
            std::function<void()> all = OV2::metaCallback(3, [b, target, done] {
                b->toggleEffect(target, true, [done](bool) { done(); });
            });
            for (Effect e : {Effect::PlainColorNormal, Effect::PlainColorGradient, Effect::PlainColorRandom})
                if (e == target)
                    all();
                else
                    b->toggleEffect(e, false, [all](bool) { all(); });
        };
    };
    QPointer<OV_EffectGroup_Filling> self(this);
    auto step = [self, switchTo](Effect target) {
        return [self, switchTo, target](OV_GroupContent& group, std::function<void()> done) {
            OV2::ObjectGuard<OV_GroupContent> guard = group.guard();
            switchTo(target)(group, [self, guard, target, done] {
                OV_GroupContent* still = guard.get();
                if (self && still && still->isSelectedInEditedSequence()) {
                    self->m_colorSelector->setCurrentIndex(self->m_colorSelector->findData(toInt(target)));
                    self->setColorMode(target);
                }
                done();
            });
        };
    };
    onSelectedGroup([&](OV_GroupContent& group) {
        // The switch itself is the redo step, run now.
        step(mode)(group, [] {});
        group.pushEffectsUndoAction(step(mode), step(old), true);
    });
}

// ---- category switches -------------------------------------------------------

void OV_EffectGroup_Filling::setTabIcon(int tab, bool on)
{
    m_tabs->setTabIcon(tab, tabIcon(tab, on));
}

void OV_EffectGroup_Filling::countCategorySwitch(int key)
{
    if (MainWindow* window = MainWindow::existing())
        if (OV_Stats* stats = window->stats())
            stats->values().clicks[key] += 1;
}

void OV_EffectGroup_Filling::onColorToggled(bool on)
{
    setTabIcon(0, on);
    if (refreshing)
        return;
    const Effect effect = m_colorMode.effect;
    onSelected([&](GroupEffectsBackend& b) { b.toggleEffect(effect, on, [](bool) {}); });
    if (on)
        countCategorySwitch(2);
}

void OV_EffectGroup_Filling::onSpecialToggled(bool on)
{
    setTabIcon(1, on);
    if (refreshing)
        return;
    const Effect effect = OV2::toEffect(m_specialMode);
    onSelected([&](GroupEffectsBackend& b) { b.toggleEffect(effect, on, [](bool) {}); });
    if (on)
        countCategorySwitch(3);
}

void OV_EffectGroup_Filling::onSnakeToggled(bool on)
{
    setTabIcon(2, on);
    if (refreshing)
        return;
    onSelected([&](GroupEffectsBackend& b) { b.toggleEffect(Effect::Snake, on, [](bool) {}); });
    if (on)
        countCategorySwitch(4);
}

void OV_EffectGroup_Filling::showCategory(EffectType type)
{
    switch (type) {
    case EffectType::Color: m_tabs->setCurrentIndex(0); break;
    case EffectType::Special: m_tabs->setCurrentIndex(1); break;
    case EffectType::Snake: m_tabs->setCurrentIndex(2); break;
    default: break;
    }
}

// ---- refresh -----------------------------------------------------------------

void OV_EffectGroup_Filling::runRefresh(const std::function<void()>& read)
{
    RefreshingGuard reading(refreshing);
    try {
        read();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("OV_EffectGroup_Filling: reading the group failed:") << error.what();
    }
}

void OV_EffectGroup_Filling::updateFromSelectedGroup()
{
    if (!isVisible())
        return;
    runRefresh([this] {
        onSelectedGroup([this](OV_GroupContent&) {
            updateColorTab();
            updateSpecialTab();
            updateSnakeTab();
        });
    });
    needsRefresh = false;
}

void OV_EffectGroup_Filling::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (needsRefresh && isVisible())
        updateFromSelectedGroup();
}

void OV_EffectGroup_Filling::onTabChanged(int index)
{
    if (!ov_assert(index >= 0 && index <= 2, OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "invalid tab index")))
        return;
    runRefresh([this, index] {
        if (index == 0)
            updateColorTab();
        else if (index == 1)
            updateSpecialTab();
        else
            updateSnakeTab();
    });
}

void OV_EffectGroup_Filling::onColorPageChanged(int index)
{
    if (!ov_assert(index >= 0 && index <= 2,
                   OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "invalid Color FX index")))
        return;
    runRefresh([this, index] { syncColorModeFromGroup(kColorPages[index].effect); });
}

void OV_EffectGroup_Filling::onSpecialPageChanged(int index)
{
    if (!ov_assert(index >= 0 && index <= 9,
                   OV_CHECK_MSG("app\\Effects\\ov_effectgroup_filling", "invalid Special FX index")))
        return;
    m_shownSpecialMode = 6 + index;
    runRefresh([this, index] { updateSpecialPage(6 + index); });
}

void OV_EffectGroup_Filling::syncColorModeFromGroup(Effect effect)
{
    onSelected([&](GroupEffectsBackend& b) {
        if (effect == m_colorMode.effect || !b.hasEffect(effect))
            return;
        setColorMode(effect);
        m_colorSelector->setCurrentIndex(m_colorSelector->findData(toInt(effect)));
    });
}

void OV_EffectGroup_Filling::updateColorTab()
{
    RefreshingGuard reading(refreshing);
    onSelected([&](GroupEffectsBackend& b) {
        const bool categoryOn = b.isCategoryActive(EffectType::Color);
        setTabIcon(0, categoryOn);
        for (int i = 0; i < 3; ++i)
            if (b.hasEffect(kColorPages[i].effect) || (!categoryOn && m_colorStack->currentIndex() == i))
                syncColorModeFromGroup(kColorPages[i].effect);
    });
}

void OV_EffectGroup_Filling::syncSpecialModeFromGroup(int effect)
{
    onSelected([&](GroupEffectsBackend& b) {
        if (effect == m_specialMode || !b.hasEffect(OV2::toEffect(effect)))
            return;
        m_specialMode = effect;
        m_specialSelector->setCurrentIndex(effect - 6);
        // The caller reads the page: showing it reads nothing more.
        const QSignalBlocker block(m_specialStack);
        m_specialStack->setCurrentIndex(effect - 6);
        m_shownSpecialMode = effect;
    });
}

void OV_EffectGroup_Filling::updateSpecialTab()
{
    RefreshingGuard reading(refreshing);
    onSelected([&](GroupEffectsBackend& b) {
        const bool categoryOn = b.isCategoryActive(EffectType::Special);
        setTabIcon(1, categoryOn);
        const int shown = 6 + m_specialStack->currentIndex();
        for (int effect = 6; effect <= 15; ++effect)
            if (b.hasEffect(OV2::toEffect(effect)) || (!categoryOn && effect == shown))
                updateSpecialPage(effect);
    });
}

void OV_EffectGroup_Filling::updateSpecialPage(int effect)
{
    syncSpecialModeFromGroup(effect);
    onSelected([&](GroupEffectsBackend& b) {
        for (const SliderBinding& binding : m_sliders)
            if (binding.effect == effect)
                readSlider(binding, b);
        for (const PhaseBinding& binding : m_phases)
            if (binding.effect == effect)
                readPhase(binding, b);
        for (const CenterBinding& binding : m_centers)
            if (binding.effect == effect)
                readCenter(binding, b);
    });
}

void OV_EffectGroup_Filling::readSlider(const SliderBinding& binding, GroupEffectsBackend& b)
{
    const AnimableEffectParameter& p = binding.parameter(b);
    const float s = 1.0f / binding.scale;
    OV_Widget_SlidersMode* e = binding.editor;
    e->setValues(floatOf(p.value()) * s, floatOf(p.minValue()) * s, floatOf(p.maxValue()) * s);
    e->setParameterAnimationMode(p.animationMode());
    e->setTempoMultiplier(p.tempoMultiplier());
    e->setFrequency(p.frequency());
    e->setTempoMode(p.timeMode() != OV2::SpeedMode);
    e->setPhase(p.phase());
    e->setInvertAudioInterpolator(p.invert());
}

void OV_EffectGroup_Filling::readPhase(const PhaseBinding& binding, GroupEffectsBackend& b)
{
    binding.editor->setValue(roundToInt(binding.read(b) * 100.0f));
}

void OV_EffectGroup_Filling::readCenter(const CenterBinding& binding, GroupEffectsBackend& b)
{
    binding.editor->setCustomCenter(binding.read(b));
}

void OV_EffectGroup_Filling::updateSnakeTab()
{
    RefreshingGuard reading(refreshing);
    onSelected([&](GroupEffectsBackend& b) {
        const OV2::SnakeEffectParameters& snake = b.snake();
        setTabIcon(2, b.hasEffect(Effect::Snake));
        snakeDirection->setDirection(snake.direction == OV2::RIGHT);
        // Nearest: 15 x 0.02 Hz reads back as 15.
        snakeSpeed->setValue(roundToInt(snake.frequency * 50.0f));
        snakeSustain->setValue(roundToInt(float(snake.sustain) * 0.1f));
        snakeRelease->setValue(roundToInt(float(snake.releaseMs) * 0.1f));
        m_snakeApplyColor->setChecked(snake.applyOnColor);
        m_snakeApplySpecial->setChecked(snake.applyOnSpecial);
    });
}
