#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glrenderer.h"
#include "src/ressource/ressourceclient.h"

#include <exception>

// The output commands: the renderer's settings, the output senders and the
// render clock.

namespace OV2 {

using namespace glcommand;

void GLManager::setFxaaEnabled(bool enabled)
{
    post([this, enabled] {
        if (GLRenderer* output = m_renderer.get())
            output->setFxaaEnabled(enabled);
    }, false);
}

void GLManager::setMsaaEnabled(bool enabled)
{
    post([this, enabled] {
        if (GLRenderer* output = m_renderer.get())
            output->setMultisampling(enabled);
    }, false);
}

void GLManager::enableOutputSender(int entry, bool enabled)
{
    post([this, entry, enabled] {
        if (GLRenderer* output = m_renderer.get())
            output->setOutputSenderEnabled(entry, enabled);
        // An active sender keeps the normal frame period; on this thread it
        // runs at once.
        updateRenderingMode();
    }, false);
}

void GLManager::setNdiOutputEnabled(bool enabled)
{
    enableOutputSender(GLRenderer::NdiSenderEntry, enabled);
}

void GLManager::setSpoutOutputEnabled(bool enabled)
{
    enableOutputSender(GLRenderer::SpoutSenderEntry, enabled);
}

void GLManager::setMasterOpacity(float opacity)
{
    post([this, opacity] {
        if (GLRenderer* output = m_renderer.get())
            output->setMasterOpacity(opacity);
    }, false);
}

void GLManager::setMasterShadersClipping(bool clipped)
{
    post([this, clipped] {
        if (GLRenderer* output = m_renderer.get())
            output->setMasterShadersClipping(clipped);
    }, false);
}

void GLManager::setRenderingResolution(int width, int height)
{
    setRenderingResolution(QSize(width, height));
}

void GLManager::resetRenderClock()
{
    post([this] {
        if (GLRenderer* output = m_renderer.get())
            output->resetClock();
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->resetTime();
    }, false);
}

void GLManager::pushClearedOutputToClient(RessourceClient* client)
{
    if (!ov_verify(client != nullptr, checkMessage("GLManager::pushClearedOutputToClient", QStringLiteral("Null ressource client"))))
        return;
    post([this, client] {
        GLRenderer* output = m_renderer.get();
        SceneManager* scenes = m_sceneManager.get();
        if (!ov_verify(output && scenes && output->isInitialised() && scenes->isInitialized(),
                       checkMessage("GLManager::pushClearedOutputToClient", QStringLiteral("No output to clear"))))
            return;
        output->clearToTexture(scenes->outputFramebuffer(), scenes->outputTexture(),
                               [client](GLRenderer::GLName, GLRenderer::GLName texture) {
                                   // A client of another type refuses the value:
                                   // reported, the export goes on.
                                   try {
                                       client->setValue(AnyValue(int(texture)));
                                   } catch (const std::exception& e) {
                                       ov_verify(false, checkMessage("GLManager::pushClearedOutputToClient",
                                                                     QStringLiteral("Client refused the output: ")
                                                                         + QString::fromUtf8(e.what())));
                                       return;
                                   }
                                   client->runChangeCallback();
                               });
    }, false);
}

} // namespace OV2
