/*
 * Attaches one source to a list of players and can give each its former source back. The first
 * redo fills m_previous in the order of m_players, and undo reads it by the same index. Both
 * directions reach the SourceEdits object through sources() and finish at once when it is gone.
 */
#include "app/Actions/attachsourceaction.h"

#include "app/Actions/sourceedits.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_mediapanel/ov_source.h"

namespace OV2 {

AttachSourceAction::AttachSourceAction(SourceEdits* sources, MediaID source, std::vector<ConnectedPlayer> players)
    : SequenceAction(players.empty() ? SceneID() : players.front().sceneID)
    , m_sources(sources)
    , m_sourcesAlive(sources ? sources->lifetime() : std::weak_ptr<const void>())
    , m_source(source)
    , m_players(std::move(players))
{
    // No sequence to bring forward: the action runs where it is.
    if (m_sceneId.isNull())
        setSwitchToTarget(false);
}

SourceEdits* AttachSourceAction::sources() const
{
    // A null SourceEdits left an empty token, which also counts as expired.
    return m_sourcesAlive.expired() ? nullptr : m_sources;
}

void AttachSourceAction::doRedo(const Completion& done)
{
    SourceEdits* controller = sources();
    if (!controller) {
        done();
        return;
    }
    // The flag makes later redos keep the sources seen the first time, which are the ones undo
    // must return.
    if (!m_recorded) {
        m_recorded = true;
        m_previous.clear();
        for (const ConnectedPlayer& player : m_players) {
            const OV_Source* shown = controller->sourceOfPlayer(player);
            m_previous.push_back(shown ? shown->mediaId() : MediaID());
        }
    }
    const std::function<void()> all = metaCallback(int(m_players.size()) + 1, done);
    for (std::size_t i = 0; i < m_players.size(); ++i) {
        if (!m_source.isNull()) {
            controller->attachSourceToPlayer(m_source, m_players[i], all);
            continue;
        }
        if (i < m_previous.size() && !m_previous[i].isNull())
            controller->detachSourceFromPlayer(m_previous[i], m_players[i]);
        all();
    }
    all();
}

void AttachSourceAction::doUndo(const Completion& done)
{
    SourceEdits* controller = sources();
    if (!controller) {
        done();
        return;
    }
    // One count for each player plus one for the call after the loop: three players give 4, and an
    // empty list still finishes through that last call.
    const std::function<void()> all = metaCallback(int(m_players.size()) + 1, done);
    for (std::size_t i = 0; i < m_players.size(); ++i) {
        const MediaID previous = i < m_previous.size() ? m_previous[i] : MediaID();
        // A source deleted since gives the player nothing back.
        if (previous.isNull() || !controller->attachSourceToPlayer(previous, m_players[i], all)) {
            // No attachment is under way for this player, so its count has to be given here.
            controller->detachSourceFromPlayer(m_source, m_players[i]);
            all();
        }
    }
    all();
}

} // namespace OV2
