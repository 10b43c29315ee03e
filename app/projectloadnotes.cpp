#include "app/projectloadnotes.h"

#include <atomic>

namespace OV2 {

namespace {
// Read from any thread; the notes behind it lock their own tables.
std::atomic<ProjectLoadNotes*> installedNotes{nullptr};
} // namespace

ProjectLoadNotes* ProjectLoadNotes::installed() { return installedNotes.load(std::memory_order_acquire); }

void ProjectLoadNotes::install(ProjectLoadNotes* notes) { installedNotes.store(notes, std::memory_order_release); }

} // namespace OV2
