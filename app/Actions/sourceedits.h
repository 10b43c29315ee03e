#pragma once

// The sources as the source actions edit them: the source a player shows,
// attaching and detaching, the sources looked up, deleted and made again
// from their records, and a member's place in its playlist. The media
// controller implements it and hands itself to the actions it makes; an
// attachment keeps a watch on its lifetime and does nothing once it is gone.

#include "app/lifetimetoken.h"
#include "src/core/base/ids.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

class OV_Source;

namespace OV2 {

struct ConnectedPlayer;
struct SourceBlueprint;

class SourceEdits : public LifetimeToken
{
public:
    // Null when the player shows none.
    virtual OV_Source* sourceOfPlayer(const ConnectedPlayer& player) const = 0;
    // Whether the source is there; done runs once the player shows it.
    virtual bool attachSourceToPlayer(MediaID id, const ConnectedPlayer& player, std::function<void()> done) = 0;
    virtual void detachSourceFromPlayer(MediaID id, const ConnectedPlayer& player) = 0;

    // Whether the source is there and f ran on it.
    virtual bool hasSource(MediaID id, const std::function<void(OV_Source&)>& f) const = 0;
    virtual void deleteSources(const std::list<MediaID>& ids) = 0;
    // Made one after another, in order; done runs once, after the last.
    virtual void createSources(const std::vector<SourceBlueprint>& bps, std::function<void()> done) = 0;
    // Nothing when there is no such playlist.
    virtual void moveInPlaylist(MediaID playlist, MediaID member, int index) = 0;

protected:
    SourceEdits() = default;
    SourceEdits(const SourceEdits&) = delete;
    SourceEdits& operator=(const SourceEdits&) = delete;
    ~SourceEdits() = default;

};

} // namespace OV2
