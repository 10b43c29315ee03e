#include "app/Actions/deletesourcesaction.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/media/mediacontroller.h"

#include <algorithm>

namespace OV2 {

DeleteSourcesAction::DeleteSourcesAction(MediaController* controller, SceneID sequence, std::list<MediaID> ids)
    : m_controller(controller), m_sequence(sequence), m_ids(std::move(ids))
{
}

void DeleteSourcesAction::redo(const Completion& done)
{
    if (!m_controller) {
        if (done)
            done();
        return;
    }
    m_blueprints.clear();
    for (MediaID id : m_ids)
        m_controller->hasSource(id, [this](OV_Source& source) {
            // A member goes with its playlist: keep it only on its own.
            if (!source.playlist()
                || std::find(m_ids.begin(), m_ids.end(), source.playlist()->mediaId()) == m_ids.end())
                m_blueprints.push_back(source.blueprint());
        });
    m_controller->deleteSources(m_ids);
    if (done)
        done();
}

void DeleteSourcesAction::undo(const Completion& done)
{
    if (m_controller)
        m_controller->createSources(m_blueprints, done);
    else if (done)
        done();
}

} // namespace OV2
