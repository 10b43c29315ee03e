#pragma once

// What the project being loaded still waits for, and what it left out: the
// names of its sources
// whose files were not found, so that the bindings the project reads for
// those sources are kept for when the file is relinked, not dropped; and
// the bindings read from the project whose command has no learnable or
// action yet (one per command), taken when one registers.

#include "app/projectloadnotes.h"
#include "src/core/base/ids.h"
#include "src/ressource/binding.h"

#include <QString>
#include <QStringList>

#include <QHash>

#include <mutex>
#include <optional>
#include <vector>

namespace OV2 {

class ProjectLoadingRegistry : public ProjectLoadNotes
{
public:
    ProjectLoadingRegistry() = default;
    // Takes itself out of the installed notes.
    ~ProjectLoadingRegistry();
    void addSourceName(MediaID id, const QString& name) override;
    bool awaitsSource(const QString& entry) const;
    QStringList sourceNames() const;
    void addName(const QString& name) override;
    // The indexed form appends index + 1.
    void addIndexedName(const QString& name, int index);
    bool hasName(const QString& name) const { return awaitsSource(name); }

    // Pending bindings, keyed by command. A command already present keeps
    // its record.
    void addBindings(const std::vector<Binding>& bindings);
    // Removes and returns the pending binding of the command.
    std::optional<Binding> takeBindingsFor(const QString& command);
    std::optional<Binding> pendingBindingFor(const QString& command) const;
    // Replaces the command's record.
    void putPendingBinding(const Binding& binding);
    void erasePendingBinding(const QString& command);
    std::vector<Binding> pendingBindings() const;

    // The records a loader refused and left out (a grid of no size, a
    // sequence outside its grid), each said in a sentence; the operator is
    // told once, when the load ends.
    void addLeftOut(const QString& what) override;
    QStringList leftOut() const;

    // A new project load starts from nothing.
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_sourceNames;
    QHash<QString, Binding> m_pendingBindings;
    QStringList m_leftOut;
};

// The program's one registry; it is the installed ProjectLoadNotes from the
// program's start.
ProjectLoadingRegistry& projectLoadingRegistry();

} // namespace OV2
