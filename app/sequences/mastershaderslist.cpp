/*
 * Binds a generic post-shader list to the GL manager's master effect stack through small functions
 * that add, remove, locate and move a shader. Each of them asks mappingGLManager() again when it
 * runs, so the list keeps no manager pointer and the calls do nothing while there is none. The
 * names of the bindable actions all derive from one prefix.
 */
#include "app/sequences/mastershaderslist.h"

#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/assignableaction.h"

namespace OV2 {

const QString MasterShadersList::namePrefix = QStringLiteral("Master / Shader ");

std::unique_ptr<PostshaderListBackend> MasterShadersList::create(PostshaderListBackend::Finder finder)
{
    auto add = [](const QString& path, GLShaderEffectId requested, std::function<void(GLShaderEffectId)> done) {
        GLManager* manager = mappingGLManager();
        // The callback is answered even without a manager, with a default id, so whoever waits for
        // it is not left hanging.
        if (!manager) {
            done(GLShaderEffectId());
            return;
        }
        manager->addMasterShaderEffect(path, requested, std::move(done));
    };
    auto remove = [](GLShaderEffectId id) {
        if (GLManager* manager = mappingGLManager())
            manager->removeMasterShaderEffect(id);
    };
    auto position = [](GLShaderEffectId id) -> unsigned {
        GLManager* manager = mappingGLManager();
        return manager ? manager->masterShaderEffectIndex(id) : 0u;
    };
    auto move = [](unsigned from, unsigned to) {
        if (GLManager* manager = mappingGLManager())
            manager->moveMasterShaderEffect(from, to);
    };
    auto prefix = [] { return namePrefix; };
    auto refresh = [](AssignableAction* action) { refreshNameOnChanges(action); };
    // The file chosen is used as chosen: no " - groups" variant.
    auto list = std::make_unique<PostshaderListBackend>(std::move(finder), add, remove, position, move, prefix,
                                                        refresh, false, std::vector<std::string>(), nullptr);
    // The master list is the one with the switch for all its shaders.
    list->createAssignableInterface();
    return list;
}

// Positions count from 0 but names from 1: position 0 gives "Master / Shader 1", and its toggle
// "Master / Shader 1 / Toggle".
QString MasterShadersList::shaderName(unsigned position) { return namePrefix + QString::number(position + 1); }

QString MasterShadersList::shaderToggleName(unsigned position)
{
    return shaderName(position) + QStringLiteral(" / Toggle");
}

QString MasterShadersList::allShadersToggleName(const QString& prefix)
{
    QString name = prefix;
    name.replace(QStringLiteral("Shader"), QStringLiteral("AllShaders"), Qt::CaseSensitive);
    // No blank before the slash: the one that ends the prefix serves.
    return name + QStringLiteral("/ Toggle");
}

void MasterShadersList::refreshNameOnChanges(AssignableAction* action)
{
    GLManager* manager = mappingGLManager();
    if (!manager || !action)
        return;
    // The action is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(manager, &GLManager::masterShaderEffectsListChanged, action,
                     [action] { emit action->nameChanged(action->name()); });
}

} // namespace OV2
