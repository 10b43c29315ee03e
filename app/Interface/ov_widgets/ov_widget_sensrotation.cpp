/*
 * Presents a rotation direction as two exclusive buttons and separates changes from edits. Each
 * toggled button calls parameterChanged, whether the user or setDirection caused it. An edit needs
 * a press, which stores the current direction, and a click, which compares it with the new one.
 * The state is read from the left button alone.
 */
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"

#include "app/learnableregistry.h"
#include "app/Effects/effect.h"
#include "app/widgeticons.h"
#include "src/interface/learnablecontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The selectors use the object names given to the two buttons in the constructor, so a renamed
// button loses its look. The left button has no right border, which leaves a single line between
// the two.
const char* kSensStyle =
    "QPushButton { border: none; background-repeat: no-repeat; background-position: center; }\n"
    "QPushButton#directionLeft, QPushButton#directionRight { color: #808080; background-color: #3d3d3d; "
    "border: 1px solid #111111; }\n"
    "QPushButton#directionLeft:checked, QPushButton#directionRight:checked { color: #232323; "
    "background-color: #ffb11b; }\n"
    "QPushButton#directionLeft { border-top-left-radius: 3px; border-bottom-left-radius: 3px; border-right: none; }\n"
    "QPushButton#directionRight { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }\n"
    "QPushButton#directionLeft:checked:disabled, QPushButton#directionRight:checked:disabled { "
    "background-color: #777777; }\n"
    "QPushButton#directionLeft:disabled, QPushButton#directionRight:disabled { background-color: #232323; }";

OV2::LearnablePushButton* directionButton(QWidget* parent, const char* name, const char* stem, bool checked)
{
    OV2::LearnablePushButton* b = OV2::choiceButton(parent, name, QSize(76, 20), true, checked);
    QIcon icon;
    // The disabled mode gets the same images explicitly; otherwise Qt would derive a greyed
    // version from the normal ones. The stem "left" gives left_off.png and left_on.png.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        icon.addFile(QStringLiteral(":/icones/direction/%1_off.png").arg(QLatin1String(stem)), QSize(), mode, QIcon::Off);
        icon.addFile(QStringLiteral(":/icones/direction/%1_on.png").arg(QLatin1String(stem)), QSize(), mode, QIcon::On);
    }
    b->setIcon(icon);
    return b;
}

} // namespace

OV_Widget_SensRotation::OV_Widget_SensRotation(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::initWidgetIcons();
    OV2::setUpRowEditor(this, "OV_Widget_SensRotation", 24, 22, 24, QString::fromLatin1(kSensStyle));
    const OV2::SettingsRow r = OV2::buildSettingsRow(this, "verticalLayout", -1, 0, QStringLiteral("Direction"));
    QWidget* settings = r.settings;
    QHBoxLayout* row = r.row;
    QLabel* label = r.label;
    // Left starts checked, in agreement with the initial 3 in m_directionAtPress.
    m_left = directionButton(settings, "directionLeft", "left", true);
    m_right = directionButton(settings, "directionRight", "right", false);
    row->addWidget(label);
    row->addWidget(m_left);
    row->addWidget(m_right);
    // Must come after both buttons are created, since it connects to them.
    connectControls();
    m_editorName = QStringLiteral("sensRotation");
}

void OV_Widget_SensRotation::connectControls()
{
    for (OV2::LearnablePushButton* b : {m_left, m_right}) {
        connect(b, &QPushButton::toggled, this, &OV_EffectSubGroupProperties::parameterChanged);
        // Qt emits pressed before the check state changes and clicked after it. Pressing right
        // while left is checked therefore stores 3, and the click then finds 1 and reports the
        // edit from 3 to 1.
        connect(b, &QPushButton::pressed, this, [this] { m_directionAtPress = direction(); });
        connect(b, &QPushButton::clicked, this, &OV_Widget_SensRotation::onButtonClicked);
    }
}

void OV_Widget_SensRotation::onButtonClicked(bool)
{
    const int now = direction();
    if (now != m_directionAtPress)
        emit valueEdited(OV2::Direction(m_directionAtPress), OV2::Direction(now));
    // Moves the starting value forward, so a later click that came without a press would not
    // report the same switch again.
    m_directionAtPress = now;
}

int OV_Widget_SensRotation::direction() const
{
    return m_left->isChecked() ? OV2::LEFT : OV2::RIGHT;
}

// Both calls are needed: Qt refuses to uncheck the checked button of an exclusive group, so
// checking the other button is what makes the switch. No click is involved, hence no valueEdited,
// but the toggles still reach parameterChanged. Setting the present direction toggles nothing.
void OV_Widget_SensRotation::setDirection(bool right)
{
    m_left->setChecked(!right);
    m_right->setChecked(right);
}

// The prefix "Layer" gives "Layer / Direction / Left" and "Layer / Direction / Right".
// setLearnableNames relies on left coming first.
QStringList OV_Widget_SensRotation::commandNames(const QString& prefix)
{
    const QString base =
        prefix.isEmpty() ? QStringLiteral("Direction / ") : prefix + QStringLiteral(" / Direction / ");
    return {base + QStringLiteral("Left"), base + QStringLiteral("Right")};
}

void OV_Widget_SensRotation::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    const QStringList names = commandNames(prefix);
    OV2::learnableRegistry().registerButton(m_left, names[0], withOscAddress);
    OV2::learnableRegistry().registerButton(m_right, names[1], withOscAddress);
}

std::list<int> OV_Widget_SensRotation::values()
{
    // This numbering differs from direction(): left is 0 here and 3 there, while right is 1 in
    // both.
    return {m_left->isChecked() ? 0 : 1};
}
