/*
 * Builds an editor whose combo box index is the animation mode, with one fixed swatch or a left
 * and a right swatch joined by a gradient. displayMode makes the switch: it changes the visible
 * rows, remembers the former mode and announces the new one. Colour changes go out live as
 * valueChanged, while the Edited signals for colours and mode wait until the picker finishes or
 * the box is activated. Speed, tempo and phase live in m_lfo, to which their accessors forward.
 * The widgets must be built before they are connected, and values() stays empty until the
 * constructor enables it.
 */
#include "app/Interface/ov_widgets/ov_widget_color.h"

#include "app/Interface/ov_widgets/animationmodecontrols.h"
#include "app/Interface/ov_widgets/editorressourceclient.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "app/widgeticons.h"
#include "src/ressource/ressourceclient.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// An entry's position is its mode number, used as combo box index and in m_animationMode. Index 0
// has to stay the fixed colour, because displayMode and values() test for it. The header declares
// 11 entries, so this compiles only while kAnimationModeCount is 11 too.
const OV_Widget_Color::ModeEntry OV_Widget_Color::kModes[OV2::kAnimationModeCount] = {
    {"Fixed value", "fixed"}, {"Sine", "sine"},    {"Triangle", "triangle"}, {"Trapezoid", "trapezoid"},
    {"Square", "square"},     {"Saw Up", "sawup"}, {"Saw Down", "sawdown"},  {"Noise", "noise"},
    {"Bass", "bass"},         {"Mid", "mid"},      {"High", "high"},
};

namespace {

const char* kSwatchStyle = "background: url(:/icones/colorDisplayBG/colorDisplayBackground2.png);";

// Installs the layout on owner at once. Qt accepts one layout per widget, so call it once for each
// owner.
QHBoxLayout* row(QWidget* owner, const char* name, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* column(QWidget* owner, const char* name, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QWidget* named(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Replaces the size and the style sheet that the swatch's own constructor sets. The patch inside
// has its own style sheet and goes on showing the colour.
OV_Widget_ColorDisplay* swatch(QWidget* parent, const char* name)
{
    auto* display = new OV_Widget_ColorDisplay(parent);
    display->setObjectName(QString::fromLatin1(name));
    display->setFixedSize(42, 20);
    display->setStyleSheet(QString::fromLatin1(kSwatchStyle));
    return display;
}

// Numbers the channels 0 to 3 in the order in which values() lists them; other numbers read alpha
// too.
int channels(const QColor& c, int which)
{
    switch (which) {
    case 0: return c.red();
    case 1: return c.green();
    case 2: return c.blue();
    default: return c.alpha();
    }
}

} // namespace

// build() comes first because the connections need its widgets. Later displayMode(0) gets past its
// early return since m_animationMode starts at -1, and it emits parameterAnimationModeChanged(0)
// while still inside the constructor, before a caller can connect to this object.
OV_Widget_Color::OV_Widget_Color(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    build();
    connect(m_left, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Color::updateColors);
    connect(m_right, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_Color::updateColors);
    using Lfo = OV2::LfoSpeedControls;
    connect(m_lfo->tempoBox(), &OV_Widget_TempoSpinbox::valueChanged, this,
            &OV_Widget_Color::on_sb_lfoTempo_valueChanged);
    connect(m_lfo->speedBox(), &OV2::OV_CustomSpinBox::valueChanged_int, this,
            &OV_Widget_Color::onSbLfoSpeedValueChanged);
    connect(m_lfo->phaseBox(), &OV2::OV_CustomSpinBox::valueChanged_int, this,
            &OV_Widget_Color::onSbLfoPhaseValueChanged);
    connect(m_lfo->tempoButton(), &QPushButton::toggled, this, &OV_Widget_Color::on_pb_modeTempo_toggled);
    connect(m_lfo->timeButton(), &QPushButton::toggled, this, &OV_Widget_Color::on_pb_modeTime_toggled);
    connect(m_lfo, &Lfo::tempoMultiplierChanged, this, &OV_Widget_Color::tempoMultiplierChanged);
    connect(m_lfo, &Lfo::tempoMultiplierEdited, this, &OV_Widget_Color::tempoMultiplierEdited);
    connect(m_lfo, &Lfo::frequencyChanged, this, &OV_Widget_Color::frequencyChanged);
    connect(m_lfo, &Lfo::frequencyEdited, this, &OV_Widget_Color::frequencyEdited);
    connect(m_lfo, &Lfo::speedOrTempoModeChanged, this, &OV_Widget_Color::speedOrTempoModeChanged);
    connect(m_lfo, &Lfo::speedOrTempoModeEdited, this, &OV_Widget_Color::speedOrTempoModeEdited);

    // Paints the gradient from the starting colours, since no colorChanged has come yet.
    updateColors();
    m_simple->setAutoExclusive(true);
    m_simple->setCheckable(true);
    m_simple->setChecked(true);
    m_simple->setColorSimpleSize();
    m_left->setGradientSize();
    m_right->setGradientSize();
    m_mode->installEventFilter(this);
    // StrongFocus takes Tab and clicks but not the wheel, so scrolling over the box doesn't give
    // it the focus.
    m_mode->setFocusPolicy(Qt::StrongFocus);
    connectControls();
    m_valuesEnabled = true;
    m_editorName = QStringLiteral("color");
    displayMode(0);
    m_previousAnimationMode = -1;
    // The handler goes through setColor, so a controller value brings valueChanged but by itself
    // no colorEdited.
    m_client = OV2::makeEditorIntClient(this, [this](int v) { m_simple->setColorFromControllerValue(v); });
}

// Defined here, where RessourceClient's header is included, because unique_ptr needs the complete
// type to delete it. As a member the client is destroyed before QWidget deletes the children, so
// m_simple outlives the handler that uses it.
OV_Widget_Color::~OV_Widget_Color() = default;

bool OV_Widget_Color::event(QEvent* event)
{
    OV2::styleAnimableEditorOnPolish(this, event);
    return OV_EffectSubGroupProperties::event(event);
}

// A layout may ask for the size before the widget is first shown. ensurePolished() then sends the
// Polish event that event() hands to styleAnimableEditorOnPolish, so the hint is measured with the
// style in place.
QSize OV_Widget_Color::sizeHint() const
{
    ensurePolished();
    return OV_EffectSubGroupProperties::sizeHint();
}

QSize OV_Widget_Color::minimumSizeHint() const
{
    ensurePolished();
    return OV_EffectSubGroupProperties::minimumSizeHint();
}

void OV_Widget_Color::build()
{
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_Color"));
    resize(286, 115);
    setMinimumHeight(22);
    setMaximumWidth(286);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 0, 0, 0);
    auto* inner = new QHBoxLayout();
    inner->setSpacing(9);
    inner->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(inner);

    QWidget* lfoInfo = named(this, "widget_lfoInfo");
    QHBoxLayout* info = row(lfoInfo, "horizontalLayout_4", 3);
    m_line = named(lfoInfo, "widget_line");
    m_line->setFixedWidth(3);
    m_mode = new OV2::AnimationModeBox(lfoInfo, kModes, "OV_Widget_Color");
    info->addWidget(m_line);
    info->addWidget(m_mode);

    QWidget* settings = named(this, "widget_settingsToHide");
    settings->setMinimumHeight(22);
    // Room for both rows: 22 for the colours, 5 of spacing and 22 for the LFO controls make 49.
    settings->setMaximumHeight(50);
    QVBoxLayout* settingsLayout = column(settings, "verticalLayout", 5);

    QWidget* colors = named(settings, "widget_colors");
    colors->setMinimumHeight(22);
    QHBoxLayout* colorsLayout = row(colors, "horizontalLayout_5", 0);
    auto* content = new QFrame(colors);
    content->setObjectName(QStringLiteral("contentFrame"));
    content->setFrameShape(QFrame::NoFrame);
    content->setFrameShadow(QFrame::Raised);
    QVBoxLayout* contentLayout = column(content, "verticalLayout_3", 0);
    colorsLayout->addWidget(content);

    // The fixed row and the two-colour row share one column; displayMode picks which of them
    // shows.
    m_simpleRow = named(content, "parentWidget");
    m_simpleRow->setMinimumHeight(22);
    QHBoxLayout* simpleLayout = row(m_simpleRow, "horizontalLayout", 6);
    simpleLayout->setContentsMargins(45, 0, 0, 0);
    m_simple = swatch(m_simpleRow, "color_simple");
    simpleLayout->addWidget(m_simple);

    m_doubleFrame = named(content, "doubleFrame_2");
    QHBoxLayout* doubleLayout = row(m_doubleFrame, "doubleFrame", 10);
    m_left = swatch(m_doubleFrame, "color_left");
    m_gradient = new QFrame(m_doubleFrame);
    m_gradient->setObjectName(QStringLiteral("gradientFrame"));
    m_gradient->setFrameShape(QFrame::StyledPanel);
    m_gradient->setFrameShadow(QFrame::Raised);
    m_gradient->setFixedHeight(5);
    m_gradient->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_right = swatch(m_doubleFrame, "color_right");
    doubleLayout->addWidget(m_left, 0, Qt::AlignLeft);
    doubleLayout->addWidget(m_gradient);
    doubleLayout->addWidget(m_right);
    contentLayout->addWidget(m_simpleRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    contentLayout->addWidget(m_doubleFrame, 0, Qt::AlignVCenter);

    m_lfoSettings = named(settings, "widget_lfoSettings");
    QVBoxLayout* lfoLayout = column(m_lfoSettings, "verticalLayout_2", 0);
    QWidget* lfoContent = named(m_lfoSettings, "widget_content");
    lfoContent->setMinimumHeight(22);
    QHBoxLayout* lfoRow = row(lfoContent, "horizontalLayout_2", 0);
    lfoLayout->addWidget(lfoContent);

    m_lfo = new OV2::LfoSpeedControls(lfoContent, lfoRow, {42, 42, 0, false});

    settingsLayout->addWidget(colors);
    settingsLayout->addWidget(m_lfoSettings, 0, Qt::AlignLeft);
    inner->addWidget(lfoInfo, 0, Qt::AlignLeft);
    inner->addWidget(settings, 0, Qt::AlignVCenter);

}

void OV_Widget_Color::connectControls()
{
    for (OV_Widget_ColorDisplay* display : {m_left, m_right, m_simple})
        connect(display, &OV_Widget_ColorDisplay::colorChanged, this, &OV_EffectSubGroupProperties::valueChanged);
    // A press on the swatch calls click(), whose released signal brings valueChanged even if the
    // colour stays the same.
    connect(m_simple, &QPushButton::released, this, &OV_EffectSubGroupProperties::valueChanged);
    connect(m_mode, QOverload<int>::of(&QComboBox::activated), this, &OV_Widget_Color::onAnimationModeActivated);
    // Runs before activated when the user picks an entry. Picking Sine while Fixed value is shown
    // moves m_animationMode from 0 to 1 and sets the flag, and onAnimationModeActivated then
    // reports (0, 1). Picking Sine again changes no index, so the flag stays false.
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const int before = m_animationMode;
        displayMode(index);
        m_modeChangedByPick = m_animationMode != before;
    });
    watchEdits(m_simple, m_valueBeforeEdit, &OV_Widget_Color::colorEdited);
    watchEdits(m_left, m_leftValueBeforeEdit, &OV_Widget_Color::leftColorEdited);
    watchEdits(m_right, m_rightValueBeforeEdit, &OV_Widget_Color::rightColorEdited);
}

// Stores the colour at editingStarted and compares at editingFinished, so many picker steps make
// one edit and an unchanged colour none. before is captured by reference and must outlive the
// connections, which is why the callers pass members of this widget. edited points to the signal
// to emit, so one helper serves all three swatches.
void OV_Widget_Color::watchEdits(OV_Widget_ColorDisplay* display, glm::vec4& before,
                                 void (OV_Widget_Color::*edited)(glm::vec4, glm::vec4))
{
    connect(display, &OV_Widget_ColorDisplay::editingStarted, this,
            [display, &before] { before = OV2::toVec4(display->color()); });
    connect(display, &OV_Widget_ColorDisplay::editingFinished, this, [this, display, &before, edited] {
        const glm::vec4 now = OV2::toVec4(display->color());
        if (OV2::colorsDiffer(before, now))
            emit(this->*edited)(before, now);
    });
}

glm::vec4 OV_Widget_Color::value() const
{
    return OV2::toVec4(m_simple->color());
}

void OV_Widget_Color::setValue(glm::vec4 color)
{
    m_simple->setColor(OV2::fromVec4(color));
}

glm::vec4 OV_Widget_Color::leftValue() const
{
    return OV2::toVec4(m_left->color());
}

glm::vec4 OV_Widget_Color::rightValue() const
{
    return OV2::toVec4(m_right->color());
}

void OV_Widget_Color::setLeftValue(glm::vec4 color)
{
    m_left->setColor(OV2::fromVec4(color));
}

void OV_Widget_Color::setRightValue(glm::vec4 color)
{
    m_right->setColor(OV2::fromVec4(color));
}

// setCurrentIndex normally runs displayMode through the index signal, and the second call then
// returns early; it matters when the box already has this index but m_animationMode differs. The
// flag is cleared last, because the index signal sets it and a later pick of the same entry would
// count as an edit.
void OV_Widget_Color::setParameterAnimationMode(int mode)
{
    m_mode->setCurrentIndex(mode);
    displayMode(mode);
    m_modeChangedByPick = false;
}

// The tempo and time buttons describe one switch from opposite sides, so this slot negates: tempo
// checked and time unchecked both give applySpeedMode(false).
void OV_Widget_Color::on_pb_modeTempo_toggled(bool checked)
{
    m_lfo->applySpeedMode(!checked);
}

void OV_Widget_Color::on_pb_modeTime_toggled(bool checked)
{
    m_lfo->applySpeedMode(checked);
}

void OV_Widget_Color::on_sb_lfoTempo_valueChanged(int)
{
    emit tempoMultiplierChanged(tempoMultiplier());
}

void OV_Widget_Color::onSbLfoSpeedValueChanged(int)
{
    emit frequencyChanged(frequency());
}

void OV_Widget_Color::onSbLfoPhaseValueChanged(int)
{
    emit phaseChanged(phase());
}

void OV_Widget_Color::onTempoChanged(int)
{
    if (isTempoMode())
        emit tempoMultiplierChanged(tempoMultiplier());
}

// The old value is the mode that displayMode last replaced. Clearing the flag keeps one index
// change from being reported twice.
void OV_Widget_Color::onAnimationModeActivated(int)
{
    if (m_modeChangedByPick)
        emit parameterAnimationModeEdited(m_previousAnimationMode, m_animationMode);
    m_modeChangedByPick = false;
}

// Setting the mode already shown must change nothing, or m_previousAnimationMode would be
// overwritten with the current mode. A mode that is neither fixed nor an LFO shape shows the two
// colours without the LFO row.
void OV_Widget_Color::displayMode(int mode)
{
    if (mode == m_animationMode)
        return;
    const bool fixed = mode == 0;
    const bool lfo = OV2::isLfoMode(mode);
    m_doubleFrame->setVisible(!fixed);
    m_lfoSettings->setVisible(lfo);
    m_simpleRow->setVisible(fixed);
    m_line->setStyleSheet(lfo ? QStringLiteral("background-color: #606060;")
                              : QStringLiteral("background-color: transparent;"));
    // Both fields are updated before the signal, so a receiver that asks parameterAnimationMode()
    // gets the new mode.
    m_previousAnimationMode = m_animationMode;
    m_animationMode = mode;
    emit parameterAnimationModeChanged(mode);
}

// Holds until the next mode change, when displayMode sets the visibility again.
void OV_Widget_Color::hideDouble(bool state)
{
    m_doubleFrame->setVisible(!state);
}

bool OV_Widget_Color::isTempoMode() const
{
    return m_lfo->isTempoMode();
}

void OV_Widget_Color::setTempoMode(bool tempo)
{
    m_lfo->setTempoMode(tempo);
}

float OV_Widget_Color::tempoMultiplier() const
{
    return m_lfo->tempoMultiplier();
}

void OV_Widget_Color::setTempoMultiplier(float multiplier)
{
    m_lfo->setTempoMultiplier(multiplier);
}

float OV_Widget_Color::frequency() const
{
    return m_lfo->frequency();
}

void OV_Widget_Color::setFrequency(float f)
{
    m_lfo->setFrequency(f);
}

float OV_Widget_Color::phase() const
{
    return m_lfo->phase();
}

void OV_Widget_Color::setPhase(float p)
{
    m_lfo->setPhase(p);
}

QPushButton* OV_Widget_Color::tempoButton() const
{
    return m_lfo->tempoButton();
}

QPushButton* OV_Widget_Color::timeButton() const
{
    return m_lfo->timeButton();
}

OV_Widget_TempoSpinbox* OV_Widget_Color::tempoBox() const
{
    return m_lfo->tempoBox();
}

OV2::OV_CustomSpinBox* OV_Widget_Color::speedBox() const
{
    return m_lfo->speedBox();
}

OV2::OV_CustomSpinBox* OV_Widget_Color::phaseBox() const
{
    return m_lfo->phaseBox();
}

// Turns a per-minute value into a per-second one for the signal only; m_lfo is left as it is. 90
// gives 1.5, where integer division would give 1.
void OV_Widget_Color::updateTempo(int value)
{
    emit frequencyChanged(float(value) / 60.0f);
}

// Each arg() fills the lowest-numbered marker still open, so the calls must keep their order: the
// four channels of the left colour, then those of the right.
void OV_Widget_Color::updateColors()
{
    const QColor l = m_left->color();
    const QColor r = m_right->color();
    m_gradient->setStyleSheet(
        QStringLiteral(" background : qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop : 0 rgba(%1,%2,%3,%4) , "
                       "stop : 1  rgba(%5,%6,%7,%8)) ")
            .arg(l.red())
            .arg(l.green())
            .arg(l.blue())
            .arg(l.alpha())
            .arg(r.red())
            .arg(r.green())
            .arg(r.blue())
            .arg(r.alpha()));
}

// Opaque red in the fixed mode gives [0, 255, 0, 0, 255]; an animated mode gives nine numbers, the
// mode and four channels for each end.
std::list<int> OV_Widget_Color::values()
{
    if (!m_valuesEnabled)
        return {};
    std::list<int> list {m_mode->currentIndex()};
    const auto append = [&list](const QColor& c) {
        for (int i = 0; i < 4; ++i)
            list.push_back(channels(c, i));
    };
    if (m_mode->currentIndex() != 0) {
        append(m_left->color());
        append(m_right->color());
    } else {
        append(m_simple->color());
    }
    return list;
}

QStringList OV_Widget_Color::commandNames(const QString& prefix)
{
    return {prefix + QStringLiteral(" / Color Tempo Mult.")};
}

// commandNames returns exactly one entry, so constFirst() is valid, and the temporary list lives
// until the call ends.
void OV_Widget_Color::setTempoMultiplierLearnableName(const QString& prefix, bool withOscAddress)
{
    OV2::registerLearnableTempoSpinbox(m_lfo->tempoBox(), commandNames(prefix).constFirst(), withOscAddress);
}

namespace OV2 {

// One record copies all three colours, whichever of them changed. setColor drops those the target
// already has, so a swatch that matches emits nothing in turn. describeAnimationRecords adds the
// other records.
void describeControlsGroup(ControlsGroup<OV_Widget_Color>& group, OV_Widget_Color*)
{
    using W = OV_Widget_Color;
    group.addCopyFunction(&W::valueChanged, [](const W& s, W& t) {
        t.setValue(s.value());
        t.setLeftValue(s.leftValue());
        t.setRightValue(s.rightValue());
    });
    describeAnimationRecords(group);
}

} // namespace OV2
