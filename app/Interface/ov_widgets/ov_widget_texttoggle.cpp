#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"

#include "app/Binding/learnableregistration.h"
#include "app/Effects/effect.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "src/interface/learnablecontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLeftDirection = OV2::LEFT;
constexpr int kRightDirection = OV2::RIGHT;

const char* kToggleStyle =
    "QPushButton { border: none; background-repeat: no-repeat; background-position: center; color: #808080; "
    "background-color: #3d3d3d; border: 1px solid #111111; }\n"
    "QPushButton:checked { color: #232323; background-color: #ffb11b; }\n"
    "QPushButton:checked:disabled { background-color: #777777; }\n"
    "QPushButton:disabled { background-color: #232323; }\n"
    "QPushButton#pb_left { border-top-left-radius: 3px; border-bottom-left-radius: 3px; border-right: none; }\n"
    "QPushButton#pb_right { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }";

OV2::LearnablePushButton* toggleButton(QWidget* parent, const char* name, const char* text, bool checked)
{
    OV2::LearnablePushButton* button = OV2::choiceButton(parent, name, QSize(76, 20), true, checked);
    button->setText(QString::fromLatin1(text));
    return button;
}

} // namespace

OV_Widget_textToggle::OV_Widget_textToggle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OV_Widget_textToggle"));
    resize(270, 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumSize(0, 22);
    setMaximumSize(270, 24);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QString::fromLatin1(kToggleStyle));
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
        connect(button, &QPushButton::toggled, this, [this, button](bool checked) { onButtonToggled(button, checked); });
        connect(button, &QPushButton::pressed, this, [this] { m_leftAtPress = isChecked(); });
        // The checked button clicked again stays so: nothing changed, no edit.
        connect(button, &QPushButton::clicked, this, [this] {
            if (isChecked() == m_leftAtPress)
                return;
            emit valueEdited(m_leftAtPress ? kLeftDirection : kRightDirection,
                             isChecked() ? kLeftDirection : kRightDirection);
        });
    }
}

void OV_Widget_textToggle::onButtonToggled(OV2::LearnablePushButton* button, bool checked)
{
    if (!checked)
        return;
    OV2::LearnablePushButton* other = button == m_left ? m_right : m_left;
    {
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

void OV_Widget_textToggle::setLearnableNames(const QString& prefix, const QString& textLeft, const QString& textRight,
                                             bool withOscAddress)
{
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    OV2::registerLearnableButton(m_left, base + textLeft, withOscAddress);
    OV2::registerLearnableButton(m_right, base + textRight, withOscAddress);
}

namespace OV2 {

void describeControlsGroup(ControlsGroup<OV_Widget_textToggle>& group, OV_Widget_textToggle*)
{
    group.addCopyFunction(&OV_Widget_textToggle::valueChanged,
                          [](const OV_Widget_textToggle& s, OV_Widget_textToggle& t) { t.setChecked(s.isChecked()); });
}

} // namespace OV2
