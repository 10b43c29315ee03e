/*
 * Lets a widget's control be bound to a controller input by a click in learn mode. The click goes
 * through LearnableFilter to selectForLearning, which starts learning on the input already known
 * or first asks the page's callback for one; followInput then brings binding changes back from the
 * render thread to the overlay and the binding range. What differs between protocols sits in one
 * table of function pointers, searched by opsOf. The learnables share one registry, where the
 * command map and its reverse index namesOf have to change together. Results that arrive late hold
 * a weak pointer to m_self instead of the learnable.
 */
#include "src/interface/learnablebase.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/glmanager.h"
#include "src/interface/learningoverlaywidget.h"
#include "src/ressource/binding.h"
#include "src/ressource/input.h"
#include "src/ressource/rangedsettings.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace OV2 {

namespace {


// What the learnables do with an input of their protocol, made from its
// binding record for each protocol of the list.
struct ProtocolOps
{
    // The key opsOf searches by; a row is found by this value, not by its position in the table.
    LearnProtocol protocol;
    // Binding changes of the input reach show (on the render thread): the
    // binding's text and its range's ends.
    void (*follow)(GLManager& gl, RessourceID id, std::function<void(const QString&, float, float)> show);
    // Makes the input the one its protocol's learning writes to; startLearning calls it only with
    // a non-null id.
    void (*startLearning)(GLManager& gl, RessourceID id);
    // Whether the ressource is an input of this protocol.
    bool (*isInput)(Ressource* ressource);
};

// The lambdas capture nothing, so they convert to the plain function pointers of ProtocolOps.
// Record is fixed inside them, which lets code that only holds a LearnProtocol value reach the
// typed calls of GLManager.
template<class Record>
ProtocolOps opsOfRecord()
{
    return {ProtocolRow<Record>::protocol,
            [](GLManager& gl, RessourceID id, std::function<void(const QString&, float, float)> show) {
                // The record is read here, inside the callback: show gets its text and two floats,
                // so nothing past this point depends on the record's type.
                gl.addControllerCallback<Record>(
                    id, std::function<void(const Record&)>([show](const Record& b) { show(b.text(), b.min, b.max); }));
            },
            [](GLManager& gl, RessourceID id) { gl.startControllerLearning<Record>(id); },
            [](Ressource* ressource) { return dynamic_cast<Input<Record>*>(ressource) != nullptr; }};
}

// The pack expansion makes one row per record type in the list's order, so a protocol added to
// ControllerProtocolList gets its row without a change here.
template<class... Records>
std::vector<ProtocolOps> opsTable(ProtocolList<Records...>)
{
    return {opsOfRecord<Records>()...};
}

// Null for a protocol outside the program's list.
const ProtocolOps* opsOf(LearnProtocol protocol)
{
    // Built at the first call and not changed after, so the row pointers handed out stay valid
    // until the program ends.
    static const std::vector<ProtocolOps> table = opsTable(ControllerProtocolList());
    for (const ProtocolOps& ops : table)
        if (ops.protocol == protocol)
            return &ops;
    return nullptr;
}

// Each insertion into commands is paired with index and each erasure with unindex. An entry
// changed without its pair would leave names behind in namesOf, or a destroyed learnable behind in
// a command's set.
struct Registry
{
    LearnableBase::Hooks hooks;
    GLManager* defaultGlManager = nullptr;
    std::vector<LearnableBase*> all;
    QHash<QString, LearnableBase::LearnableSet> commands;
    // The names of the entries each learnable is a member of: a learnable
    // going takes its entries out without walking them all (a window's
    // close destroys a few thousand learnables).
    std::unordered_map<const LearnableBase*, QStringList> namesOf;

    void index(const QString& name, const LearnableBase::LearnableSet& set)
    {
        // A set has a null slot for each protocol its widget lacks. The contains test keeps a name
        // listed once, because updateCommand indexes the same name again when the name has not
        // changed.
        for (const LearnableBase* member : set.members)
            if (member && !namesOf[member].contains(name))
                namesOf[member].append(name);
    }
    void unindex(const QString& name, const LearnableBase::LearnableSet& set)
    {
        // A learnable listed under "a" and "b" keeps its record with "b" alone after unindex of
        // "a"; unindex of "b" then empties the list and drops the record, so no key remains for a
        // learnable in no command.
        for (const LearnableBase* member : set.members) {
            const auto it = member ? namesOf.find(member) : namesOf.end();
            if (it == namesOf.end())
                continue;
            it->second.removeAll(name);
            if (it->second.isEmpty())
                namesOf.erase(it);
        }
    }
};

Registry& registry()
{
    // A function-local static exists from the first call on, so a learnable can register itself
    // whatever the order in which other statics are initialised.
    static Registry r;
    return r;
}

} // namespace

// ---- LearnableFilter.

bool LearnableFilter::eventFilter(QObject* object, QEvent* event)
{
    if (!object->isWidgetType() || !m_learnable->isLearning())
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        // The overlay is sized by hand, so it has to follow the widget's resizes. False is
        // returned for the widget to handle the event as well.
        if (LearningOverlayWidget* overlay = m_learnable->overlay())
            overlay->resize(static_cast<QWidget*>(object)->size());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_learnable->selectForLearning();
        // Marks are cleared across all protocols, this learnable's own included, which is why its
        // mark is set after the loop and not before. One overlay at a time then shows as selected.
        for (LearnableBase* other : LearnableBase::allLearnables())
            if (other->isLearning() && other->overlay())
                other->overlay()->setSelected(false);
        if (m_learnable->isLearning() && m_learnable->overlay())
            m_learnable->overlay()->setSelected(true);
        // The event stops here: a click in learn mode chooses the control and does not operate it.
        return true;
    default:
        return false;
    }
}

// ---- LearnableBase.

LearnableBase::LearnableBase(LearnProtocol protocol, QColor color)
    : m_protocol(protocol)
    , m_color(color)
    , m_glManager(registry().defaultGlManager)
    , m_filter(std::make_unique<LearnableFilter>(this))
    , m_self(std::make_shared<LearnableBase*>(this))
{
    // The registry holds a plain pointer, which the destructor takes out again. The GL manager was
    // read from the default just now: a later setDefaultGlManager does not reach learnables that
    // already exist.
    registry().all.push_back(this);
}

// Clearing *m_self comes first, so a posted continuation that runs from here on finds null and
// leaves, even while the shared pointer itself still exists.
LearnableBase::~LearnableBase()
{
    *m_self = nullptr;
    // Called while the command's entry is still registered, so the callback can look it up. A
    // learnable that never got a command name goes without notice.
    if (!m_command.isEmpty() && m_removedCallback)
        m_removedCallback();
    std::vector<LearnableBase*>& all = registry().all;
    const auto it = std::find(all.begin(), all.end(), this);
    if (ov_verify(it != all.end(), OV_CHECK_MSG("src/interface/learnablebase", "Cannot find such widget to remove")))
        all.erase(it);
    Registry& r = registry();
    const auto named = r.namesOf.find(this);
    if (named != r.namesOf.end()) {
        // Copied because unindex edits this very list and erases its record when it runs empty,
        // which would pull the names away from under the loop.
        const QStringList names = named->second;
        for (const QString& name : names) {
            const auto c = r.commands.find(name);
            if (c == r.commands.end() || !c.value().contains(this))
                continue;
            // The set is copied before the erase, which destroys the value c refers to; unindex
            // still needs its members.
            const LearnableSet set = c.value();
            // The whole entry goes with the first of its learnables. With three learnables under
            // "fader", destroying one removes "fader" and takes the name from all three, so the
            // other two find nothing left to do for it.
            r.commands.erase(c);
            r.unindex(name, set);
        }
        r.namesOf.erase(this);
    }
    // The QPointer reads null when the overlay has already been destroyed elsewhere, and deleting
    // null does nothing.
    delete m_overlay.data();
}

QWidget* LearnableBase::widget()
{
    // A cross-cast from the learnable to the QWidget that the same object also derives from. While
    // this class's own constructor or destructor runs, the object counts as a plain LearnableBase
    // and the result is null.
    return dynamic_cast<QWidget*>(this);
}

void LearnableBase::setCallback(ConnectionRequest callback)
{
    if (!ov_verify(!m_callback, OV_CHECK_MSG("src/interface/learnablebase", "Callback already set")))
        return;
    m_callback = std::move(callback);
    // A widget registered while its protocol learns takes part at once.
    LearnModeSwitch& learnSwitch = LearnModeSwitch::of(m_protocol);
    if (learnSwitch.isLearningActive())
        learnSwitch.setLearningActive(true);
}

void LearnableBase::commandChanged(const QString& oldName, const QString& newName)
{
    // A control renamed before any page registered it has nobody to tell.
    if (m_commandChangedCallback)
        m_commandChangedCallback(oldName, newName);
}

void LearnableBase::ensureOverlay()
{
    QWidget* w = widget();
    if (m_overlay || !w)
        return;
    // Created on first need, either for learn mode or for a binding text that arrives before it;
    // in the second case m_learning is false and the overlay stays hidden.
    m_overlay = new LearningOverlayWidget(w, m_color);
    m_overlay->setVisible(m_learning);
}

void LearnableBase::setLearning(bool on)
{
    // Without a command name there is nothing to bind the control under, so it stays out of learn
    // mode.
    if (m_command.isEmpty())
        return;
    QWidget* w = widget();
    if (!ov_verify(w != nullptr, OV_CHECK_MSG("src/interface/learnablebase", "not a widget")) || !m_learnEnabled)
        return;
    if (m_disableWhileLearning)
        w->setEnabled(!on);
    // Filter and overlay change only on a real transition, so a repeated call with the same value,
    // as setCallback can cause through the switch, does not install them twice.
    if (on && !m_learning) {
        w->installEventFilter(m_filter.get());
        ensureOverlay();
        // The overlay may date from an earlier binding text, and the filter was not there to pass
        // on resizes since, so its size is taken anew.
        m_overlay->resize(w->size());
        m_overlay->raise();
        m_overlay->show();
        m_overlay->update();
        m_learning = true;
    } else if (!on && m_learning) {
        w->removeEventFilter(m_filter.get());
        if (m_overlay) {
            m_overlay->hide();
            m_overlay->setSelected(false);
        }
        m_learning = false;
    }
}

void LearnableBase::setLearnEnabled(bool enabled)
{
    // Learn mode is left before the flag falls: setLearning returns early once m_learnEnabled is
    // false, and the overlay and filter would stay on the widget.
    if (!enabled && m_learning)
        setLearning(false);
    m_learnEnabled = enabled;
}

QString LearnableBase::bindingText() const
{
    return m_overlay ? m_overlay->text() : QString();
}

void LearnableBase::showBindingText(const QString& text)
{
    ensureOverlay();
    if (m_overlay)
        m_overlay->setText(text);
}

void LearnableBase::followInput(RessourceID id)
{
    if (!m_glManager || id.isNull())
        return;
    // The callback may outlive this learnable, so it carries a weak pointer and no this.
    std::weak_ptr<LearnableBase*> self = m_self;
    const ProtocolOps* ops = opsOf(m_protocol);
    if (!ops)
        return;
    ops->follow(*m_glManager, id, [self](const QString& text, float minimum, float maximum) {
        // The outer function runs on the render thread and only passes values on. Whether the
        // learnable still lives is tested in the inner one, on the GUI thread where learnables are
        // destroyed, so it cannot go between the test and the use.
        GLManager::postToGui([self, text, minimum, maximum] {
            const auto alive = self.lock();
            if (!alive || !*alive)
                return;
            (*alive)->showBindingText(text);
            (*alive)->followBindingRange(minimum, maximum);
        });
    });
}

void LearnableBase::setInputRange(const RangedSettings* controlRange)
{
    // Two separate copies: m_actionRange stays as the control gave it and serves as the scale,
    // while m_bindingRange is the one narrowed by the binding. Null clears both.
    m_actionRange = controlRange ? controlRange->clone() : nullptr;
    m_bindingRange = controlRange ? controlRange->clone() : nullptr;
}

void LearnableBase::followBindingRange(float minimum, float maximum)
{
    if (!m_actionRange || !m_bindingRange)
        return;
    // The ends arrive normalized. On a linear control range of 0 to 200, a binding of 0.25 to 0.75
    // gives 50 to 150. The unchanged m_actionRange does the conversion; using the already narrowed
    // range would shrink it further at each change.
    m_bindingRange->setMinimum(m_actionRange->denormalize(minimum));
    m_bindingRange->setMaximum(m_actionRange->denormalize(maximum));
}

void LearnableBase::connectToInput()
{
    followInput(m_target);
}

void LearnableBase::startLearning()
{
    const ProtocolOps* ops = opsOf(m_protocol);
    if (ops && m_glManager && !m_target.isNull())
        ops->startLearning(*m_glManager, m_target);
}

void LearnableBase::selectForLearning()
{
    if (registry().hooks.clearActiveLearningAction)
        registry().hooks.clearActiveLearningAction();
    if (!m_target.isNull()) {
        if (ov_verify(m_glManager != nullptr, OV_CHECK_MSG("src/interface/learnablebase", "Most likely forgot to setGLManager")))
            startLearning();
        return;
    }
    // A press and its release both select: the input is handed to the
    // render side once, and learning starts when it is there.
    if (m_connecting)
        return;
    if (!ov_verify(bool(m_callback), OV_CHECK_MSG("src/interface/learnablebase", "Forgot to set the callback")))
        return;
    // Set before the call, because the page may run the continuation at once; set afterwards, the
    // flag would stay true and block later clicks.
    m_connecting = true;
    std::weak_ptr<LearnableBase*> self = m_self;
    m_callback([self](RessourceID id) {
        const auto alive = self.lock();
        if (!alive || !*alive)
            return;
        LearnableBase* me = *alive;
        me->m_connecting = false;
        // attachInput may have given this learnable a target while the request was under way; that
        // one is kept and already followed.
        if (me->m_target.isNull()) {
            me->m_target = id;
            if (!ov_verify(me->m_glManager != nullptr, OV_CHECK_MSG("src/interface/learnablebase", "Most likely forgot to setGLManager")))
                return;
            me->connectToInput();
        }
        // Learn mode may have ended while the input was being connected; the input is then kept
        // but learning does not start.
        if (me->m_learning)
            me->startLearning();
    });
}

// ---- Registry.

void LearnableBase::setHooks(Hooks hooks)
{
    registry().hooks = std::move(hooks);
}

void LearnableBase::setDefaultGlManager(GLManager* manager)
{
    registry().defaultGlManager = manager;
}

GLManager* LearnableBase::defaultGlManager()
{
    return registry().defaultGlManager;
}

const std::vector<LearnableBase*>& LearnableBase::allLearnables()
{
    return registry().all;
}

const QHash<QString, LearnableBase::LearnableSet>& LearnableBase::learnCommands()
{
    return registry().commands;
}

void LearnableBase::registerCommand(const QString& name, const LearnableSet& set)
{
    QHash<QString, LearnableSet>& commands = registry().commands;
    if (!ov_verify(!commands.contains(name),
                   OV_CHECK_MSG("src/interface/learnablebase", QStringLiteral("Command already registered : ") + name)))
        return;
    commands.insert(name, set);
    registry().index(name, set);
}

// With a set registered as "a", a change to "b" moves the entry and returns "a"; if another set
// holds "b", nothing moves and nullopt comes back. A set found under no name is reported, then
// entered under the new one.
std::optional<QString> LearnableBase::updateCommand(const LearnableSet& set, const QString& newName)
{
    QHash<QString, LearnableSet>& commands = registry().commands;
    auto found = commands.end();
    // The hash is keyed by name and the caller only has the set, so the entry is found by
    // comparing values, in time linear in the number of commands.
    for (auto it = commands.begin(); it != commands.end(); ++it)
        if (it.value() == set) {
            found = it;
            break;
        }
    ov_verify(found != commands.end(), OV_CHECK_MSG("src/interface/learnablebase", "Trying to update non-registered command"));
    const QString old = found != commands.end() ? found.key() : QString();
    if (old == newName) {
        commands.insert(newName, set);
        registry().index(newName, set);
        return old;
    }
    // Another widget's name: taking it would leave this widget without an
    // entry and its bindings silent, so both entries stay as they are.
    if (!ov_verify(!commands.contains(newName),
                   OV_CHECK_MSG("src/interface/learnablebase", QStringLiteral("Command already registered : ") + newName)))
        return std::nullopt;
    if (found != commands.end()) {
        // Copied before the erase invalidates found; old is likewise a copy of the key.
        const LearnableSet previous = found.value();
        commands.erase(found);
        registry().unindex(old, previous);
    }
    commands.insert(newName, set);
    registry().index(newName, set);
    return old;
}

void LearnableBase::attachInput(const QString& command, RessourceID id)
{
    const auto it = registry().commands.constFind(command);
    if (it == registry().commands.constEnd() || id.isNull())
        return;
    const LearnableSet set = it.value();
    // The command's first learnable that is present speaks for its widget's GL manager; the
    // default steps in when it has none.
    const auto first = std::find_if(set.members.begin(), set.members.end(), [](LearnableBase* l) { return l != nullptr; });
    GLManager* gl = first != set.members.end() && (*first)->m_glManager ? (*first)->m_glManager
                                                                          : registry().defaultGlManager;
    if (!gl)
        return;
    for (LearnableBase* learnable : set.members) {
        const ProtocolOps* ops = learnable ? opsOf(learnable->m_protocol) : nullptr;
        if (!ops)
            continue;
        bool isInput = false;
        {
            // The lock covers only the lookup and the type test. Its scope closes before
            // followInput calls into the GL manager again.
            ThreadAwareLocker guard;
            if (Ressource* ressource = gl->ressource(id, guard))
                isInput = ops->isInput(ressource);
        }
        // The set has learnables of several protocols but the input belongs to one: a MIDI input,
        // for example, fails the keyboard learnable's cast and is passed over there.
        if (!isInput)
            continue;
        // A restored command's input is the learnable's own from now on, so
        // a click only starts learning on it.
        if (learnable->m_target.isNull())
            learnable->m_target = id;
        learnable->followInput(id);
    }
}

void LearnableBase::clearAllTargets()
{
    // With a null target, the next click in learn mode goes through the page's callback again
    // instead of learning on the former input.
    for (LearnableBase* learnable : registry().all)
        learnable->m_target = RessourceID();
}

void LearnableBase::clearAllTargets(LearnProtocol protocol)
{
    for (LearnableBase* learnable : registry().all)
        if (learnable->m_protocol == protocol)
            learnable->m_target = RessourceID();
}

void LearnableBase::deselectAll()
{
    for (LearnableBase* learnable : registry().all)
        if (learnable->isLearning() && learnable->overlay())
            learnable->overlay()->setSelected(false);
}

void LearnableBase::restorePendingBinding(const QString& command)
{
    // Does nothing until the application has installed the hook.
    if (registry().hooks.restorePendingBinding)
        registry().hooks.restorePendingBinding(command);
}

} // namespace OV2
