/*
 * Builds one category row from a checkbox, an icon, a name, a randomise button and a presets
 * button inside a styled frame. The row has two independent states, effect focus and toggled, each
 * shown through a dynamic property that the style sheets select on. A change made at the checkbox
 * takes the focus, restyles the row and emits toggledChanged, and a click also emits
 * toggledEdited; setToggled shows a state without emitting either. setEffectType gives the row its
 * texts, object names, pictures and learnable addresses. Presets and randomising go through the
 * SequenceManager to the effects backend of the current group.
 */
#include "app/Effects/effecttogglewidget.h"

#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/learnableregistry.h"
#include "app/presets/presetsmenu.h"
#include "app/presets/presettarget.h"
#include "app/sequences/sequencemanager.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/learnmodeswitch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

// Q_INIT_RESOURCE has to be used outside any namespace, which is why this stands before OV2 is
// opened. It runs before the constructor sets sheets that name pictures under :/icones.
static void initEffectsResources()
{
    Q_INIT_RESOURCE(effectspanel);
}

namespace OV2 {

namespace {

// The name serves as the label, as part of the object names and learnable addresses and, in lower
// case, as the icon's file name, so changing one changes all of these. The group appears in the
// toggle's address.
struct CategoryRow
{
    const char* name;
    const char* group;
};

// By category value.
const CategoryRow categoryRows[] = {
    {"Border", "Outline"},        {"Line", "Outline"},     {"Color", "Filling"},
    {"Special", "Filling"},       {"Snake", "Filling"},    {"Rotation", "Transformation"},
    {"Structure", "Transformation"},
};

// The category value is the index, so the table must keep the order of EffectType. 2 gives Color
// in Filling; -1 or 7 gives null, which callers treat as an unknown category.
const CategoryRow* categoryRow(EffectType type)
{
    const int t = int(type);
    return t >= 0 && t < int(std::size(categoryRows)) ? &categoryRows[t] : nullptr;
}

// A widget not polished yet is polished with its current sheet and
// properties when it is first shown.
void repolish(QWidget* widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Setting a dynamic property does not make Qt evaluate selectors such as [effectFocus="true"]
    // again; taking the style off and putting it back does.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Runs on the GUI thread: at once there, queued from another thread.
void onGuiThread(QObject* context, std::function<void()> function)
{
    // A queued call is dropped by Qt if context is destroyed before it runs.
    QMetaObject::invokeMethod(context, std::move(function));
}

} // namespace

} // namespace OV2

using namespace OV2;

QString EffectToggleWidget::categoryName(EffectType type)
{
    const CategoryRow* row = categoryRow(type);
    return row ? QString::fromLatin1(row->name) : QStringLiteral("undefined");
}

QString EffectToggleWidget::categoryGroup(EffectType type)
{
    const CategoryRow* row = categoryRow(type);
    return row ? QString::fromLatin1(row->group) : QStringLiteral("undefined");
}

// Leaves the row without a category: the tool tip, final label and learnable addresses come with
// setEffectType.
EffectToggleWidget::EffectToggleWidget(QWidget* parent) : QWidget(parent)
{
    initEffectsResources();
    setObjectName(QStringLiteral("EffectToggleWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(138, 30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The minimum and maximum heights are equal, so a layout can only stretch the row in width.
    setMinimumSize(138, 30);
    setMaximumSize(400000, 30);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("widget"));
    m_frame->setAttribute(Qt::WA_StyledBackground);
    // The #widget selectors match the object name set above, so the two must change together.
    // effectFocus is the property written by setEffectFocus.
    m_frame->setStyleSheet(QStringLiteral("#widget { background-color: #454545; }"
                                          "#widget[effectFocus=\"true\"] { background-color: #656565;"
                                          " border-left: 3px solid #ffb11b; }"));
    outer->addWidget(m_frame);
    auto* row = new QHBoxLayout(m_frame);
    row->setSpacing(6);
    row->setContentsMargins(7, 0, 9, 0);

    m_toggle = new LearnablePushButton(m_frame);
    m_toggle->setObjectName(QStringLiteral("pb_toggle"));
    m_toggle->setCheckable(true);
    m_toggle->setFixedSize(20, 20);
    m_toggle->setIconSize(QSize(20, 20));
    m_icon = new QPushButton(m_frame);
    m_icon->setObjectName(QStringLiteral("pb_effectIcon"));
    m_icon->setFixedSize(16, 16);
    m_icon->setIconSize(QSize(16, 16));
    m_name = new QPushButton(QStringLiteral("Border"), m_frame);
    m_name->setObjectName(QStringLiteral("pb_effectName"));
    m_name->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    QFont bold = m_name->font();
    bold.setWeight(75);
    m_name->setFont(bold);
    m_random = new LearnablePushButton(m_frame);
    m_random->setObjectName(QStringLiteral("pb_random"));
    m_random->setFixedSize(20, 20);
    m_random->setIconSize(QSize(13, 13));
    m_random->setToolTip(QString());
    m_presets = new QPushButton(m_frame);
    m_presets->setObjectName(QStringLiteral("pb_presets"));
    m_presets->setFixedSize(10, 14);
    m_presets->setIconSize(QSize(10, 14));
    // The casts give the braced list a single element type, and its order is the order from left
    // to right.
    for (QWidget* w : {static_cast<QWidget*>(m_toggle), static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_name),
                       static_cast<QWidget*>(m_random), static_cast<QWidget*>(m_presets)})
        row->addWidget(w);

    // toggled fires on any change of the checked state, clicked only for a click or a call of
    // click(). On a click Qt emits toggled first, so toggledChanged goes out before toggledEdited.
    connect(m_toggle, &QPushButton::toggled, this, &EffectToggleWidget::onButtonActivateToggled);
    connect(m_toggle, &QPushButton::clicked, this, &EffectToggleWidget::onButtonActivateClicked);
    connect(m_icon, &QPushButton::clicked, this, &EffectToggleWidget::onClicked);
    connect(m_name, &QPushButton::clicked, this, &EffectToggleWidget::onClicked);
    connect(m_presets, &QPushButton::clicked, this, &EffectToggleWidget::onPresetsClicked);
    connect(m_random, &QPushButton::clicked, this, &EffectToggleWidget::onRandomClicked);

    // Randomising is a command for controllers: the button shows in learn mode.
    m_random->hide();
    learnableRegistry().onLearningChanged(this, [this] { m_random->setVisible(LearnModeSwitch::anyLearningActive()); });
    // Push buttons accept mouse events, so a double-click on the icon or name would not reach
    // mouseDoubleClickEvent of the row; the filter catches it.
    m_icon->installEventFilter(this);
    m_name->installEventFilter(this);
    // The buttons' looks that no category changes are set once; each sheet
    // with images reads its pictures anew when it is set.
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none;"
                                           " image: url(:/icones/checkbox/checkbox_off_v2.png); }"
                                           "QPushButton:checked { image: url(:/icones/checkbox/checkbox_on_v2.png); }"));
    m_name->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: white;"
                                         " text-align: left; font-weight: bold; }"));
    m_random->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none;"
                                           " image: url(:/icones/effects/dice_26x26_c4c4c4.png); }"
                                           "QPushButton:hover { image: url(:/icones/effects/dice_26x26_ffffff.png); }"));
    m_presets->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none;"
                       " image: url(:/icones/effects/lightning_20x28.png); }"
                       "QPushButton:hover { image: url(:/icones/effects/lightning_20x28_hovered.png); }"));
    // The icon's sheet waits for the category (or the first polish), so
    // that it is set once.
    setToggled(false);
}

EffectToggleWidget::~EffectToggleWidget() = default;

QPushButton* EffectToggleWidget::checkbox() const
{
    return m_toggle;
}

QPushButton* EffectToggleWidget::randomButton() const
{
    return m_random;
}

// The checkbox is the only store of the state; the effectToggled properties merely follow it for
// the style sheets.
bool EffectToggleWidget::isToggled() const
{
    return m_toggle->isChecked();
}

// For Border the object names become borderToggleWidget, pb_toggleBorder, pb_borderPresets and
// pb_borderRandom; the toggle keeps the capital letter, the others use lower case.
void EffectToggleWidget::setEffectType(EffectType type)
{
    m_effectType = type;
    const QString name = categoryName(type);
    const QString group = categoryGroup(type);
    const QString lower = name.toLower();
    m_presets->setToolTip(name + QStringLiteral(" presets"));
    setObjectName(lower + QStringLiteral("ToggleWidget"));
    m_toggle->setObjectName(QStringLiteral("pb_toggle") + name);
    m_presets->setObjectName(QStringLiteral("pb_") + lower + QStringLiteral("Presets"));
    m_random->setObjectName(QStringLiteral("pb_") + lower + QStringLiteral("Random"));
    // An unknown category still gets names built from "undefined", but no learnable addresses.
    if (categoryRow(type)) {
        LearnableRegistry& learnables = learnableRegistry();
        // Border gives "SelectedSeq / SelectedGroup / Outline / Border / Toggle". The randomise
        // address below leaves out the group part.
        learnables.registerButton(
            m_toggle, QStringLiteral("SelectedSeq / SelectedGroup / %1 / %2 / Toggle").arg(group, name), true);
        learnables.registerButton(
            m_random, QStringLiteral("SelectedSeq / SelectedGroup / %1 / Randomize").arg(name), true);
    }
    m_name->setText(name);
    restyle();
}

bool EffectToggleWidget::event(QEvent* event)
{
    // The row is polished before its children: the icon is polished once,
    // with its sheet.
    if (event->type() == QEvent::Polish && !m_iconStyled)
        restyle();
    return QWidget::event(event);
}

void EffectToggleWidget::restyle()
{
    // Tells event() that the icon has its sheet, so a later polish of the row does not set it
    // again.
    m_iconStyled = true;
    const QString lower = categoryName(m_effectType).toLower();
    const bool known = categoryRow(m_effectType) != nullptr;
    const QString icon = known ? lower : QStringLiteral("border");
    // arg() replaces every %1, so Snake reads snake_32x32_off.png and snake_32x32_on.png. An
    // unknown category gets a transparent button without a picture.
    m_icon->setStyleSheet(
        known ? QStringLiteral("QPushButton { background: transparent; border: none;"
                               " image: url(:/icones/effects/%1_32x32_off.png); }"
                               "QPushButton[effectToggled=\"true\"] { image: url(:/icones/effects/%1_32x32_on.png); }")
                    .arg(icon)
              : QStringLiteral("QPushButton { background: transparent; border: none; }"));
    // Makes the new sheet take account of an effectToggled value set earlier.
    repolish(m_icon);
}

void EffectToggleWidget::setEffectFocus(bool active)
{
    // Setting the same state again emits nothing. The member is updated before the signal, so a
    // listener that calls back with the same value ends here.
    if (active == m_hasEffectFocus)
        return;
    m_hasEffectFocus = active;
    m_frame->setProperty("effectFocus", active);
    repolish(m_frame);
    emit effectFocusChanged(active);
}

void EffectToggleWidget::setToggled(bool toggled)
{
    // The call may be queued from another thread, so the closure checks that the row still exists.
    QPointer<EffectToggleWidget> self(this);
    onGuiThread(this, [self, toggled] {
        if (!self)
            return;
        {
            // Without the blocker, setChecked would run onButtonActivateToggled, and merely
            // showing a state would take the focus and emit toggledChanged.
            const QSignalBlocker quiet(self->m_toggle);
            if (self->m_toggle->isChecked() != toggled)
                self->m_toggle->setChecked(toggled);
        }
        // Done even when the checkbox already matches: after a click it has changed by itself, and
        // only the icon and frame still need the new state.
        for (QWidget* w : {static_cast<QWidget*>(self->m_icon), self->m_frame}) {
            w->setProperty("effectToggled", toggled);
            repolish(w);
        }
    });
}

// A single click on the icon or name selects the category and leaves its toggle alone.
void EffectToggleWidget::onClicked()
{
    setEffectFocus(true);
}

void EffectToggleWidget::onButtonActivateToggled(bool checked)
{
    // The focus and the look are settled before the signal, so listeners of toggledChanged find
    // the row focused and restyled. setToggled does not lead back here, as it blocks the
    // checkbox's signals.
    setEffectFocus(true);
    setToggled(checked);
    emit toggledChanged(checked);
}

void EffectToggleWidget::onButtonActivateClicked(bool checked)
{
    emit toggledEdited(checked);
}

void EffectToggleWidget::onPresetsClicked()
{
    setEffectFocus(true);
    if (!SequenceManager::exists())
        return;
    // Preset types are numbered one above the categories: Border, 0, asks for 1 and Structure, 6,
    // asks for 7.
    const int presetType = int(m_effectType) + 1;
    // The menu position is 100 pixels left of the row, level with its top edge, in screen
    // coordinates.
    const QPoint at = mapToGlobal(QPoint(-100, 0));
    SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([presetType, at](OV_GroupContent& group) {
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        // A group without a backend and a backend without a target for this type both end without
        // a menu; the row has taken the focus all the same.
        if (PresetTarget* target = effects ? effects->presetTarget(presetType) : nullptr)
            PresetsMenu::open(at, PresetType(presetType), target);
    });
}

void EffectToggleWidget::onRandomClicked()
{
    QPointer<EffectToggleWidget> self(this);
    onGuiThread(this, [self] {
        // Further requests are dropped, not queued, while a randomisation is still running.
        if (!self || self->m_randomizing || !SequenceManager::exists())
            return;
        const int presetType = int(self->m_effectType) + 1;
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([self, presetType](OV_GroupContent& group) {
            GroupEffectsBackend* effects = group.groupEffectsBackend();
            PresetTarget* target = effects ? effects->presetTarget(presetType) : nullptr;
            // Leaves before the flag is set; set earlier, it would never be cleared and would
            // block the button for good.
            if (!target)
                return;
            // Set before the call, so that a completion arriving from within randomize is not
            // overwritten afterwards.
            self->m_randomizing = true;
            target->randomize(true, [self] {
                // The row may be gone when the completion comes, so qApp serves as the context and
                // the row is tested on the GUI thread.
                onGuiThread(qApp, [self] {
                    if (self)
                        self->m_randomizing = false;
                });
            });
        });
    });
}

bool EffectToggleWidget::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_icon || watched == m_name) && event->type() == QEvent::MouseButtonDblClick) {
        // click() acts like a user's click, so both toggledChanged and toggledEdited follow.
        // Returning true keeps the button from handling the double-click as another press.
        m_toggle->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Receives presses on the parts of the row that its buttons do not cover.
void EffectToggleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setEffectFocus(true);
}

void EffectToggleWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // Same effect as the event filter's branch, for a double-click beside the buttons.
    m_toggle->click();
}
