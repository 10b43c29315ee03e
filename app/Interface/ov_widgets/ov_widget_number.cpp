/*
 * Lays out a number box and a multiplier box in one row and presents their float contents as whole
 * numbers. A change in either box goes out as the same valueChanged, without a number, so a
 * listener reads the state back. Edits travel separately and carry the old and the new number. One
 * flag, m_multiplierEnabled, decides whether the multiplier is shown, can be set, is listed by
 * values() and takes part in group copying.
 */
#include "app/Interface/ov_widgets/ov_widget_number.h"

#include "app/Interface/ov_widgets/editorressourceclient.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "src/ressource/ressourceclient.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* kStyle = "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; "
                     "border-radius: 2px; font-size: 11px; padding-left: 1px; }\n"
                     "QAbstractSpinBox:disabled { color: #80FFFFFF; }";

// Both boxes start with the range 1 to 3, which holds until the owner sets another.
OV2::LearnableSpinBox* integerBox(QWidget* parent, const char* name)
{
    auto* box = new OV2::LearnableSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(42, 20);
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    box->setAccelerated(false);
    box->setMinimum(1.f);
    box->setMaximum(3.f);
    return box;
}

// With the range 1 to 3, 7 becomes 3 and 0 becomes 1. The lower bound is applied last, so it wins
// if the bounds are ever crossed: 4 with a minimum of 5 and a maximum of 3 gives 5.
int clampedInto(int v, float minimum, float maximum)
{
    return std::max(std::min(v, int(maximum)), int(minimum));
}

} // namespace

OV_Widget_Number::OV_Widget_Number(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    setObjectName(QStringLiteral("OV_Widget_Number"));
    resize(270, 22);
    setMinimumSize(270, 22);
    setMaximumSize(270, 32);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QString::fromLatin1(kStyle));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_5"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, -1, 11, -1);
    outer->addLayout(inner);
    auto* settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("widget_settingsToHide"));
    settings->setFixedHeight(22);
    inner->addWidget(settings);
    auto* row = new QHBoxLayout(settings);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("subtitle"), settings);
    m_label->setObjectName(QStringLiteral("label_subtitle"));
    m_label->setMinimumWidth(94);
    m_label->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    m_number = integerBox(settings, "sb_number");
    m_multiplierFrame = new QFrame(settings);
    m_multiplierFrame->setObjectName(QStringLiteral("frame_multiplier"));
    auto* frameRow = new QHBoxLayout(m_multiplierFrame);
    frameRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    frameRow->setContentsMargins(6, 0, 0, 0);
    auto* x = new QLabel(QStringLiteral("X"), m_multiplierFrame);
    x->setObjectName(QStringLiteral("label"));
    x->setMinimumWidth(10);
    x->setAlignment(Qt::AlignCenter);
    x->setStyleSheet(QStringLiteral("color : #cccccc;\nfont-size : 12px;"));
    m_multiplier = integerBox(m_multiplierFrame, "sb_multiplier");
    frameRow->addWidget(x);
    frameRow->addWidget(m_multiplier);
    row->addWidget(m_label);
    row->addWidget(m_number);
    row->addWidget(m_multiplierFrame);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Called from the constructor, this runs this class's version even if a derived class
    // overrides it.
    connectControls();
    m_editorName = QStringLiteral("number");
    m_number->setMinimum(1.f);
    // Hidden to agree with m_multiplierEnabled, which starts false.
    m_multiplierFrame->hide();
    // The event filter lets this editor see the boxes' events before they do. Strong focus takes
    // in Tab and click but not the wheel, so scrolling over a box does not give it the focus.
    for (OV2::LearnableSpinBox* box : {m_number, m_multiplier}) {
        box->installEventFilter(this);
        box->setFocusPolicy(Qt::StrongFocus);
    }
    // The callback holds a bare pointer to this editor, which owns the client. Numbers that come
    // in this way pass through setValue and so are clamped like others.
    m_client = OV2::makeEditorIntClient(this, [this](int v) { setValue(v); });
}

// Defined here because the header only forward-declares RessourceClient, and destroying the
// unique_ptr needs the complete type.
OV_Widget_Number::~OV_Widget_Number() = default;

void OV_Widget_Number::connectControls()
{
    connect(m_number, &OV2::OV_CustomSpinBox::valueChanged_int, this, &OV_Widget_Number::onValueChanged);
    // Edits are reported apart from changes, so a listener can record the step from old to new.
    // The casts cut off any fraction.
    connect(m_number, &OV2::OV_CustomSpinBox::valueEdited, this,
            [this](float oldValue, float newValue) { emit valueEdited(int(oldValue), int(newValue)); });
    connect(m_multiplier, &OV2::OV_CustomSpinBox::valueChanged_int, this, &OV_Widget_Number::onValueChanged);
    connect(m_multiplier, &OV2::OV_CustomSpinBox::valueEdited, this,
            [this](float oldValue, float newValue) { emit multiplierEdited(int(oldValue), int(newValue)); });
}

void OV_Widget_Number::onValueChanged(int)
{
    emit valueChanged();
}

int OV_Widget_Number::value() const
{
    return int(m_number->value());
}

void OV_Widget_Number::setValue(int v)
{
    m_number->setValue(float(clampedInto(v, m_number->minimum(), m_number->maximum())));
}

int OV_Widget_Number::multiplier() const
{
    return int(m_multiplier->value());
}

void OV_Widget_Number::setMultiplier(int v)
{
    // Enable the multiplier before setting it: a number given while it is off is dropped, not kept
    // for later.
    if (!m_multiplierEnabled)
        return;
    m_multiplier->setValue(float(clampedInto(v, m_multiplier->minimum(), m_multiplier->maximum())));
}

void OV_Widget_Number::setMultiplierEnabled(bool enabled)
{
    // The state is kept in a flag because a widget's isVisible() also depends on its parents and
    // would be false before the window is shown. Switching off leaves the box's number alone, so
    // switching on again brings it back.
    m_multiplierEnabled = enabled;
    m_multiplierFrame->setVisible(enabled);
}

void OV_Widget_Number::setMinimum(int minimum)
{
    m_number->setMinimum(float(minimum));
}

void OV_Widget_Number::setMaximum(int maximum)
{
    // setValue clamps against the range in force at the time, so widen the range first. From the
    // starting range, setMaximum(8) then setValue(6) gives 6; the other way round, the value has
    // already become 3.
    m_number->setMaximum(float(maximum));
}

void OV_Widget_Number::setMultiplierRange(int minimum, int maximum)
{
    m_multiplier->setMinimum(float(minimum));
    m_multiplier->setMaximum(float(maximum));
}

void OV_Widget_Number::setLabel(const QString& label)
{
    m_label->setText(label);
}

QStringList OV_Widget_Number::commandNames(const QString& prefix)
{
    return {prefix + QStringLiteral(" / Number"), prefix + QStringLiteral(" / Multiplier")};
}

void OV_Widget_Number::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    // The indexes rely on the order in commandNames: number first, multiplier second. Both are
    // registered even while the multiplier is hidden.
    const QStringList names = commandNames(prefix);
    m_number->setLearnableName(names[0], withOscAddress);
    m_multiplier->setLearnableName(names[1], withOscAddress);
}

std::list<int> OV_Widget_Number::values()
{
    // The list has one entry or two, the number always first, so its length tells whether the
    // multiplier is on.
    std::list<int> list {value()};
    if (m_multiplierEnabled)
        list.push_back(multiplier());
    return list;
}

namespace OV2 {

// The unnamed pointer only selects this overload by type. Since valueChanged does not say which
// box changed, both numbers are copied.
void describeControlsGroup(ControlsGroup<OV_Widget_Number>& group, OV_Widget_Number*)
{
    group.addCopyFunction(&OV_EffectSubGroupProperties::valueChanged,
                          [](const OV_Widget_Number& s, OV_Widget_Number& t) {
                              // The target clamps to its own range, so grouped editors with
                              // different ranges can differ: 8 copied into a 1 to 3 editor becomes
                              // 3.
                              t.setValue(s.value());
                              if (s.isMultiplierEnabled() && t.isMultiplierEnabled())
                                  t.setMultiplier(s.multiplier());
                          });
}

} // namespace OV2
