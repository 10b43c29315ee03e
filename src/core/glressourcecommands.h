#pragma once

// The GL manager's ressource commands: ressources, their clients, the scene
// textures as ressources, and the LFO and envelope settings. GLManager
// derives from this family, and callers reach it as the manager's own
// commands; the bodies (src/ressource/commands/ressourcecommands.cpp) post
// through the manager.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/core/base/threadawarelocker.h"
#include "src/ressource/modulatorsettings.h"

#include <functional>

namespace OV2 {

class GLManager;
class Ressource;
class RessourceClient;
class RessourceManager;

// What a scene-texture lock callback may move a lock into: it stays held
// while the registration runs and is released when the task ends.
using LockPtrWrapper = ThreadAwareLocker;

class GLRessourceCommands : public ModulatorSettingDoors<GLRessourceCommands>
{
public:
    // Callbacks run on the render thread, or at once here with the failure
    // result when a check fails. The commands that wait (removeRessource,
    // registerClientForRessource, unregisterClientForRessource) jump the
    // queue of ordinary tasks: they run at the head of the render thread's
    // next drain.

    // The callback gets the new identifier (null at once for a null ressource).
    void addRessource(std::function<void(RessourceID)> callback, Ressource* ressource, bool owned);
    void addRessource(std::function<void(RessourceID)> callback, Ressource* ressource);
    // Waits. Controller bindings of the ressource go first.
    void removeRessource(RessourceID id);
    void removeRessourceIfNoClient(RessourceID id);
    // The callback's owner owns the ressource afterwards (null when unknown).
    void takeRessource(RessourceID id, std::function<void(Ressource*)> callback);
    // Synchronous, with this manager's lock moved into guard (the render
    // thread removes ressources under it); null for an unknown identifier.
    Ressource* ressource(RessourceID id, ThreadAwareLocker& guard);
    void setRessourceValue(RessourceID id, const AnyValue& value);
    // Both wait.
    void registerClientForRessource(RessourceID id, RessourceClient* client);
    void unregisterClientForRessource(RessourceID id, RessourceClient* client);
    // done runs once, at once when the identifier is null.
    void unregisterAllClientsOfRessource(RessourceID id, std::function<void()> done);
    void unregisterClientFromAllRessources(RessourceClient* client);
    // lockCallback runs first on the render thread; false cancels.
    void registerClientForSceneTextureRessource(SceneID scene, RessourceClient* client,
                                                std::function<bool(LockPtrWrapper&)> lockCallback);
    void unregisterClientForSceneTextureRessource(SceneID scene, RessourceClient* client,
                                                  std::function<bool(LockPtrWrapper&)> lockCallback);
    void registerRenderGroupClientForRessource(RessourceID ressource, SceneID scene, RenderGroupID group);
    // The LFO and cyclic envelope settings: one door for every row of
    // src/ressource/modulatorsettings.h. The value reaches the ressource
    // manager on the render thread, which checks the ressource's kind; the
    // change marks the project modified. The named setters
    // (setLFOFrequency, setCyclicEnveloppeAttack, ...) are
    // ModulatorSettingDoors'.
    template<class Setting>
    void setModulatorSetting(RessourceID id, float value);
    // Posted, never waiting: safe from a destructor on the GUI thread.
    void removeRessourceLater(RessourceID id);
    // Both ends at once (the larger first when the range moves up).
    void setLFORange(RessourceID id, float minimum, float maximum);
    // An interpolator's ends (of its value type) and invert flag.
    void setInterpolatorEnds(RessourceID id, const AnyValue& a, const AnyValue& b, bool inverted);
    // The interpolator's input leaves every ressource, then listens to
    // `source` (none when null).
    void setInterpolatorSource(RessourceID interpolator, RessourceID source);
    // From now on the animable parameters make their ressources here, until
    // this manager goes or another one is asked (the composition root asks
    // once the manager exists).
    void useForAnimableParameters();
    // From now on the inputs of new controller bindings are handed to this
    // manager's render thread, until this manager goes or another one is asked.
    void useForControllerInputs();

protected:
    GLRessourceCommands() = default;
    ~GLRessourceCommands() = default;

private:
    GLManager& self();
    // The identifier the scene's main render texture is registered under.
    RessourceID sceneTextureRessource(SceneID scene);
    // Posts to the GL thread: once lockCallback (if any) has answered yes,
    // runs action on the scene's main render texture ressource and the
    // client, if both are still there. task names the post in warnings.
    void withSceneTextureRessource(SceneID scene, RessourceClient* client,
                                   std::function<bool(LockPtrWrapper&)> lockCallback, const char* task,
                                   void (*action)(RessourceManager&, RessourceID, RessourceClient&));
};

} // namespace OV2
