#pragma once

// What the project being loaded still waits for: the names of its sources
// whose files were not found, so that the bindings the project reads for
// those sources are kept for when the file is relinked, not dropped.

#include "src/core/base/ids.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace OV2 {

class ProjectLoadingRegistry
{
public:
    // Records "<name> <media id>", once.
    void addSourceName(MediaID id, const QString& name);
    bool awaitsSource(const QString& entry) const;
    QStringList sourceNames() const;
    // A new project load starts from nothing.
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_sourceNames;
};

// The program's one registry.
ProjectLoadingRegistry& projectLoadingRegistry();

} // namespace OV2
