#include "app/Canevas/scenetextureread.h"

#include "src/core/glmanager.h"

namespace OV2 {

SceneTextureRead::SceneTextureRead(GLManager* manager, QOpenGLFunctions_3_3_Core* f, SceneID scene)
{
    if (!manager || !f || scene.isNull())
        return;
    manager->beginSceneTextureRead(f, scene);
    m_manager = manager;
    m_functions = f;
    m_scene = scene;
}

SceneTextureRead::~SceneTextureRead() { end(); }

void SceneTextureRead::end()
{
    if (!m_manager)
        return;
    m_manager->endSceneTextureRead(m_functions, m_scene);
    m_manager = nullptr;
}

} // namespace OV2
