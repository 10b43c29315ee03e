#pragma once

// The locks of the render side and of the models it meets, by identifier.
// Their ranks and names are one table, in lockrank.cpp: a thread may take a
// lock only while every lock it already holds ranks below it (re-entering a
// ThreadAwareMutex it holds excepted). Locks of one rank are never held
// together, two instances of one class neither. docs/architecture.md
// ("Locks") mirrors the table with what each lock guards and what may be
// taken inside it; LockOrder checks the order.

namespace OV2 {

enum class LockRank : int {
    SequenceManager,
    SequenceBackend,
    GroupContent,
    SequencePending,
    Mapping,
    MappingPath,
    ProjectionLife,
    ProjectionBackend,
    BindingController,
    ShaderEffectManager,
    GLManager,
    SceneManager,
    ShaderEffectStack,
    RenderTexture,
    SecondRenderTexture,
    GeoObjectGeometry,
    GeoObjectHandles,
    Media,
    ProtocolManager,
    Ressource,
    GLManagerHooks,
    GLManagerModeSource,
    GLManagerAtStart,
    GLManagerAreas,
    GLManagerState,
    SceneIndex,
    ShaderEffectSummaries,
    AssetList,
    CollectedFiles,
    Count
};

// The lock's rank: a lock may be taken inside every lock of lower rank.
int lockRankValue(LockRank lock);
const char* lockRankName(LockRank lock);

} // namespace OV2
