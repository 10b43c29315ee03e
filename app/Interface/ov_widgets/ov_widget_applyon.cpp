/*
 * Builds the "Apply on" row and splits changes of its two checks into two kinds of signal. Both
 * kinds hang on the toggled signal of a button: the Changed signal goes out on each toggle, the
 * Edited signal only when m_settingFromCode is clear. The setters raise that flag through
 * setChecked while they move a check, and reset() uses the setters, so neither counts as an edit.
 */
#include "app/Interface/ov_widgets/ov_widget_applyon.h"

#include "app/learnableregistry.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "app/widgeticons.h"
#include "src/interface/learnablecontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes one check button with its picture on the right of the button. The starting state is set
// before anything is connected to the button, so it is not reported.
OV2::LearnablePushButton* checkButton(QWidget* parent, const char* name, bool checked)
{
    auto* button = new OV2::LearnablePushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMaximumWidth(40);
    button->setFocusPolicy(Qt::NoFocus);
    button->setLayoutDirection(Qt::RightToLeft);
    button->setIcon(OV2::checkBoxIcon());
    button->setCheckable(true);
    // Both buttons share one parent, where auto-exclusive buttons would uncheck each other; here
    // both, one or neither may be checked.
    button->setAutoExclusive(false);
    button->setChecked(checked);
    return button;
}

} // namespace

OV_Widget_ApplyOn::OV_Widget_ApplyOn(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::initWidgetIcons();
    // Keeps a name that was set before this point.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_ApplyOn"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(270, 22);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(11, 0, 11, 0);
    outer->addLayout(column);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("widget_content"));
    // The sheet sits on the content widget and names just QPushButton, so it reaches both check
    // buttons and leaves the labels to their own sheets.
    content->setStyleSheet(
        QStringLiteral("QPushButton\n{\n\tborder : none;\n\tbackground: transparent;\n\tcolor : #dcdcdc;\n}"));
    column->addWidget(content);
    auto* row = new QHBoxLayout(content);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(6);
    row->setContentsMargins(2, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Apply on"), content);
    title->setObjectName(QStringLiteral("label_applyOn"));
    title->setFixedWidth(88);
    title->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    auto* colorLabel = new QLabel(QStringLiteral("Color "), content);
    colorLabel->setObjectName(QStringLiteral("label_color"));
    m_color = checkButton(content, "pb_applyColor", true);
    auto* specialLabel = new QLabel(QStringLiteral("Special"), content);
    specialLabel->setObjectName(QStringLiteral("label_special"));
    m_special = checkButton(content, "pb_applySpecial", false);
    row->addWidget(title);
    row->addWidget(colorLabel);
    row->addWidget(m_color);
    // The one expanding item in the row: it takes the spare width and pushes the Special pair to
    // the right edge.
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(specialLabel);
    row->addWidget(m_special);
    // Comes last, because it connects to both buttons and so needs them made.
    connectControls();
}

void OV_Widget_ApplyOn::connectControls()
{
    // A check that moved, not by a setter, is an edit: the user's click and a
    // controller's toggle alike.
    connect(m_color, &QPushButton::toggled, this, [this](bool checked) {
        // The change goes out before the edit. When the user unchecks Color, listeners get
        // applyOnColorChanged(false), then applyOnColorEdited(true, false). A toggle always flips
        // the state, so the old value is the negated new one.
        emit applyOnColorChanged(checked);
        if (!m_settingFromCode)
            emit applyOnColorEdited(!checked, checked);
    });
    connect(m_special, &QPushButton::toggled, this, [this](bool checked) {
        emit applyOnSpecialChanged(checked);
        if (!m_settingFromCode)
            emit applyOnSpecialEdited(!checked, checked);
    });
}

// The flag works because toggled is emitted inside QPushButton's setChecked, and the connected
// lambdas run before that call returns. Setting the state a button already has emits no toggle,
// hence no signal at all.
void OV_Widget_ApplyOn::setChecked(OV2::LearnablePushButton* button, bool checked)
{
    m_settingFromCode = true;
    button->setChecked(checked);
    m_settingFromCode = false;
}

void OV_Widget_ApplyOn::setApplyOnColor(bool apply)
{
    setChecked(m_color, apply);
}

void OV_Widget_ApplyOn::setApplyOnSpecial(bool apply)
{
    setChecked(m_special, apply);
}

// An empty prefix leaves out the separator too, giving "Color / Checkbox" rather than a name that
// starts with " / ".
QStringList OV_Widget_ApplyOn::commandNames(const QString& prefix)
{
    const QString base = prefix.isEmpty() ? QString() : prefix + QStringLiteral(" / ");
    return {base + QStringLiteral("Color / Checkbox"), base + QStringLiteral("Special / Checkbox")};
}

void OV_Widget_ApplyOn::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    const QStringList names = commandNames(prefix);
    // The indexes follow the order of the list in commandNames: 0 is colour, 1 is special.
    // Reordering that list would swap the names of the two buttons.
    OV2::learnableRegistry().registerButton(m_color, names[0], withOscAddress);
    OV2::learnableRegistry().registerButton(m_special, names[1], withOscAddress);
}

std::list<int> OV_Widget_ApplyOn::values()
{
    return {m_color->isChecked() ? 1 : 0, m_special->isChecked() ? 1 : 0};
}

// Reports only what moves: with both checks off, it emits applyOnColorChanged(true) and nothing
// for special.
void OV_Widget_ApplyOn::reset()
{
    setApplyOnColor(true);
    setApplyOnSpecial(false);
}
