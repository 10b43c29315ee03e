/*
 * Takes the texture's lock through the manager in the constructor and gives it back once, in end()
 * or in the destructor, whichever comes first.
 */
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
    // Cleared before the unlock, so a second end(), such as the destructor's, finds nothing to
    // release.
    m_texture = nullptr;
    texture->unlock(m_functions, true);
}

bool SceneTextureRead::contentBounds(unsigned& texture, int rect[4], int& width, int& height) const
{
    if (!m_texture)
        return false;
    // On failure the caller's texture, width and height keep their values.
    GLuint name = 0;
    if (!m_texture->contentBounds(name, rect))
        return false;
    texture = name;
    width = m_texture->width();
    height = m_texture->height();
    return true;
}

} // namespace OV2
