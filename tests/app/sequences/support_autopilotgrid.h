/*
 * Builds a grid of sequences from a list of names, runs an auto-pilot over it on a playback
 * engine, and logs each sequence the engine displays. The auto-pilot reaches the grid through the
 * lambdas of services(), which read the members at each call. The log, the edited id and the
 * lookups in sources share one mutex, as callbacks may run off the test's thread. Tests wait on
 * the log with waitForShown() and then read it.
 */
#pragma once

// A grid of plain sequences for the auto-pilot, without the sequence
// manager: rows of named sequences (null for an empty cell), the services
// the auto-pilot asks for over them, and a record of what the engine
// showed, in order.

#include "app/sequences/autopilotbackend.h"
#include "app/sequences/autopilotsequenceplaylist.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "support/testsupport.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace OV2::test {

class AutoPilotGrid
{
public:
    // Names in grid order; a name ending in '*' is a draft, "" an empty cell.
    explicit AutoPilotGrid(const std::vector<QString>& cells)
    {
        // Ids count the sequences, not the cells: {"A", "", "B*"} gives A id 1, a null cell, and
        // the draft B id 2.
        quint32 next = 1;
        for (const QString& cell : cells) {
            if (cell.isEmpty()) {
                order.push_back(nullptr);
                continue;
            }
            auto seq = std::make_unique<SequenceBackend>(SceneID(next++));
            const bool draft = cell.endsWith('*');
            seq->setName(draft ? cell.chopped(1) : cell);
            if (draft)
                seq->markAsDraft(true);
            order.push_back(seq.get());
            // A name given twice leads to the later sequence here, while order and owned keep
            // both.
            byName[seq->name()] = seq.get();
            owned.push_back(std::move(seq));
        }
        QObject::connect(&engine, &SequenceDisplayerPrivate::displayedSequenceChanged, &engine,
                         [this] {
                             const SequenceBackend* s = engine.displayedSequence();
                             std::lock_guard<std::mutex> lock(mutex);
                             // The direct connection runs this on the emitting thread during the
                             // signal, so no event loop is needed for the log to fill. "-" records
                             // that nothing is displayed.
                             shown.push_back(s ? s->name() : QStringLiteral("-"));
                         },
                         Qt::DirectConnection);
        pilot = std::make_unique<AutoPilotBackend>(&engine);
        pilot->setServices(services());
    }

    ~AutoPilotGrid()
    {
        // The pilot holds a pointer to the engine, so it goes first; then the engine lets go of
        // its sequence while that still exists.
        pilot.reset();
        engine.setDisplayedSequence(nullptr);
    }

    AutoPilotBackend::Services services()
    {
        AutoPilotBackend::Services s;
        // Empty cells are dropped: {A, null, B} is handed over as {A, B}.
        auto grid = [this]() -> std::optional<AutoPilotBackend::GridOrder> {
            std::vector<SequenceBackend*> cells;
            for (SequenceBackend* c : order)
                if (c)
                    cells.push_back(c);
            return AutoPilotBackend::GridOrder {gridId, cells};
        };
        s.grid = [this, grid](SequencesGridID id) -> std::optional<AutoPilotBackend::GridOrder> {
            if (id != gridId)
                return std::nullopt;
            return grid();
        };
        s.editedGrid = grid;
        s.gridOfSequence = [this](SceneID id) { return find(id) ? gridId : SequencesGridID(); };
        s.sequence = [this](SceneID id) { return find(id); };
        s.setEditedSequence = [this](SceneID id) {
            std::lock_guard<std::mutex> lock(mutex);
            edited = id;
        };
        s.sourcesOfSequence = [this](SceneID id) {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = sources.find(id.value());
            return it != sources.end() ? it->second : std::vector<MediaID>();
        };
        s.isLinkEnabled = [] { return false; };
        return s;
    }

    // Null for an id that is not in the grid; gridOfSequence relies on that to answer with a
    // default grid id.
    SequenceBackend* find(SceneID id) const
    {
        for (const auto& s : owned)
            if (s->id() == id)
                return s.get();
        return nullptr;
    }
    // An unknown name throws std::out_of_range.
    SequenceBackend* operator[](const QString& name) const { return byName.at(name); }

    QStringList shownSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
    QString displayedName() const
    {
        const SequenceBackend* s = engine.displayedSequence();
        return s ? s->name() : QString();
    }
    // Waits until the engine has shown `count` sequences.
    bool waitForShown(int count, int ms = 20000)
    {
        // The count covers the whole log since construction, "-" entries included, not just what
        // is shown after the call.
        return spinUntil([&] { return shownSoFar().size() >= count; }, ms);
    }
    // Everything posted to the Asio Thread so far has run.
    void drainAsio() { engine.runOnAsioThreadAndWait([] {}); }

    SequencesGridID gridId {7};
    std::vector<SequenceBackend*> order;
    std::map<QString, SequenceBackend*> byName;
    std::vector<std::unique_ptr<SequenceBackend>> owned;
    std::map<quint32, std::vector<MediaID>> sources;
    SceneID edited;
    std::mutex mutex;
    QStringList shown;
    // Declared after the sequences, the mutex and the log, so it is destroyed before them and its
    // slot never meets a dead member.
    SequenceDisplayerPrivate engine;
    std::unique_ptr<AutoPilotBackend> pilot;
};

} // namespace OV2::test
