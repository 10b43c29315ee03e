/*
 * Builds the axis row and translates button activity into signals. A change of check emits
 * parameterChanged, whether it came from a click or from code, while a click also emits the edit
 * signal of its axis. The setters add valueChanged. The m_axes array holds the buttons in the
 * order X, Y, Z, and the names, the edit signals and values() all rely on that order.
 */
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"

#include "app/learnableregistry.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "app/widgeticons.h"
#include "src/interface/learnablecontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OV_Widget_3dRotation::OV_Widget_3dRotation(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::initWidgetIcons();
    OV2::setUpRowEditor(
        this, "OV_Widget_3dRotation", 32, 0, QWIDGETSIZE_MAX,
        QStringLiteral(
            "QPushButton\n{\n\tborder : none;\n\tbackground: transparent;\n\tcolor : #cccccc;\n\tqproperty-iconSize: 16px;\n}\n"));
    const OV2::SettingsRow r = OV2::buildSettingsRow(this, "verticalLayout_3", 0, 6, QStringLiteral("Axis"));
    QWidget* settings = r.settings;
    QHBoxLayout* row = r.row;
    QLabel* label = r.label;
    label->setFixedWidth(75);
    row->addWidget(label);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const QIcon icon = OV2::checkBoxIcon();
    const char* names[3] = {"xBtn", "yBtn", "zBtn"};
    const char* texts[3] = {"X  ", "Y  ", "Z  "};
    for (int i = 0; i < 3; ++i) {
        auto* b = new OV2::LearnablePushButton(settings);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setText(QString::fromLatin1(texts[i]));
        b->setFixedWidth(35);
        b->setFocusPolicy(Qt::NoFocus);
        // Mirrors the button, which puts the check picture to the right of the letter.
        b->setLayoutDirection(Qt::RightToLeft);
        if (i == 0)
            b->setStyleSheet(QStringLiteral("spacing: 5px;"));
        b->setIcon(icon);
        b->setCheckable(true);
        // X alone starts checked. This runs before connectControls, so the starting state is not
        // reported as a change.
        b->setChecked(i == 0);
        if (i > 0)
            row->addItem(new QSpacerItem(19, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        row->addWidget(b);
        m_axes[i] = b;
    }
    // Needs m_axes filled. Called from the constructor, the virtual call resolves to this class's
    // version, even for an object of a derived class.
    connectControls();
    m_editorName = QStringLiteral("3dRotation");
}

void OV_Widget_3dRotation::connectControls()
{
    // Indexed like m_axes: entry i must be the edit signal of button i.
    void (OV_Widget_3dRotation::*edited[3])(bool, bool) = {&OV_Widget_3dRotation::applyOnXEdited,
                                                            &OV_Widget_3dRotation::applyOnYEdited,
                                                            &OV_Widget_3dRotation::applyOnZEdited};
    for (int i = 0; i < 3; ++i) {
        connect(m_axes[i], &QPushButton::toggled, this, &OV_EffectSubGroupProperties::parameterChanged);
        const auto signal = edited[i];
        // Qt emits clicked after the check has moved, so the old state is the opposite of the new
        // one: clicking X while it is on emits applyOnXEdited(true, false). setChecked does not
        // emit clicked, so the setters make no edit.
        connect(m_axes[i], &QPushButton::clicked, this, [this, signal](bool checked) { emit(this->*signal)(!checked, checked); });
    }
}

bool OV_Widget_3dRotation::isXChecked() const
{
    return m_axes[0]->isChecked();
}

bool OV_Widget_3dRotation::isYChecked() const
{
    return m_axes[1]->isChecked();
}

bool OV_Widget_3dRotation::isZChecked() const
{
    return m_axes[2]->isChecked();
}

// Emits valueChanged even when the check already had this state; parameterChanged comes first, and
// only if the check moved. The Y and Z setters work alike.
void OV_Widget_3dRotation::setXChecked(bool checked)
{
    m_axes[0]->setChecked(checked);
    emit valueChanged();
}

void OV_Widget_3dRotation::setYChecked(bool checked)
{
    m_axes[1]->setChecked(checked);
    emit valueChanged();
}

void OV_Widget_3dRotation::setZChecked(bool checked)
{
    m_axes[2]->setChecked(checked);
    emit valueChanged();
}

QStringList OV_Widget_3dRotation::commandNames(const QString& prefix)
{
    const QString base = prefix.isEmpty() ? QStringLiteral("Axis") : prefix + QStringLiteral(" / Axis");
    return {base + QLatin1Char('X'), base + QLatin1Char('Y'), base + QLatin1Char('Z')};
}

// Takes its names from commandNames, so a list built from that static method matches what is
// registered here.
void OV_Widget_3dRotation::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    const QStringList names = commandNames(prefix);
    for (int i = 0; i < 3; ++i)
        OV2::learnableRegistry().registerButton(m_axes[i], names[i], withOscAddress);
}

std::list<int> OV_Widget_3dRotation::values()
{
    return {isXChecked() ? 1 : 0, isYChecked() ? 1 : 0, isZChecked() ? 1 : 0};
}

// Goes straight to the buttons, not through the setters, so valueChanged is not emitted. Each axis
// that was on emits parameterChanged once: with X and Z on, that makes two.
void OV_Widget_3dRotation::reset()
{
    for (OV2::LearnablePushButton* b : m_axes)
        b->setChecked(false);
}
