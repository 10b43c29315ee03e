#pragma once

// The post of an edit to a scene, a render group or a scene object
// (GLSceneCommands::postEdit), shared by the scene and shader-effect
// commands. Included only by the files that define them.

#include "src/core/base/threadawarelocker.h"
#include "src/core/glmanager.h"
#include "src/core/glmanagercommand.h"
#include "src/core/glshadereffectmanager.h"

#include <functional>
#include <utility>

namespace OV2 {

template<class Edit>
void GLSceneCommands::postEdit(glcommand::Target target, SceneID scene, RenderGroupID group, SceneObjectID object,
                               const char* where, Edit edit, std::function<void()> done, EditLocks locks,
                               DoneRuns doneRuns)
{
    self().post([this, target, scene, group, object, where, edit = std::move(edit), done = std::move(done), locks,
                 doneRuns] {
        const std::function<void()> none;
        // Declared before the locks: runs once they are released.
        glcommand::Completion afterUnlock(doneRuns == DoneRuns::AfterUnlock ? done : none);
        ThreadAwareLocker effects;
        if (locks == EditLocks::EffectsThenManager)
            effects = self().m_shaderEffectManager->lock();
        ThreadAwareLocker guard(self().m_lock);
        // Declared after the lock: runs before it is released.
        glcommand::Completion underLock(doneRuns == DoneRuns::UnderLock ? done : none);
        glcommand::applyToPresent(self().m_sceneManager.get(), target, scene, group, object, where, edit);
    }, false);
    GLManager::markModified();
}

} // namespace OV2
