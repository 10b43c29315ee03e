/*
 * Collects, while a project loads, what the load could not settle: source names still awaited,
 * bindings without a command, and sentences about records left out. The lists share one mutex and
 * readers get copies, so threads can add and read at once. A load clears the registry first and
 * reads it at the end. The single instance is installed as the load notes during static
 * initialisation.
 */
#include "app/SaveLoad/projectloadingregistry.h"

namespace OV2 {

void ProjectLoadingRegistry::addSourceName(MediaID id, const QString& name)
{
    // Name and identifier form one string: "clip" with identifier 4 is stored as "clip 4", and
    // awaitsSource must be asked with exactly that form.
    const QString entry = QStringLiteral("%1 %2").arg(name).arg(id.value());
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_sourceNames.contains(entry))
        m_sourceNames.append(entry);
}

bool ProjectLoadingRegistry::awaitsSource(const QString& entry) const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_sourceNames.contains(entry);
}

QStringList ProjectLoadingRegistry::sourceNames() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_sourceNames;
}

void ProjectLoadingRegistry::addBindings(const std::vector<Binding>& bindings)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    // A command already waiting keeps its record, and of two records for one command in the same
    // list the first stays.
    for (const Binding& binding : bindings)
        if (!m_pendingBindings.contains(binding.command))
            m_pendingBindings.insert(binding.command, binding);
}

std::optional<Binding> ProjectLoadingRegistry::takeBindingsFor(const QString& command)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    const auto it = m_pendingBindings.find(command);
    if (it == m_pendingBindings.end())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator.
    Binding binding = it.value();
    m_pendingBindings.erase(it);
    return binding;
}

std::optional<Binding> ProjectLoadingRegistry::pendingBindingFor(const QString& command) const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    const auto it = m_pendingBindings.constFind(command);
    if (it == m_pendingBindings.constEnd())
        return std::nullopt;
    return it.value();
}

void ProjectLoadingRegistry::putPendingBinding(const Binding& binding)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    // QHash::insert overwrites, which is what sets this apart from addBindings.
    m_pendingBindings.insert(binding.command, binding);
}

void ProjectLoadingRegistry::erasePendingBinding(const QString& command)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_pendingBindings.remove(command);
}

std::vector<Binding> ProjectLoadingRegistry::pendingBindings() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<Binding> bindings;
    bindings.reserve(std::size_t(m_pendingBindings.size()));
    for (const Binding& binding : m_pendingBindings)
        bindings.push_back(binding);
    return bindings;
}

void ProjectLoadingRegistry::clear()
{
    // One lock spans the three lists, so another thread cannot see some emptied and others not.
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_sourceNames.clear();
    m_pendingBindings.clear();
    m_leftOut.clear();
}

void ProjectLoadingRegistry::addLeftOut(const QString& what)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_leftOut.append(what);
}

QStringList ProjectLoadingRegistry::leftOut() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_leftOut;
}

void ProjectLoadingRegistry::addName(const QString& name)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_sourceNames.contains(name))
        m_sourceNames.append(name);
}

void ProjectLoadingRegistry::addIndexedName(const QString& name, int index)
{
    // Turns a zero-based index into a one-based name: "Deck" with index 0 is stored as "Deck1".
    addName(name + QString::number(index + 1));
}

ProjectLoadingRegistry::~ProjectLoadingRegistry()
{
    // Only the installed registry withdraws itself; destroying a second one leaves the installed
    // one in place.
    if (ProjectLoadNotes::installed() == this)
        ProjectLoadNotes::install(nullptr);
}

ProjectLoadingRegistry& projectLoadingRegistry()
{
    // Built on the first call, so the initialiser below can use it whatever order static objects
    // are made in.
    static ProjectLoadingRegistry registry;
    return registry;
}

namespace {
// Installed before main runs, so that no load is read before its notes have
// somewhere to go.
[[maybe_unused]] const bool notesInstalled = [] {
    ProjectLoadNotes::install(&projectLoadingRegistry());
    return true;
}();
} // namespace

} // namespace OV2
