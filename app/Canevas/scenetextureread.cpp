#include "app/Canevas/scenetextureread.h"

#include "src/core/glmanager.h"
#include "src/core/glrendertexture.h"

namespace OV2 {

SceneTextureRead::SceneTextureRead(GLManager* manager, QOpenGLFunctions_3_3_Core* f, SceneID scene)
{
    if (!manager || !f || scene.isNull())
        return;
    m_texture = manager->beginSceneTextureRead(f, scene, &m_busy);
    m_functions = f;
}

SceneTextureRead::~SceneTextureRead() { end(); }

void SceneTextureRead::end()
{
    GLRenderTexture* texture = m_texture;
    if (!texture)
        return;
    m_texture = nullptr;
    texture->unlock(m_functions, true);
}

} // namespace OV2
