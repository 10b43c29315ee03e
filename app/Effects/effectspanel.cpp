/*
 * Shows the group effects as seven toggle rows above a stack of three pages, and keeps both in
 * step with the group selected in the edited sequence. The rows are made at once, while the pages
 * are left as queues of build steps that run on first use, on a show or from a timer. Signals of
 * the rows pass through the panel to the page that owns the category, and user edits become
 * undoable actions on the group. Group changes come back through the notifier, the sequence
 * manager and the project load hook; they refresh the visible page and mark a hidden one. Code
 * that touches a page must first have it made, through ensureMade or one of the accessors that
 * call it.
 */
#include "app/Effects/effectspanel.h"

#include "app/Effects/effectgrouppages.h"
#include "app/Effects/ov_effectgroup_outline.h"
#include "app/Effects/effecttogglewidget.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/learnableregistry.h"
#include "app/windowservices.h"
#include "app/sequences/sequencemanager.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace OV2 {

namespace {

// Without a sequence manager the function is not called and the caller is not told, so callers set
// their results to a default beforehand.
template<class F>
void onSelectedGroup(F&& function)
{
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(std::forward<F>(function));
}

// Stacked index of each category's page, by category.
constexpr int pageIndexOf[7] = {0, 0, 1, 1, 1, 2, 2};

// Guards the fixed-size lookups: a category number is used as an index into both pageIndexOf and
// m_toggles, so a value outside 0 to 6 must be turned away first.
bool isCategory(EffectType type)
{
    return int(type) >= 0 && int(type) <= 6;
}

} // namespace

} // namespace OV2

using namespace OV2;

// With later given, the two closing steps are appended to the caller's queue, and the stack stays
// empty until the caller has run them. Without it they run before the constructor returns. The
// steps hold a bare this, so a caller with its own queue may run them only while the panel lives.
EffectsPanel::EffectsPanel(QWidget* parent, FollowProjectLoads followLoads, BuildSteps* later) : QWidget(parent)
{
    setObjectName(QStringLiteral("EffectsPanel"));
    setWindowTitle(QStringLiteral("Form"));
    resize(278, 521);
    setMinimumSize(278, 0);
    setMaximumSize(278, 16777215);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // the #EffectsPanel rule below take effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#EffectsPanel, #stackedWidget { background-color: #343434; }"
        "QScrollBar:vertical { width: 6px; background: transparent; }"
        "QScrollBar:horizontal { height: 6px; background: transparent; }"
        "QScrollBar::handle { background: #444444; border-radius: 3px; }"
        "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page"
        " { width: 0px; height: 0px; background: none; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_header = new QLabel(tr("Group Effects"), this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setMinimumHeight(30);
    m_header->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding-left: 8px;"));
    layout->addWidget(m_header);

    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("effectsToggleContainer"));
    container->setMaximumHeight(130);
    container->setAttribute(Qt::WA_StyledBackground);
    container->setStyleSheet(QStringLiteral("#effectsToggleContainer, #effectsToggleColumn1, #effectsToggleColumn2"
                                            " { background-color: #232323; }"));
    auto* columns = new QHBoxLayout(container);
    columns->setSpacing(2);
    columns->setContentsMargins(2, 2, 0, 0);
    const struct
    {
        const char* column;
        std::vector<std::pair<EffectType, const char*>> rows;
    } columnRows[] = {
        {"effectsToggleColumn1",
         {{EffectType::Border, "borderEffectToggle"},
          {EffectType::Color, "colorEffectToggle"},
          {EffectType::Snake, "snakeEffectToggle"},
          {EffectType::Structure, "structureEffectToggle"}}},
        {"effectsToggleColumn2",
         {{EffectType::Line, "lineEffectToggle"},
          {EffectType::Special, "specialEffectToggle"},
          {EffectType::Rotation, "rotationEffectToggle"}}},
    };
    // The seven rows together must fill every entry of m_toggles, since later loops call through
    // the entries without a null test.
    for (const auto& spec : columnRows) {
        auto* column = new QWidget(container);
        column->setObjectName(QString::fromLatin1(spec.column));
        column->setAttribute(Qt::WA_StyledBackground);
        auto* rows = new QVBoxLayout(column);
        rows->setSpacing(2);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const auto& [type, name] : spec.rows) {
            auto* toggle = new EffectToggleWidget(column);
            toggle->setEffectType(type);
            // The panel's name of the row; the row names its own children.
            toggle->setProperty("panelName", QString::fromLatin1(name));
            toggle->setFixedHeight(30);
            rows->addWidget(toggle);
            // Stored by category number, not by place on screen, so the row order above can change
            // without touching the lookups.
            m_toggles[std::size_t(type)] = toggle;
        }
        rows->addStretch(1);
        columns->addWidget(column);
    }
    layout->addWidget(container);
    // The rows stand two side by side; each row keeps its whole name, so
    // the panel is as wide as two of its widest row, when that is wider
    // than the panel's own width.
    int row = 0;
    for (EffectToggleWidget* toggle : m_toggles)
        row = std::max({row, toggle->minimumWidth(), toggle->minimumSizeHint().width()});
    const QMargins around = columns->contentsMargins();
    // With the margins and spacing set above this is 2 + 0 + 2 * row + 2. A widest row of 120
    // gives 244, so the panel stays at 278; a row of 150 gives 304, and the panel grows to that.
    const int width = std::max(278, around.left() + around.right() + 2 * row + columns->spacing());
    setMinimumWidth(width);
    setMaximumWidth(width);
    resize(width, height());

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(m_stack, 1);

    // The header and the rows are made now (they set the panel's width);
    // the pages when first needed: the outline page, shown first, when the
    // panel is first shown.
    BuildSteps own;
    BuildSteps& steps = later ? *later : own;
    // Each page puts its own build steps into its entry of m_late, which ensureMade runs later.
    // The index here has to agree with pageIndexOf and with the order in which connectPages fills
    // the stack.
    m_outline = new OV_EffectGroup_Outline(m_stack, &m_late[0].steps);
    m_outline->setObjectName(QStringLiteral("effectGroupOutline"));
    // Lets eventFilter catch the outline page's first show and make the page at that moment.
    m_outline->installEventFilter(this);
    m_filling = new OV_EffectGroup_Filling(m_stack, &m_late[1].steps);
    m_filling->setObjectName(QStringLiteral("effectGroupFilling"));
    m_transformation = new OV_EffectGroup_Transformation(m_stack, &m_late[2].steps);
    m_transformation->setObjectName(QStringLiteral("effectGroupTransformation"));
    steps.push_back([this] {
        nameUnmadePage(0, OV_EffectGroup_Outline::commandNames(QString::fromLatin1(OV_EffectGroup_Outline::learnBase)));
        nameUnmadePage(1, OV_EffectGroup_Filling::commandNames(QString::fromLatin1(OV_EffectGroup_Filling::learnBase)));
        nameUnmadePage(2, OV_EffectGroup_Transformation::commandNames(
                              QString::fromLatin1(OV_EffectGroup_Transformation::learnBase)));
    });
    steps.push_back([this, followLoads = std::move(followLoads)] { connectPages(followLoads); });
    if (!later)
        runBuildSteps(own);
}

// The last build step: fills the stack, wires the rows and subscribes to group changes. The order
// matters, as the rows are connected before the first one gets the focus, so that a focus signal
// from it already reaches the panel.
void EffectsPanel::connectPages(const FollowProjectLoads& followLoads)
{
    // Shown already, the panel shows the outline page as soon as the stack
    // takes it.
    if (isVisible())
        ensureMade(0);
    // The order of these three calls fixes the stack indexes 0, 1 and 2 that pageIndexOf refers
    // to.
    m_stack->addWidget(m_outline);
    m_stack->addWidget(m_filling);
    m_stack->addWidget(m_transformation);

    for (EffectToggleWidget* toggle : m_toggles) {
        const EffectType type = toggle->effectType();
        connect(toggle, &EffectToggleWidget::effectFocusChanged, this,
                [this, type](bool active) { onEffectFocusChanged(type, active); });
        // The two toggle signals take different paths: toggledChanged only passes the state on to
        // the page, while toggledEdited changes the group through an undo action.
        connect(toggle, &EffectToggleWidget::toggledChanged, this,
                [this, type](bool checked) { onEffectToggled(type, checked); });
        connect(toggle, &EffectToggleWidget::toggledEdited, this,
                [this, type](bool checked) { onEffectToggledEdited(type, checked); });
    }
    // This hook updates only the header and the rows. The one registered in whenInitialized also
    // refreshes the pages that are made.
    if (followLoads)
        followLoads(this, [this] { updateUIFromCurrentGroup(); });
    m_toggles[0]->setEffectFocus(true);

    QPointer<EffectsPanel> self(this);
    // The notifier reports on any group, so scene and render group must both match the selected
    // one. With no selected group to compare, mine stays false and nothing is refreshed.
    connect(&GroupEffectsNotifier::instance(), &GroupEffectsNotifier::groupEffectsApplied, this,
            [this](SceneID scene, RenderGroupID renderGroup) {
                bool mine = false;
                onSelectedGroup([&](OV_GroupContent& group) {
                    mine = group.sceneID() == scene && group.renderGroupID() == renderGroup;
                });
                if (mine)
                    fullRefresh();
            });
    // May run long after this function has returned, so it holds a guarded pointer and its own
    // copy of followLoads, and does nothing once the panel is gone.
    auto whenInitialized = [self, followLoads] {
        if (!self)
            return;
        self->markAsDirty();
        if (SequenceManager::exists())
            connect(SequenceManager::instance(), &SequenceManager::currentGroupChanged, self.data(),
                    &EffectsPanel::markAsDirty);
        if (followLoads)
            followLoads(self.data(), [panel = self.data()] { panel->updateEffectsPanel(); });
    };
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        window->runWhenInitialized(whenInitialized);
    else
        whenInitialized();
}

EffectsPanel::~EffectsPanel()
{
    for (LatePage& late : m_late)
        delete std::exchange(late.standIns, nullptr);
}

void EffectsPanel::nameUnmadePage(int index, const QStringList& names)
{
    LatePage& late = m_late[std::size_t(index)];
    if (late.made)
        return;
    // Owned by the panel but no child of it: the outline page is made while
    // the panel's first show walks its children, and deletes the stand-ins.
    standInForUnmadeControls(late.standIns, names, [this, index] { ensureMade(index); });
}

// Runs whatever steps of the page are left, at most once per page, and marks the page so that it
// reads the group afterwards. It is const so that the accessors can make a page on demand.
void EffectsPanel::ensureMade(int index) const
{
    LatePage& late = m_late[std::size_t(index)];
    if (late.made)
        return;
    // Set before the steps run: a step that leads back here for the same page then returns at once
    // instead of running the queue a second time.
    late.made = true;
    // The made controls take the names; their addresses replace the
    // stand-ins' once those go.
    QObject* standIns = std::exchange(late.standIns, nullptr);
    // Forgotten before the steps run, so the names are free when the real controls register, but
    // deleted only after them.
    if (standIns)
        learnableRegistry().forgetDeferred(standIns);
    runBuildSteps(late.steps);
    delete standIns;
    QWidget* const pages[3] = {m_outline, m_filling, m_transformation};
    if (index == 0)
        m_outline->markDirty();
    else if (index == 1)
        m_filling->needsRefresh = true;
    else
        m_transformation->markDirty();
    // A page's last step hides it: the stack's current page, made while
    // shown, is shown again, and reads the group.
    if (m_stack->currentWidget() == pages[index] && m_stack->isVisible())
        pages[index]->show();
}

bool EffectsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The panel's show shows its children first: the outline page, the
    // stack's first, is made as it becomes visible, shown again whole, and
    // shows the focused category.
    if (watched == m_outline && event->type() == QEvent::Show && !m_late[0].made) {
        // ensureMade shows the page again from within this event; with the filter gone that inner
        // show goes straight to the page.
        m_outline->removeEventFilter(this);
        ensureMade(0);
        const EffectType focused = focusedEffectType();
        if (m_outline->hasCategory(focused))
            m_outline->showCategory(focused);
        // The outer show event is swallowed, because the page was hidden and shown again meanwhile
        // and has already had a show event as a whole page.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EffectsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    makeLatePagesWhileShown();
}

// Makes one page per pause, then starts the timer again. With the outline page made by the show
// itself, the filling page follows after about 250 ms and the transformation page after about 500
// ms; the next round finds nothing left and ends the chain. Hiding the panel ends it too, and the
// next show starts a new one.
void EffectsPanel::makeLatePagesWhileShown()
{
    // The pause lets the shown panel's first picture come first.
    constexpr int pauseMs = 250;
    QTimer::singleShot(pauseMs, this, [this] {
        if (!isVisible())
            return;
        for (std::size_t index = 0; index < m_late.size(); ++index)
            if (!m_late[index].made) {
                ensureMade(int(index));
                makeLatePagesWhileShown();
                return;
            }
    });
}

// Returns true while the caller should call again. With three steps queued, the first two calls
// run one each and return true, and the third finishes the page through ensureMade and returns
// false. Until then made stays false, so a show in between simply runs the steps that are left.
bool EffectsPanel::makeOutlinePagePart()
{
    LatePage& late = m_late[0];
    if (late.made || isVisible())
        return false;
    // The last part names the controls, whose names replace the stand-ins':
    // it runs as a show would run it.
    if (late.steps.size() > 1) {
        runNextBuildStep(late.steps);
        return true;
    }
    ensureMade(0);
    m_outline->removeEventFilter(this);
    // Its last part hid it: the stack's current page shows with the panel,
    // on the focused category's tab, and reads the group then.
    if (m_stack->currentWidget() == m_outline)
        m_outline->show();
    const EffectType focused = focusedEffectType();
    if (m_outline->hasCategory(focused))
        m_outline->showCategory(focused);
    return false;
}

// Only asks; unlike page and the two page accessors it does not make the page.
bool EffectsPanel::isPageMade(EffectType type) const
{
    return isCategory(type) && m_late[std::size_t(pageIndexOf[int(type)])].made;
}

OV_EffectGroup_Transformation* EffectsPanel::transformationPage() const
{
    ensureMade(2);
    return m_transformation;
}

OV_EffectGroup_Filling* EffectsPanel::fillingPage() const
{
    ensureMade(1);
    return m_filling;
}

EffectToggleWidget* EffectsPanel::toggle(EffectType type) const
{
    return isCategory(type) ? m_toggles[std::size_t(type)] : nullptr;
}

// Makes the page as a side effect. The result is null for a number outside the categories and for
// a page that does not implement EffectGroupPage; callers then call the filling or transformation
// page directly.
EffectGroupPage* EffectsPanel::page(EffectType type) const
{
    if (!isCategory(type))
        return nullptr;
    ensureMade(pageIndexOf[int(type)]);
    // The pages themselves, not the stack's: the stack takes them only once
    // their steps have run.
    QWidget* const pages[3] = {m_outline, m_filling, m_transformation};
    return dynamic_cast<EffectGroupPage*>(pages[pageIndexOf[int(type)]]);
}

// When the group lacks a backend, the part that depends on it keeps what it showed before: the
// header without a GroupBackend, the rows without a GroupEffectsBackend.
void EffectsPanel::updateUIFromCurrentGroup()
{
    onSelectedGroup([this](OV_GroupContent& group) {
        GroupBackend* backend = group.groupBackend();
        // The label gets markup, hence the escaped name. All three values go into one arg call,
        // which replaces in a single pass, so a group named "%1" is shown as it is and not filled
        // in again.
        if (backend)
            m_header->setText(QStringLiteral("<span style=\"color:%1\">\u25A0</span> %2 \u2014 %3")
                                  .arg(backend->color().name(), tr("Group Effects"), backend->name().toHtmlEscaped()));
        GroupEffectsBackend* effects = group.groupEffectsBackend();
        if (!effects)
            return;
        for (EffectType type : {EffectType::Border, EffectType::Line, EffectType::Color, EffectType::Rotation,
                                EffectType::Snake, EffectType::Special, EffectType::Structure})
            m_toggles[std::size_t(type)]->setToggled(effects->isCategoryActive(type));
    });
}

void EffectsPanel::markAsDirty()
{
    updateUIFromCurrentGroup();
    refreshOrMarkPages();
}

// A visible page reads the group now and a hidden one is only marked, so changing groups costs at
// most the reading of the page in view.
void EffectsPanel::refreshOrMarkPages()
{
    // A page not made yet reads the group when made and shown.
    if (m_late[1].made) {
        if (m_filling->isVisible())
            m_filling->updateFromSelectedGroup();
        else
            m_filling->needsRefresh = true;
    }
    if (m_late[2].made) {
        if (m_transformation->isVisible())
            m_transformation->updateFromSelectedGroup();
        else
            m_transformation->markDirty();
    }
    if (m_late[0].made) {
        if (m_outline->isVisible())
            m_outline->updateFromSelectedGroup();
        else
            m_outline->markDirty();
    }
}

// Unlike refreshOrMarkPages, this reads the group into every page already made, hidden ones
// included.
void EffectsPanel::updateEffectsPanel()
{
    updateUIFromCurrentGroup();
    if (m_late[1].made)
        m_filling->updateFromSelectedGroup();
    if (m_late[0].made)
        m_outline->updateFromSelectedGroup();
    if (m_late[2].made)
        m_transformation->updateFromSelectedGroup();
}

void EffectsPanel::fullRefresh()
{
    // A hidden page refreshes when it is next shown.
    updateUIFromCurrentGroup();
    refreshOrMarkPages();
}

// Gives the category's row the focus and brings its page to the front. Numbers outside the
// categories are ignored.
void EffectsPanel::showEffectCategory(EffectType type)
{
    if (!isCategory(type))
        return;
    EffectToggleWidget* toggle = m_toggles[std::size_t(type)];
    // Setting the focus can lead back here through onEffectFocusChanged; the test keeps a row that
    // has the focus from being set again.
    if (!toggle->hasEffectFocus())
        toggle->setEffectFocus(true);
    // A hidden panel need not make the outline page for this. The focus set above is kept, and
    // eventFilter or makeOutlinePagePart reads it to choose the tab when the page is made.
    if (pageIndexOf[int(type)] == 0 && !m_late[0].made && !isVisible()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    ensureMade(pageIndexOf[int(type)]);
    m_stack->setCurrentIndex(pageIndexOf[int(type)]);
    if (EffectGroupPage* shown = page(type))
        shown->showCategory(type);
    else if (type == EffectType::Rotation || type == EffectType::Structure)
        m_transformation->showCategoryTab(int(type));
    else
        m_filling->showCategory(type);
}

// Falls back to Border when no row has the focus, so callers always get a valid category.
EffectType EffectsPanel::focusedEffectType() const
{
    for (EffectType type : {EffectType::Border, EffectType::Line, EffectType::Color, EffectType::Special,
                            EffectType::Rotation, EffectType::Snake, EffectType::Structure})
        if (m_toggles[std::size_t(type)]->hasEffectFocus())
            return type;
    return EffectType::Border;
}

// Keeps the focus on one row. Taking it from the others can raise this signal with activated
// false, which returns at once and so cannot loop.
void EffectsPanel::onEffectFocusChanged(EffectType effectType, bool activated)
{
    if (!activated)
        return;
    EffectToggleWidget* focused = toggle(effectType);
    if (!focused)
        qWarning("EffectPanel::effectTypeToToggleWidget failed");
    for (EffectToggleWidget* other : m_toggles)
        if (other != focused)
            other->setEffectFocus(false);
    showEffectCategory(effectType);
}

// Passes the row's state to the page that owns the category, making that page if needed. The group
// itself is changed in onEffectToggledEdited, not from here.
void EffectsPanel::onEffectToggled(EffectType effectType, bool checked)
{
    if (!isCategory(effectType))
        return;
    ensureMade(pageIndexOf[int(effectType)]);
    if (effectType == EffectType::Rotation) {
        m_transformation->onRotationToggled(checked);
        return;
    }
    if (effectType == EffectType::Structure) {
        m_transformation->onStructureToggled(checked);
        return;
    }
    if (EffectGroupPage* owner = page(effectType)) {
        owner->toggleCategory(effectType, checked);
        return;
    }
    // Reached only when the page has no EffectGroupPage interface. Border and Line have no case of
    // their own, as they belong to the outline page.
    switch (effectType) {
    case EffectType::Color: m_filling->onColorToggled(checked); break;
    case EffectType::Special: m_filling->onSpecialToggled(checked); break;
    case EffectType::Snake: m_filling->onSnakeToggled(checked); break;
    default: break;
    }
}

// Translates a category into the effect currently chosen for it. Rotation has just one and is
// answered without its page; the others depend on what the page has selected, so the page is made
// first.
Effect EffectsPanel::effectOf(EffectType type) const
{
    if (type == EffectType::Rotation)
        return Effect::Rotation;
    if (isCategory(type))
        ensureMade(pageIndexOf[int(type)]);
    if (type == EffectType::Structure)
        return m_transformation->displayedEffect();
    if (EffectGroupPage* owner = page(type))
        return owner->selectedEffect(type);
    return m_filling->effectOf(type);
}

void EffectsPanel::onEffectToggledEdited(EffectType effectType, bool checked)
{
    if (!isCategory(effectType))
        return;
    // Resolved once, at the time of the edit, and captured by value: undo and redo switch this
    // same effect even if the page has another one selected by then.
    const Effect effect = effectOf(effectType);
    QPointer<EffectsPanel> self(this);
    // Builds the action for one direction. Every path through it calls done, at once when the
    // group has no effects backend and otherwise when toggleEffect reports back.
    auto switchTo = [effect, self](bool on) {
        return [effect, self, on](OV_GroupContent& group, std::function<void()> done) {
            GroupEffectsBackend* effects = group.groupEffectsBackend();
            if (!effects) {
                done();
                return;
            }
            // The reply may come after the group or the panel is gone, so both are held by guards.
            // The panel is refreshed only if that group is still the selected one; otherwise it
            // would be redrawn for a change it does not show.
            OV2::ObjectGuard<OV_GroupContent> guard = group.guard();
            effects->toggleEffect(effect, on, [done, self, guard](bool) {
                OV_GroupContent* still = guard.get();
                if (self && still && still->isSelectedInEditedSequence())
                    self->fullRefresh();
                done();
            });
        };
    };
    onSelectedGroup([&](OV_GroupContent& group) {
        // The first action applies the edit and the second reverts it: ticking a row pushes on as
        // the action and off as its undo.
        group.pushEffectsUndoAction(switchTo(checked), switchTo(!checked), true);
    });
}
