#include "app/SaveLoad/projectloadingregistry.h"

namespace OV2 {

void ProjectLoadingRegistry::addSourceName(MediaID id, const QString& name)
{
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

void ProjectLoadingRegistry::clear()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_sourceNames.clear();
}

ProjectLoadingRegistry& projectLoadingRegistry()
{
    static ProjectLoadingRegistry registry;
    return registry;
}

} // namespace OV2
