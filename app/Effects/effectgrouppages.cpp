/*
 * Builds a tabbed page from a list of effect categories and keeps it in step with the selected
 * group of the edited sequence. Group state comes in through updateFromSelectedGroup, which sets
 * mode lists and tab icons; user choices go out through toggleCategory and onModeChosen, which
 * switch effects on the group's backend. Tabs, m_categories and m_modeLists share one index, and
 * m_refreshing keeps a refresh from being written back as a change. A separate function registers
 * placeholder commands that create the real controls when they are first needed.
 */
#include "app/Effects/effectgrouppages.h"

#include "app/Effects/effecttogglewidget.h"
#include "app/Groups/groupcontent.h"
#include "app/Interface/ov_widgets/commandpath.h"
#include "app/learnableregistry.h"
#include "src/ressource/oscmanager.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/sequences/sequencemanager.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace OV2 {

namespace {

template<class F>
void onSelectedGroup(F&& function)
{
    // With no sequence manager the function is dropped without a call, so callers can't count on
    // it having run.
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(std::forward<F>(function));
}

QIcon categoryIcon(EffectType type, bool on)
{
    // Both texts go into one arg call, which fills %1 and %2 in a single pass: a category name
    // "Fill" that is on gives :/icones/effects/fill_32x32_on.png.
    return QIcon(QStringLiteral(":/icones/effects/%1_32x32_%2.png")
                     .arg(EffectToggleWidget::categoryName(type).toLower(), on ? QStringLiteral("on")
                                                                               : QStringLiteral("off")));
}

} // namespace

EffectGroupPage::EffectGroupPage(std::vector<Category> categories, QWidget* parent)
    : QWidget(parent), m_categories(std::move(categories))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; background: #343434; }"
                                         "QTabBar::tab { background: #2a2a2a; color: #c4c4c4; padding: 4px 8px; }"
                                         "QTabBar::tab:selected { background: #454545; color: white; }"));
    layout->addWidget(m_tabs);
    for (const Category& category : m_categories) {
        auto* tab = new QWidget(m_tabs);
        auto* column = new QVBoxLayout(tab);
        column->setContentsMargins(8, 8, 8, 8);
        QComboBox* modes = nullptr;
        // A category of one effect has nothing to choose, so its list stays null and
        // selectedEffect takes that one effect instead.
        if (category.modes.size() > 1) {
            auto* label = new QLabel(tr("Mode"), tab);
            label->setStyleSheet(QStringLiteral("color: #c4c4c4;"));
            column->addWidget(label);
            modes = new QComboBox(tab);
            modes->setObjectName(EffectToggleWidget::categoryName(category.type).toLower() + QStringLiteral("Modes"));
            for (const Mode& mode : category.modes)
                modes->addItem(tr(mode.label), int(mode.effect));
            // activated is emitted for a user's choice and not for setCurrentIndex, so a refresh
            // that moves the list does not land in onModeChosen.
            connect(modes, QOverload<int>::of(&QComboBox::activated), this, &EffectGroupPage::onModeChosen);
            column->addWidget(modes);
        }
        column->addStretch(1);
        // Null is stored too, which keeps the index equal to that of the category and its tab:
        // categories with 1, 4 and 1 modes give null, a list, null.
        m_modeLists.push_back(modes);
        m_tabs->addTab(tab, categoryIcon(category.type, false), tr(category.title));
    }
}

int EffectGroupPage::indexOf(EffectType type) const
{
    for (std::size_t i = 0; i < m_categories.size(); ++i)
        if (m_categories[i].type == type)
            return int(i);
    return -1;
}

QComboBox* EffectGroupPage::modeList(EffectType type) const
{
    const int i = indexOf(type);
    return i < 0 ? nullptr : m_modeLists[std::size_t(i)];
}

// Border is also the answer for a category the page does not have; ask hasCategory first where the
// two must be told apart.
Effect EffectGroupPage::selectedEffect(EffectType type) const
{
    const int i = indexOf(type);
    if (i < 0)
        return Effect::Border;
    if (QComboBox* modes = m_modeLists[std::size_t(i)])
        return toEffect(modes->currentData().toInt());
    // A category must come with at least one mode: front() of an empty vector is undefined.
    return m_categories[std::size_t(i)].modes.front().effect;
}

void EffectGroupPage::showCategory(EffectType type)
{
    const int i = indexOf(type);
    if (i >= 0)
        m_tabs->setCurrentIndex(i);
}

EffectType EffectGroupPage::shownCategory() const
{
    const int i = m_tabs->currentIndex();
    // An index without a category, such as -1 or that of a tab added through tabs(), falls back to
    // the first category, so the page needs at least one.
    return i >= 0 && i < int(m_categories.size()) ? m_categories[std::size_t(i)].type : m_categories.front().type;
}

void EffectGroupPage::setTabIcon(int index, bool on)
{
    m_tabs->setTabIcon(index, categoryIcon(m_categories[std::size_t(index)].type, on));
}

void EffectGroupPage::updateFromSelectedGroup()
{
    // m_dirty is left as it is here: a change that arrives while the page is hidden needs
    // markDirty, or showEvent will not refresh.
    if (!isVisible())
        return;
    m_dirty = false;
    // Raised only around the call below, so the group callback has to finish before
    // onSelectedGroup returns.
    m_refreshing = true;
    onSelectedGroup([this](OV_GroupContent& group) {
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        if (!effects)
            return;
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            const Category& category = m_categories[i];
            if (QComboBox* modes = m_modeLists[i]) {
                // The first mode in list order that the group has wins. When it has none, the list
                // keeps its selection, which the next toggleCategory then uses.
                for (const Mode& mode : category.modes)
                    if (effects->hasEffect(mode.effect)) {
                        modes->setCurrentIndex(modes->findData(int(mode.effect)));
                        break;
                    }
            }
            setTabIcon(int(i), effects->isCategoryActive(category.type));
        }
    });
    m_refreshing = false;
}

void EffectGroupPage::toggleCategory(EffectType type, bool on)
{
    const int i = indexOf(type);
    if (i < 0)
        return;
    // The icon is set before the refresh check: during a refresh it still follows the state, but
    // nothing is written back to the group.
    setTabIcon(i, on);
    if (m_refreshing)
        return;
    const Effect effect = selectedEffect(type);
    onSelectedGroup([effect, on](OV_GroupContent& group) {
        if (GroupEffectsBackend* effects = group.groupEffectsBackend())
            effects->toggleEffect(effect, on, [](bool) {});
    });
}

void EffectGroupPage::onModeChosen(int)
{
    // A new mode of a category that is on replaces the effect it shows.
    QComboBox* modes = qobject_cast<QComboBox*>(sender());
    // The position of the sending list gives the category it belongs to.
    const auto it = std::find(m_modeLists.begin(), m_modeLists.end(), modes);
    if (it == m_modeLists.end() || m_refreshing)
        return;
    const Category& category = m_categories[std::size_t(it - m_modeLists.begin())];
    const Effect chosen = selectedEffect(category.type);
    onSelectedGroup([&category, chosen](OV_GroupContent& group) {
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        if (!effects || !effects->isCategoryActive(category.type))
            return;
        // The other modes go off before the chosen one comes on: with modes A, B and C, B on and C
        // chosen, A is passed over, B is switched off and C is switched on.
        for (const Mode& mode : category.modes)
            if (mode.effect != chosen && effects->hasEffect(mode.effect))
                effects->toggleEffect(mode.effect, false, [](bool) {});
        effects->toggleEffect(chosen, true, [](bool) {});
    });
}

void EffectGroupPage::showEvent(QShowEvent* event)
{
    // Qt already counts the widget as visible when this event arrives, so the update below passes
    // its isVisible check.
    QWidget::showEvent(event);
    if (m_dirty)
        updateFromSelectedGroup();
}

void standInForUnmadeControls(QObject*& owner, const QStringList& names, std::function<void()> make)
{
    auto* standIns = new QObject;
    owner = standIns;
    for (const QString& name : names) {
        const QString path = commandPathFromDisplayName(name);
        // The value goes again to the made control's own command. make
        // deletes the stand-ins and with them this handler: what it needs
        // after make is copied first.
        learnableRegistry().addOscCommand(
            path, name,
            [make, path](const QStringList&, float value) {
                const QString address = path;
                const std::function<void()> making = make;
                making();
                if (OSCCatalogue* catalogue = OSCManager::instance().catalogue())
                    catalogue->dispatch(address, value);
            },
            [path](float value) { return std::vector<OSCCatalogue::FeedbackArgs>{{path, value}}; }, standIns);
    }
    // Last: make may run now and delete the stand-ins.
    learnableRegistry().deferCommands(names, standIns, std::move(make));
}

} // namespace OV2
