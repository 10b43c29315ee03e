/*
 * Keeps two buttons exclusive and tells a mere change of the value from an edit by click. A button
 * that becomes checked unchecks the other one and sends valueChanged, whether a click or a setter
 * caused it. For edits, the press notes which side was checked, and the click that follows
 * compares it with the side checked now. The left button's state is taken as the value.
 */
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"

#include "app/learnableregistry.h"
#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "src/interface/learnablecontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLeftDirection = OV2::LEFT;
constexpr int kRightDirection = OV2::RIGHT;

const char* kToggleStyle = "QPushButton#pb_right { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }";

OV2::LearnablePushButton* toggleButton(QWidget* parent, const char* name, const char* text, bool checked)
{
    OV2::LearnablePushButton* button = OV2::choiceButton(parent, name, QSize(76, 20), true, checked);
    button->setText(QString::fromLatin1(text));
    return button;
}

} // namespace

OV_Widget_textToggle::OV_Widget_textToggle(QWidget* parent) : QWidget(parent)
{
    OV2::setUpRowEditor(this, "OV_Widget_textToggle", 24, 22, 24,
                        QLatin1String(OV2::kChoiceButtonsStyle) + QLatin1String(kToggleStyle));
    const OV2::SettingsRow r = OV2::buildSettingsRow(this, "verticalLayout", 0, 0, QStringLiteral("subtitle"));
    QWidget* settings = r.settings;
    QHBoxLayout* row = r.row;
    m_label = r.label;
    m_left = toggleButton(settings, "pb_left", "labelLeft", true);
    m_right = toggleButton(settings, "pb_right", "labelRight", false);
    row->addWidget(m_label);
    row->addWidget(m_left);
    row->addWidget(m_right);

    for (OV2::LearnablePushButton* button : {m_left, m_right}) {
        connect(button, &QPushButton::toggled, this, &OV_Widget_textToggle::onButtonToggled);
        // Qt sends pressed before a click toggles the button and clicked after it, so the side
        // stored here is still the old one.
        connect(button, &QPushButton::pressed, this, [this] { m_leftAtPress = isChecked(); });
        connect(button, &QPushButton::clicked, this, &OV_Widget_textToggle::onButtonClicked);
    }
}

void OV_Widget_textToggle::onButtonClicked(bool)
{
    const bool leftNow = isChecked();
    // Clicking right while left is checked stores true at the press and reads false here, which
    // sends valueEdited with LEFT and RIGHT.
    if (leftNow == m_leftAtPress)
        return;
    const auto direction = [](bool left) { return OV2::Direction(left ? kLeftDirection : kRightDirection); };
    emit valueEdited(direction(m_leftAtPress), direction(leftNow));
    m_leftAtPress = leftNow;
}

void OV_Widget_textToggle::onButtonToggled(bool checked)
{
    // The uncheck half of a move is dropped, so one move sends one valueChanged.
    if (!checked)
        return;
    // Relies on sender(), so this must run only as a slot of the two buttons.
    OV2::LearnablePushButton* other = sender() == m_left ? m_right : m_left;
    {
        // Blocked, the uncheck sends no toggled to anyone. It comes before valueChanged, so
        // listeners find both buttons settled.
        const QSignalBlocker blocker(other);
        other->setChecked(false);
    }
    emit valueChanged();
}

bool OV_Widget_textToggle::isChecked() const
{
    return m_left->isChecked();
}

bool OV_Widget_textToggle::isRightChecked() const
{
    return m_right->isChecked();
}

void OV_Widget_textToggle::setChecked(bool left)
{
    // The call that checks a button sends the single valueChanged, the other one sends none.
    // Setting the side that is already checked sends nothing.
    m_left->setChecked(left);
    m_right->setChecked(!left);
}

void OV_Widget_textToggle::setCheckedInverted(bool right)
{
    m_left->setChecked(!right);
    m_right->setChecked(right);
}

void OV_Widget_textToggle::setTexts(const QString& left, const QString& right)
{
    m_left->setText(left);
    m_right->setText(right);
}

void OV_Widget_textToggle::setLabel(const QString& label)
{
    m_label->setText(label);
}

QStringList OV_Widget_textToggle::commandNames(const QString& prefix, const QString& textLeft,
                                               const QString& textRight)
{
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    return {base + textLeft, base + textRight};
}

void OV_Widget_textToggle::setLearnableNames(const QString& prefix, const QString& textLeft, const QString& textRight,
                                             bool withOscAddress)
{
    const QStringList names = commandNames(prefix, textLeft, textRight);
    // The order of commandNames matters here: the left name comes first.
    OV2::learnableRegistry().registerButton(m_left, names[0], withOscAddress);
    OV2::learnableRegistry().registerButton(m_right, names[1], withOscAddress);
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_textToggle>& group, OV_Widget_textToggle*)
{
    // Copies through setChecked, which is silent when the target already matches, so a copy back
    // to the source sends no further valueChanged.
    group.addCopyFunction(&OV_Widget_textToggle::valueChanged,
                          [](const OV_Widget_textToggle& s, OV_Widget_textToggle& t) { t.setChecked(s.isChecked()); });
}

} // namespace OV2
