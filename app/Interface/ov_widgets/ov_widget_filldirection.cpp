/*
 * Keeps the dial, the degree box and the two stored angles in step. A change in the box goes
 * through angleChanged to the dial, and the dial's Changed signals come back to the onAngle slots,
 * which store the angle, update the box for the first angle and emit valueChanged. Equality checks
 * in the dial and in these slots end the circle. User edits travel separately, as anglesEdited,
 * from the dial's Edited signals and the box's valueEdited.
 */
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"

#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_directionselector.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kStyle =
    "QAbstractSpinBox, QTimeEdit { color: white; background-color: #282828; border: 1px solid #111111; "
    "border-radius: 2px; font-size: 11px; padding-left: 1px; }\n"
    "QAbstractSpinBox:disabled, QTimeEdit:disabled { color: #80FFFFFF; }";

int clampedDirection(int angle)
{
    // Limits the angle instead of turning it: 270 becomes 180, not -90, and -180 becomes -179.
    return std::max(std::min(angle, 180), -179);
}

} // namespace

OV_Widget_FillDirection::OV_Widget_FillDirection(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_FillDirection"));
    setWindowTitle(QStringLiteral("Form"));
    resize(270, 62);
    setFixedWidth(270);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_8"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QWidget(frame);
    settings->setObjectName(QStringLiteral("widget_settingsToHide"));
    settings->setFixedHeight(60);
    column->addWidget(settings);
    auto* row = new QHBoxLayout(settings);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(9);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(QStringLiteral("Direction"), settings);
    m_title->setObjectName(QStringLiteral("label_subtitle"));
    m_title->setFixedWidth(78);
    m_title->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    row->addWidget(m_title);
    m_dial = new OV_Widget_directionSelector(settings);
    m_dial->setObjectName(QStringLiteral("rotationValue"));
    row->addWidget(m_dial);
    m_box = new OV2::LearnableSpinBox(settings);
    m_box->setObjectName(QStringLiteral("sb_angle"));
    m_box->setFixedSize(60, 20);
    // Wider than the dial's -180..180, so 270 can be typed and is then brought to -90 by
    // angleChanged. One turn is enough for this whole range, as 360 and -360 both become 0.
    m_box->setMinimum(-360);
    m_box->setMaximum(360);
    m_box->setSuffix(QStringLiteral("°"));
    m_box->setDecimals(0);
    m_box->setValue(0);
    row->addWidget(m_box);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    // Connected only once the controls exist and the box has its starting value, so the setup
    // itself triggers none of the slots.
    connectControls();
    m_editorName = QStringLiteral("fillDirection");
    m_box->installEventFilter(this);
    // The box takes the focus by tab or click, but not by the mouse wheel.
    m_box->setFocusPolicy(Qt::StrongFocus);
}

void OV_Widget_FillDirection::connectControls()
{
    // Must run once per editor: a second call would connect everything again and report each edit
    // twice.
    connect(m_dial, &OV_Widget_directionSelector::angle1Changed, this, &OV_Widget_FillDirection::onAngle1Changed);
    connect(m_dial, &OV_Widget_directionSelector::angle2Changed, this, &OV_Widget_FillDirection::onAngle2Changed);
    // The dial turns one hand at a time, so the other angle is passed as both old and new.
    connect(m_dial, &OV_Widget_directionSelector::angle1Edited, this,
            [this](int before, int after) { emit anglesEdited(before, after, m_angle2, m_angle2); });
    connect(m_dial, &OV_Widget_directionSelector::angle2Edited, this,
            [this](int before, int after) { emit anglesEdited(m_angle1, m_angle1, before, after); });
    connect(m_box, &OV2::OV_CustomSpinBox::valueChanged, this, &OV_Widget_FillDirection::angleChanged);
    // A typed angle is reported as the dial holds it (270 as -90).
    connect(m_box, &OV2::OV_CustomSpinBox::valueEdited, this, [this](float before, float after) {
        const int from = OV_Widget_directionSelector::wrap(int(before));
        const int to = OV_Widget_directionSelector::wrap(int(after));
        // Angles are compared after wrapping: going from -90 to 270 is the same direction and
        // reports nothing, while 0 to 270 is reported as 0 to -90.
        if (from != to)
            emit anglesEdited(from, to, m_angle2, m_angle2);
    });
}

void OV_Widget_FillDirection::onAngle1Changed(int angle1)
{
    if (angle1 == m_angle1)
        return;
    // Stored before the box is set, because the box can call back through angleChanged; the dial
    // then already holds this angle and the circle ends there.
    m_angle1 = angle1;
    m_box->setValue(float(angle1));
    emit valueChanged();
}

void OV_Widget_FillDirection::onAngle2Changed(int angle2)
{
    if (angle2 == m_angle2)
        return;
    // The second angle has no box, so it is only stored and announced.
    m_angle2 = angle2;
    emit valueChanged();
}

void OV_Widget_FillDirection::angleChanged()
{
    // The box holds a float; any fraction is cut off towards zero.
    const int typed = int(m_box->value());
    const int angle = OV_Widget_directionSelector::wrap(typed);
    if (angle != typed) {
        // Writing the wrapped angle back relies on the box's valueChanged to call this method
        // again. With 270 typed, the first call sets -90 and returns, and the second passes -90 to
        // the dial.
        m_box->setValue(float(angle));
        return;
    }
    m_dial->setAngle1(angle);
}

void OV_Widget_FillDirection::setAngles(int angle1, int angle2)
{
    // Only the first angle is limited here; the second is merely wrapped by the dial. The stored
    // copies follow through the dial's signals, not directly.
    m_dial->setAngles(clampedDirection(angle1), angle2);
}

void OV_Widget_FillDirection::setMode(int mode)
{
    // Modes with two hands show the second angle too, but the box keeps following the first.
    m_dial->setMode(mode);
}

void OV_Widget_FillDirection::setTitle(const QString& title)
{
    m_title->setText(title);
}

QStringList OV_Widget_FillDirection::commandNames(const QString& name)
{
    return {name.isEmpty() ? QStringLiteral("Direction") : name};
}

void OV_Widget_FillDirection::setLearnableName(const QString& name, bool withOsc)
{
    // commandNames returns exactly one name, which constFirst depends on.
    m_box->setLearnableName(commandNames(name).constFirst(), withOsc);
}

std::list<int> OV_Widget_FillDirection::values()
{
    // The first angle comes first; readers of the list depend on this order.
    return {m_angle1, m_angle2};
}

void OV_Widget_FillDirection::reset()
{
    // The dial's signals carry the zeros to the box and the stored angles, with one valueChanged
    // for each angle that was not 0.
    m_dial->reset();
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_FillDirection>& group, OV_Widget_FillDirection*)
{
    group.addCopyFunction(&OV_EffectSubGroupProperties::valueChanged,
                          [](const OV_Widget_FillDirection& s, OV_Widget_FillDirection& t) {
                              // The target gets its own second angle back, so only the first one
                              // changes. A target that already has that angle emits nothing, which
                              // keeps the copying from going round the group.
                              t.setAngles(s.angle1(), t.angle2());
                          });
}

} // namespace OV2
