/*
 * Runs bindable actions and keeps the tables that tie an owner's local ids to process-wide action
 * ids. An interface takes its actions either as a finished table or as a maker run on first need,
 * registers their ids with the current binding controller, then asks it to restore pending
 * bindings. A controller's value enters through trigger, goes to the virtual call, runs the
 * owner's handler and returns to the controller as value feedback. The installed controller is one
 * atomic pointer shared by the whole process, with a do-nothing controller standing in while it is
 * null. Ids must be registered before bindings are restored, because the restore looks actions up
 * by them.
 */
#include "src/ressource/assignableaction.h"

#include <QDebug>
#include <QThread>

#include <algorithm>

#include <atomic>
#include <stdexcept>

namespace OV2 {

namespace {

// Not owned: install only stores the pointer, and the controller's destructor clears it.
std::atomic<BindingControllerBase*> g_installed{nullptr};
std::atomic<int> g_nextLocalActionId{1};

// What binds nothing: ids are still unique for the process.
BindingControllerBase& unbound()
{
    static BindingControllerBase none;
    return none;
}

// A Bool action gives an invalid QVariant whatever its value holds. The other types read their own
// alternative, and std::get throws when the value holds a different one.
QVariant feedbackOf(ActionValueType type, const ActionValue& value)
{
    switch (type) {
    case ActionValueType::Bool:
        return QVariant();
    case ActionValueType::Toggle:
        return QVariant(std::get<bool>(value));
    case ActionValueType::Float:
        break;
    }
    return QVariant(std::get<float>(value));
}

} // namespace

BindingControllerBase::~BindingControllerBase()
{
    uninstall(this);
}

BindingControllerBase& BindingControllerBase::current()
{
    BindingControllerBase* controller = g_installed.load(std::memory_order_acquire);
    return controller ? *controller : unbound();
}

void BindingControllerBase::install(BindingControllerBase* controller)
{
    g_installed.store(controller, std::memory_order_release);
}

void BindingControllerBase::uninstall(BindingControllerBase* controller)
{
    // The exchange succeeds only while this controller is the installed one. If A is installed,
    // then B, destroying A finds B in the pointer and leaves B in place.
    BindingControllerBase* expected = controller;
    g_installed.compare_exchange_strong(expected, nullptr);
}

std::vector<int> BindingControllerBase::registerInterface(AssignableInterfaceBase* interface)
{
    std::vector<int> ids;
    // The ids come from one shared counter, so they never repeat between interfaces: from a
    // counter at 1, three actions get 1, 2 and 3, and the next interface starts at 4. A null
    // interface gets an empty list.
    for (std::size_t i = 0; interface && i < interface->actionCount(); ++i)
        ids.push_back(g_nextLocalActionId.fetch_add(1));
    return ids;
}

AssignableAction::AssignableAction(ValueType valueType, Handler handler, NameFunction commandName, const Setup& setup)
    : QObject(nullptr)
    , m_valueType(valueType)
    , m_handler(std::move(handler))
    , m_commandName(std::move(commandName))
{
    if (!setup)
        throw std::bad_function_call();
    // The handler and name are already set here, but the id is still 0, since registration comes
    // later.
    setup(*this);
}

AssignableAction::AssignableAction(ValueType valueType, NameFunction commandName, std::unique_ptr<RangedSettings> range)
    : QObject(nullptr)
    , m_valueType(valueType)
    , m_commandName(std::move(commandName))
    , m_range(std::move(range))
{
}

AssignableAction::~AssignableAction() = default;

QString AssignableAction::commandName() const
{
    return m_commandName ? m_commandName() : QString();
}

void AssignableAction::call(SceneID scene, int index, const ActionValue& value)
{
    // The handler runs before the feedback is built, so a value of the wrong alternative throws
    // only after the handler has seen it.
    runHandler(scene, index, value);
    sendValueFeedback(feedbackOf(m_valueType, value));
}

AssignableAction::Handler AssignableAction::handler()
{
    // The function holds a bare pointer to this action and must not outlive it. As call is
    // virtual, a float action runs its own override.
    return [this](SceneID scene, int index, const ActionValue& value) { call(scene, index, value); };
}

void AssignableAction::trigger(float value)
{
    if (m_valueType == ValueType::Float)
        call(SceneID(), 0, ActionValue(value));
    else
        call(SceneID(), 0, ActionValue(value > 0.5f));
}

void AssignableAction::runHandler(SceneID scene, int index, const ActionValue& value) const
{
    if (m_handler)
        m_handler(scene, index, value);
}

void AssignableAction::sendValueFeedback(const QVariant& value) const
{
    BindingControllerBase::current().valueFeedback(m_id, value);
}

FloatAssignableAction::FloatAssignableAction(FloatHandler handler, NameFunction commandName,
                                             std::unique_ptr<RangedSettings> range, const Registration& registration)
    : AssignableAction(ValueType::Float, std::move(commandName),
                       range ? std::move(range) : std::make_unique<RangedSettings>(0.0f, 1.0f))
    , m_floatHandler(std::move(handler))
{
    // Called in the body, when the base and the float handler are complete, so the callee can
    // already use the action as a float action.
    if (registration)
        registration(this);
}

void FloatAssignableAction::call(SceneID scene, int index, const ActionValue& value)
{
    const float x = std::get<float>(value);
    const float v = rangedSettings()->denormalize(x);
    if (m_floatHandler)
        m_floatHandler(scene, index, v);
    // The controller gets the value in the action's own units, not the normalised one that came
    // in.
    sendValueFeedback(QVariant(v));
}

void FloatAssignableAction::triggerValue(float value)
{
    if (m_floatHandler)
        m_floatHandler(SceneID(), 0, value);
}

AssignableInterfaceBase::AssignableInterfaceBase() : QObject(nullptr) {}

AssignableInterfaceBase::~AssignableInterfaceBase()
{
    // Set before the controller is called, so that it can tell a dying interface from one being
    // registered again. The tables are still intact during that call.
    m_beingDestroyed = true;
    if (!m_ids.empty())
        BindingControllerBase::current().removeInterfaceBindings(this);
}

void AssignableInterfaceBase::registerLocalIds(const std::vector<int>& localIds)
{
    // The old bindings go while the old ids are still listed, because the controller may need them
    // to find what to remove.
    if (!m_ids.empty())
        BindingControllerBase::current().removeInterfaceBindings(this);
    m_ids.clear();
    m_ids.reserve(localIds.size());
    for (int local : localIds)
        m_ids.emplace_back(local, 0);
    const std::vector<int> ids = BindingControllerBase::current().registerInterface(this);
    // Ids are matched by position. For local ids 2 and 5 and a returned list of only 17, the pairs
    // become (2, 17) and (5, 0).
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        m_ids[i].second = i < ids.size() ? ids[i] : 0;
}

const std::pair<int, int>* AssignableInterfaceBase::entryOfGlobalId(int actionId) const
{
    // An interface holds a few actions: a scan of its pairs beats a hash
    // table, which each of the many interfaces made with a group would pay for.
    if (actionId == 0)
        return nullptr;
    for (const std::pair<int, int>& entry : m_ids)
        if (entry.second == actionId)
            return &entry;
    return nullptr;
}

void AssignableInterfaceBase::setActions(Actions actions)
{
    std::vector<int> localIds;
    // The map yields ascending keys, which keeps m_ids sorted as globalIdOf needs. Null entries
    // get no id.
    for (const auto& entry : actions)
        if (entry.second)
            localIds.push_back(entry.first);
    m_deferred.reset();
    registerLocalIds(localIds);
    // The previous actions stay alive until here, past the removal of their bindings.
    m_actions = std::move(actions);
    for (auto& entry : m_actions)
        if (entry.second)
            entry.second->setId(globalIdOf(entry.first));
    BindingControllerBase::current().restorePendingBindings(this);
}

void AssignableInterfaceBase::setActionsMaker(std::vector<int> localIds, ActionsMaker make)
{
    // globalIdOf searches by halves and needs sorted ids, and a duplicate would take a second
    // action id: 5, 2, 5 becomes 2, 5.
    std::sort(localIds.begin(), localIds.end());
    localIds.erase(std::unique(localIds.begin(), localIds.end()), localIds.end());
    m_deferred.reset();
    m_actions.clear();
    registerLocalIds(localIds);
    // In place before the restore, so that a lookup made during it can already run the maker.
    m_deferred = std::make_unique<Deferred>();
    m_deferred->make = std::move(make);
    BindingControllerBase::current().restorePendingBindings(this);
}

const AssignableInterfaceBase::Actions& AssignableInterfaceBase::actions() const
{
    Deferred* deferred = m_deferred.get();
    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // filled table and takes no lock.
    if (!deferred || deferred->made.load(std::memory_order_acquire))
        return m_actions;
    // Other threads wait here until the table is made. If make throws, the flag stays unset and
    // the next caller tries again. The maker must not ask this interface for its actions, as it
    // would wait on itself.
    std::call_once(deferred->once, [this, deferred] {
        Actions made = deferred->make ? deferred->make() : Actions();
        // Made on a controller's thread, they live on this interface's.
        QThread* home = thread();
        for (auto& entry : made)
            if (entry.second) {
                entry.second->setId(globalIdOf(entry.first));
                // Qt lets an object be pushed only from the thread it lives on, so the move has to
                // happen here, on the thread that made it.
                if (entry.second->thread() != home)
                    entry.second->moveToThread(home);
            }
        m_actions = std::move(made);
        deferred->made.store(true, std::memory_order_release);
    });
    return m_actions;
}

std::vector<int> AssignableInterfaceBase::globalIds() const
{
    std::vector<int> ids;
    for (const auto& entry : m_ids)
        if (entry.second != 0)
            ids.push_back(entry.second);
    return ids;
}

bool AssignableInterfaceBase::hasGlobalId(int actionId) const
{
    const std::pair<int, int>* entry = entryOfGlobalId(actionId);
    if (!entry)
        return false;
    // Registered ids of a table not made yet are held: making it gives them
    // their actions.
    if (m_deferred && !m_deferred->made.load(std::memory_order_acquire))
        return true;
    // Once the table is made, an id whose action the maker left out no longer counts as held.
    return m_actions.count(entry->first) != 0;
}

AssignableAction* AssignableInterfaceBase::actionByGlobalId(int actionId) const
{
    const std::pair<int, int>* entry = entryOfGlobalId(actionId);
    if (!entry)
        throw std::out_of_range("AssignableInterfaceBase::actionByGlobalId: no such action");
    // Runs a pending maker. The at call also throws out of range when the maker gave no action for
    // this id.
    return actions().at(entry->first).get();
}

AssignableAction* AssignableInterfaceBase::madeActionByGlobalId(int actionId) const
{
    const std::pair<int, int>* entry = entryOfGlobalId(actionId);
    if (!entry || (m_deferred && !m_deferred->made.load(std::memory_order_acquire)))
        return nullptr;
    const auto found = m_actions.find(entry->first);
    return found != m_actions.end() ? found->second.get() : nullptr;
}

AssignableAction* AssignableInterfaceBase::actionByLocalId(int localId) const
{
    const Actions& all = actions();
    const auto it = all.find(localId);
    return it != all.end() ? it->second.get() : nullptr;
}

int AssignableInterfaceBase::globalIdOf(int localId) const
{
    // Only local ids are compared; the 0 is filler. With pairs (1, 40) and (3, 41), asking for 3
    // gives 41, while asking for 2 stops at the pair of 3, fails the equality test and gives 0.
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), std::make_pair(localId, 0),
                                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                                         return a.first < b.first;
                                     });
    return it != m_ids.end() && it->first == localId ? it->second : 0;
}

std::vector<Binding> AssignableInterfaceBase::bindings() const
{
    std::vector<Binding> out;
    for (int id : globalIds())
        out.push_back(BindingControllerBase::current().getBinding(id));
    return out;
}

std::vector<BindingDescription> AssignableInterfaceBase::bindingDescriptions() const
{
    std::vector<BindingDescription> out;
    // Needs the actions themselves for their names, so a pending maker runs here, unlike in
    // globalIds.
    for (const auto& entry : actions())
        if (entry.second)
            out.push_back({entry.second->id(), entry.first, entry.second->commandName()});
    return out;
}

QVariant AssignableInterfaceBase::getRangedSettings(int localId) const
{
    const AssignableAction* a = actionByLocalId(localId);
    if (!a || !a->rangedSettings())
        return QVariant();
    return a->rangedSettings()->toVariantMap();
}

void AssignableInterfaceBase::focusLearning(int localId)
{
    BindingControllerBase::current().focusLearning(globalIdOf(localId));
}

QString AssignableInterfaceBase::bindingText(int localId)
{
    const int id = globalIdOf(localId);
    if (id == 0) {
        qWarning() << "Could not find bindingText for id" << localId;
        return QString();
    }
    return BindingControllerBase::current().bindingText(id);
}

bool AssignableInterfaceBase::isActiveActionId(int localId)
{
    return globalIdOf(localId) == BindingControllerBase::current().activeActionId();
}

void AssignableInterfaceBase::feedback(int localId, QVariant value)
{
    BindingControllerBase::current().feedback(globalIdOf(localId), value);
}

} // namespace OV2
