/*
 * Shows one of three choices as the checked button of an auto-exclusive row. Clicks, controllers
 * and code meet in setValue: a button's toggle reaches it through onToggled, and it rebuilds the
 * checked state and sends valueChanged. A busy flag stops the toggles it causes itself from
 * starting it again. Edits are found separately, by comparing the choice at the press with the
 * choice at the click. No choice is stored apart from the buttons; value() reads it from them.
 */
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"

#include "app/learnableregistry.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "src/interface/learnablecontrols.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* kThreeStyle =
    "QPushButton#pb_middle:checked { border-right: none; }\n"
    "QPushButton#pb_right { border-top-right-radius: 3px; border-bottom-right-radius: 3px; border-left: none; }";

} // namespace

OV_Widget_ToggleThreeChoices::OV_Widget_ToggleThreeChoices(QWidget* parent) : QWidget(parent)
{
    OV2::setUpRowEditor(this, "OV_Widget_ToggleThreeChoices", 24, 22, 24,
                        QLatin1String(OV2::kChoiceButtonsStyle) + QLatin1String(kThreeStyle));
    const OV2::SettingsRow r = OV2::buildSettingsRow(this, "verticalLayout", 0, 0, QStringLiteral("subtitle"));
    QWidget* settings = r.settings;
    QHBoxLayout* row = r.row;
    m_label = r.label;
    // Auto-exclusive buttons exclude their siblings under the same parent, so a widget of their
    // own limits the group to these three.
    auto* strip = new QWidget(settings);
    strip->setObjectName(QStringLiteral("widget"));
    // The minimum widths add up to 50 + 52 + 50 = 152 of the 156 pixels. The width is fixed, so
    // when a button is hidden the others share its room.
    strip->setFixedSize(156, 20);
    auto* buttons = new QHBoxLayout(strip);
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char* name;
        const char* text;
        int minimumWidth;
    } kinds[3] = {{"pb_left", "labelL", 50}, {"pb_middle", "labelM", 52}, {"pb_right", "labelR", 50}};
    // The buttons are made in the order of ThreeChoice, because m_buttons is indexed with the
    // enum's values.
    for (int i = 0; i < 3; ++i) {
        auto* b = new OV2::LearnablePushButton(strip);
        b->setObjectName(QString::fromLatin1(kinds[i].name));
        b->setText(QString::fromLatin1(kinds[i].text));
        b->setMinimumSize(kinds[i].minimumWidth, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(16, 16));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        buttons->addWidget(b);
        m_buttons[i] = b;
    }
    // Checked before the signals are connected, so construction sends no valueChanged.
    m_buttons[Left]->setChecked(true);
    row->addWidget(m_label);
    row->addWidget(strip);

    for (OV2::LearnablePushButton* b : m_buttons) {
        connect(b, &QPushButton::toggled, this, &OV_Widget_ToggleThreeChoices::onToggled);
        connect(b, &QPushButton::pressed, this, [this] { m_previousValue = value(); });
        connect(b, &QPushButton::clicked, this, &OV_Widget_ToggleThreeChoices::onClicked);
    }
}

void OV_Widget_ToggleThreeChoices::onToggled()
{
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) {
        qWarning() << "OV_Widget_ToggleThreeChoices: Invalid button";
        return;
    }
    // The choice is found by object name, so these must match the names given in the constructor;
    // any other name counts as left. A check unchecks the previous button first: moving from left
    // to middle runs this for left, then for middle, and the later call decides.
    if (b->objectName() == QLatin1String("pb_middle"))
        setValue(Middle);
    else if (b->objectName() == QLatin1String("pb_right"))
        setValue(Right);
    else
        setValue(Left);
}

void OV_Widget_ToggleThreeChoices::onClicked()
{
    const ThreeChoice now = value();
    // Pressing middle while left is checked stores Left; the click then reads Middle and sends
    // valueEdited(0, 1).
    if (now == m_previousValue)
        return;
    const ThreeChoice old = m_previousValue;
    m_previousValue = now;
    emit valueEdited(old, now);
}

ThreeChoice OV_Widget_ToggleThreeChoices::value() const
{
    if (m_buttons[Middle]->isChecked())
        return Middle;
    if (m_buttons[Right]->isChecked())
        return Right;
    // Also the answer while setValue has every button unchecked.
    return Left;
}

void OV_Widget_ToggleThreeChoices::setValue(ThreeChoice choice)
{
    // Still set while valueChanged is sent, so a listener that calls setValue from that signal is
    // ignored.
    if (m_busy)
        return;
    // The choice indexes m_buttons below, so a number cast to the enum must be within 0 to 2.
    if (choice != Left && choice != Middle && choice != Right) {
        qWarning() << "OV_Widget_ToggleThreeChoices: no choice" << int(choice) << "; left is kept";
        return;
    }
    m_busy = true;
    // An auto-exclusive group keeps its checked button: uncheck them alone.
    for (OV2::LearnablePushButton* b : m_buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
    }
    m_buttons[choice]->setChecked(true);
    for (OV2::LearnablePushButton* b : m_buttons)
        b->setAutoExclusive(true);
    // Sent even when the choice was already the checked one.
    emit valueChanged();
    m_busy = false;
}

void OV_Widget_ToggleThreeChoices::setLabel(const QString& label)
{
    m_label->setText(label);
    if (label.isEmpty())
        m_label->hide();
}

void OV_Widget_ToggleThreeChoices::setTexts(const QString& left, const QString& middle, const QString& right)
{
    const QString texts[3] = {left, middle, right};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i]->setText(texts[i]);
        m_buttons[i]->setVisible(!texts[i].isEmpty());
    }
}

QStringList OV_Widget_ToggleThreeChoices::commandNames(const QString& prefix, const QStringList& texts)
{
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    QStringList names;
    for (const QString& text : texts)
        if (!text.isEmpty())
            names << base + text;
    return names;
}

void OV_Widget_ToggleThreeChoices::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    m_learnablePrefix = prefix;
    QStringList texts;
    // The names come from the texts shown now, so setTexts has to run first; otherwise the
    // constructor's texts are registered.
    for (const OV2::LearnablePushButton* b : m_buttons)
        texts << b->text();
    const QStringList names = commandNames(prefix, texts);
    // Counts names, not buttons: for the texts "On", "" and "Off" there are two names, and the
    // right button takes names[1].
    int next = 0;
    for (OV2::LearnablePushButton* b : m_buttons)
        if (!b->text().isEmpty())
            OV2::learnableRegistry().registerToggle(b, b, names[next++], withOscAddress);
}

OV2::LearnablePushButton* OV_Widget_ToggleThreeChoices::button(ThreeChoice choice) const
{
    return m_buttons[choice];
}
