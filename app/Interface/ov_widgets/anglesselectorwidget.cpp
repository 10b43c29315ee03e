/*
 * Edits one or two angles through a dial and spin boxes that are kept in step. The boxes hold the
 * values: the getters read them, the setters write them, and a turn of the dial goes into the
 * matching box. From there one handler brings the value into range, passes it to the dial and
 * reports it. Edits made by the user travel apart from these reports, as signals that carry the
 * angle before and after.
 */
#include "app/Interface/ov_widgets/anglesselectorwidget.h"

#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_widget_directionselector.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Qt reads #80FFFFFF with the alpha first: disabled text is white at about half opacity (128 of
// 255).
const char* const kStyle =
    "QLabel { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n"
    "QAbstractSpinBox, QTimeEdit { color: white; background-color: #282828; border: 1px solid #111111; "
    "border-radius: 2px; font-size: 11px; padding-left: 1px; }\n"
    "QAbstractSpinBox:disabled, QTimeEdit:disabled { color: #80FFFFFF; }\n"
    "QAbstractItemView { border: none; selection-background-color: #ffb11b; selection-color: #232323; "
    "background-color: #3d3d3d; color: #e6e6e6; outline: 0px; }";

OV2::LearnableSpinBox* angleBox(QWidget* parent, const char* name)
{
    auto* box = new OV2::LearnableSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(42, 20);
    // Wider than the range that is kept, so that 270 can be typed; connectAngle then turns it into
    // -90.
    box->setMinimum(-360);
    box->setMaximum(360);
    box->setSuffix(QStringLiteral("°"));
    box->setDecimals(0);
    box->setValue(0);
    // Strong focus leaves out the wheel, so scrolling over the box does not focus it; eventFilter
    // relies on this.
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// Returns the row, so that it can be hidden as a whole, and hands the box out through the
// reference.
QWidget* boxRow(QWidget* parent, const char* name, const char* layoutName, QWidget*& box,
                OV2::LearnableSpinBox* (*make)(QWidget*, const char*), const char* boxName)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    box = make(row, boxName);
    layout->addWidget(box);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

} // namespace

AnglesSelectorWidget::AnglesSelectorWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AnglesSelectorWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(263, 78);
    setMinimumSize(0, 60);
    // 16777215 is Qt's largest widget size, so only the height is limited.
    setMaximumSize(16777215, 78);
    setStyleSheet(QString::fromLatin1(kStyle));

    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    row->setContentsMargins(12, 0, 11, 0);
    auto* label = new QLabel(QStringLiteral("Direction"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(83);
    row->addWidget(label);
    m_dial = new OV_Widget_directionSelector(this);
    m_dial->setObjectName(QStringLiteral("directionSelectorWidget"));
    row->addWidget(m_dial);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(6);
    // A margin of -1 is left to the style.
    column->setContentsMargins(0, -1, -1, -1);
    row->addLayout(column);
    // This spacer and its twin below the rows share the spare height, which keeps the boxes
    // centred, also when the second row is hidden.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    QWidget* box = nullptr;
    column->addWidget(boxRow(this, "angle1Widget", "horizontalLayout_8", box, angleBox, "spinBoxAngle1"));
    // The cast holds because angleBox made the widget.
    m_box1 = static_cast<OV2::LearnableSpinBox*>(box);
    m_angle2Widget = boxRow(this, "angle2Widget", "horizontalLayout_9", box, angleBox, "spinBoxAngle2");
    m_box2 = static_cast<OV2::LearnableSpinBox*>(box);
    column->addWidget(m_angle2Widget);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_box1->installEventFilter(this);
    m_box2->installEventFilter(this);
    // Needs the dial and both boxes, so it comes after they are made.
    connectAngle(1);
    connectAngle(2);
}

// Wires one angle, 1 or 2, by picking that angle's signals as member pointers, so that both follow
// the same path.
void AnglesSelectorWidget::connectAngle(int index)
{
    OV2::LearnableSpinBox* box = spinBox(index);
    auto dialChanged = index == 1 ? &OV_Widget_directionSelector::angle1Changed
                                  : &OV_Widget_directionSelector::angle2Changed;
    auto dialEdited = index == 1 ? &OV_Widget_directionSelector::angle1Edited
                                 : &OV_Widget_directionSelector::angle2Edited;
    auto changed = index == 1 ? &AnglesSelectorWidget::angle1Changed : &AnglesSelectorWidget::angle2Changed;
    auto edited = index == 1 ? &AnglesSelectorWidget::angle1Edited : &AnglesSelectorWidget::angle2Edited;

    // The dial sets the box, and the box's every value reaches the dial and
    // this widget's listeners once, brought into -180..180 first.
    connect(m_dial, dialChanged, box, &OV2::OV_CustomSpinBox::setValue_int);
    connect(box, &OV2::OV_CustomSpinBox::valueChanged, this, [this, box, index, changed](float value) {
        const int typed = int(value);
        const int angle = OV_Widget_directionSelector::wrap(typed);
        // A typed 270 stops here: setting the box to -90 runs this handler again, and that second
        // run informs the dial and the listeners. They never see 270.
        if (angle != typed) {
            box->setValue(float(angle));
            return;
        }
        if (index == 1)
            m_dial->setAngle1(angle);
        else
            m_dial->setAngle2(angle);
        // Typing 190 over -170 wraps back to -170, which was already reported, so the listeners
        // hear nothing.
        if (angle == m_reported[index - 1])
            return;
        // Stored before the signal, so that a listener that sets the angle again is compared with
        // the current value.
        m_reported[index - 1] = angle;
        emit(this->*changed)(angle);
    });
    connect(m_dial, dialEdited, this, edited);
    connect(box, &OV2::OV_CustomSpinBox::valueEdited, this, [this, edited](float oldValue, float newValue) {
        // Both ends are wrapped before they are compared: going from -90 to 270 is the same
        // direction and no edit.
        const int before = OV_Widget_directionSelector::wrap(int(oldValue));
        const int after = OV_Widget_directionSelector::wrap(int(newValue));
        if (before != after)
            emit(this->*edited)(before, after);
    });
}

int AnglesSelectorWidget::angle1() const
{
    return int(m_box1->value());
}

int AnglesSelectorWidget::angle2() const
{
    return int(m_box2->value());
}

void AnglesSelectorWidget::setAngle1(int value, bool emitSignals)
{
    // Only this widget's own signals are blocked. The box still signals, so the dial follows and
    // the angle is noted as reported: a silent change is not announced later. The earlier state is
    // put back so that a block set by the caller survives.
    const bool wasBlocked = signalsBlocked();
    if (!emitSignals)
        blockSignals(true);
    m_box1->setValue(float(value));
    blockSignals(wasBlocked);
}

void AnglesSelectorWidget::setAngle2(int value, bool emitSignals)
{
    const bool wasBlocked = signalsBlocked();
    if (!emitSignals)
        blockSignals(true);
    m_box2->setValue(float(value));
    blockSignals(wasBlocked);
}

void AnglesSelectorWidget::setColors(const QColor& end, const QColor& opposite)
{
    m_dial->setColors(end, opposite);
}

void AnglesSelectorWidget::setMode(int mode)
{
    m_dial->setMode(mode);
    // The second angle keeps its value while its row is hidden, and can still be read and set.
    if (mode == OV_Widget_directionSelector::OneHand || mode == OV_Widget_directionSelector::NoHand)
        m_angle2Widget->hide();
}

QStringList AnglesSelectorWidget::commandNames(const QString& prefix)
{
    // The prefix "Light" gives "Light / Direction 1"; an empty one gives "Direction 1" without the
    // separator.
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    return {base + QStringLiteral("Direction 1"), base + QStringLiteral("Direction 2")};
}

void AnglesSelectorWidget::setLearnableNames(const QString& prefix, bool withOsc)
{
    const QStringList names = commandNames(prefix);
    m_box1->setLearnableName(names[0], withOsc);
    m_box2->setLearnableName(names[1], withOsc);
}

bool AnglesSelectorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool control = qobject_cast<QAbstractSpinBox*>(watched) || qobject_cast<QComboBox*>(watched);
    // Over a box without focus the wheel must not change the angle. Returning true keeps the event
    // from the box, and ignoring it lets Qt offer it to the parent, so that a surrounding scroll
    // area can still scroll.
    if (control && widget && !widget->hasFocus()) {
        event->ignore();
        return true;
    }
    return false;
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<AnglesSelectorWidget>& group, AnglesSelectorWidget*)
{
    // The copy is silent: a target that announced its new angle would look like a source of a
    // further copy.
    group.addCopyFunction(&AnglesSelectorWidget::angle1Changed,
                          [](const AnglesSelectorWidget& s, AnglesSelectorWidget& t) { t.setAngle1(s.angle1(), false); });
    group.addCopyFunction(&AnglesSelectorWidget::angle2Changed,
                          [](const AnglesSelectorWidget& s, AnglesSelectorWidget& t) { t.setAngle2(s.angle2(), false); });
}

} // namespace OV2
