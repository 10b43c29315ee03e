#include "src/core/base/lockrank.h"

#include <cstddef>
#include <iterator>

namespace OV2 {

namespace {

struct Entry
{
    LockRank lock;
    int rank;
    const char* name;
};

// The lock order, outermost first. Gaps leave room for a lock between two
// others.
constexpr Entry kLocks[] = {
    // GUI-side models.
    {LockRank::SequenceManager, 100, "sequence manager"},
    {LockRank::SequenceBackend, 110, "sequence"},
    {LockRank::Mapping, 120, "map"},
    {LockRank::GroupContent, 130, "group content"},
    {LockRank::SequencePending, 140, "sequence manager's pending objects"},
    {LockRank::MappingPath, 150, "map path"},
    {LockRank::ProjectionLife, 160, "projection life"},
    {LockRank::ProjectionBackend, 170, "projection backend"},
    // The action ids and their interfaces; the feedback tasks take it inside
    // the sequence manager's and a protocol manager's inside it.
    {LockRank::BindingController, 180, "binding controller"},
    // The render side.
    {LockRank::ShaderEffectManager, 200, "shader-effect manager"},
    {LockRank::GLManager, 210, "GL manager"},
    {LockRank::SceneManager, 220, "scene manager"},
    {LockRank::ShaderEffectStack, 230, "shader-effect stack"},
    {LockRank::RenderTexture, 240, "render texture"},
    {LockRank::SecondRenderTexture, 245, "second render texture"},
    // A protocol's input drives its ressource under the manager's lock.
    {LockRank::ProtocolManager, 247, "protocol manager"},
    // A ressource's client list. Its clients run outside it, but removing
    // one waits for the deliveries in progress: a remover holds none of the
    // locks ranked from here on, which a client may take.
    {LockRank::Ressource, 248, "ressource"},
    {LockRank::GeoObjectGeometry, 250, "geometry object's mesh"},
    {LockRank::GeoObjectHandles, 260, "geometry object's handles"},
    {LockRank::Media, 270, "media"},
    // The GL manager's plain locks.
    {LockRank::GLManagerAreas, 400, "GL manager's areas"},
    {LockRank::GLManagerAtStart, 410, "GL manager's areas made at start"},
    {LockRank::GLManagerHooks, 420, "GL manager's hooks"},
    {LockRank::GLManagerModeSource, 430, "GL manager's rendering-mode source"},
    {LockRank::GLManagerState, 440, "GL manager's state"},
    // The scene tree's addresses, kept by the render thread as it edits the
    // tree (under the scene manager's lock) and read by any thread.
    {LockRank::SceneIndex, 450, "scene index"},
    // What the GUI side reads of each shader effect, published by the
    // render thread under the shader-effect manager's lock.
    {LockRank::ShaderEffectSummaries, 460, "shader-effect summaries"},
    // The asset manager's list of file-backed objects and its table of
    // collected copies, written by the file copier's worker and read by the
    // GUI. Leaves, never held together.
    {LockRank::AssetList, 470, "asset list"},
    {LockRank::CollectedFiles, 480, "collected files"},
};

constexpr std::size_t kCount = std::size_t(LockRank::Count);
static_assert(std::size(kLocks) == kCount, "every lock has one entry");

struct Index
{
    int rank[kCount];
    const char* name[kCount];
};

constexpr Index makeIndex()
{
    Index index{};
    for (const Entry& e : kLocks) {
        index.rank[std::size_t(e.lock)] = e.rank;
        index.name[std::size_t(e.lock)] = e.name;
    }
    return index;
}

constexpr Index kIndex = makeIndex();

constexpr bool everyLockNamed()
{
    for (std::size_t i = 0; i < kCount; ++i)
        if (!kIndex.name[i])
            return false;
    return true;
}
static_assert(everyLockNamed(), "no lock is listed twice");

} // namespace

int lockRankValue(LockRank lock)
{
    const std::size_t i = std::size_t(lock);
    return i < kCount ? kIndex.rank[i] : 0;
}

const char* lockRankName(LockRank lock)
{
    const std::size_t i = std::size_t(lock);
    return i < kCount ? kIndex.name[i] : "unranked lock";
}

} // namespace OV2
