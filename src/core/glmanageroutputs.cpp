#include "src/core/glmanager.h"

#include "src/core/glmanagercommand.h"
#include "src/core/glrenderer.h"
#include "src/ressource/ressourceclient.h"

#include <exception>

// The output commands: the renderer's settings, the output senders and the
// render clock.

namespace OV2 {

using namespace glcommand;

GLManager& GLOutputCommands::self()
{
    return static_cast<GLManager&>(*this);
}

template<class Value>
void GLOutputCommands::setOnOutput(void (GLRenderer::*set)(Value), Value value)
{
    self().post([this, set, value] {
        if (GLRenderer* output = self().m_renderer.get())
            (output->*set)(value);
    }, false);
}

void GLOutputCommands::setFxaaEnabled(bool enabled)
{
    setOnOutput(&GLRenderer::setFxaaEnabled, enabled);
}

void GLOutputCommands::setMsaaEnabled(bool enabled)
{
    setOnOutput(&GLRenderer::setMultisampling, enabled);
}

void GLOutputCommands::enableOutputSender(int entry, bool enabled)
{
    self().post([this, entry, enabled] {
        if (GLRenderer* output = self().m_renderer.get())
            output->setOutputSenderEnabled(entry, enabled);
        // An active sender keeps the normal frame period; on this thread it
        // runs at once.
        self().updateRenderingMode();
    }, false);
}

void GLOutputCommands::setNdiOutputEnabled(bool enabled)
{
    enableOutputSender(GLRenderer::NdiSenderEntry, enabled);
}

void GLOutputCommands::setSpoutOutputEnabled(bool enabled)
{
    enableOutputSender(GLRenderer::SpoutSenderEntry, enabled);
}

void GLOutputCommands::setMasterOpacity(float opacity)
{
    setOnOutput(&GLRenderer::setMasterOpacity, opacity);
}

void GLOutputCommands::setMasterShadersClipping(bool clipped)
{
    setOnOutput(&GLRenderer::setMasterShadersClipping, clipped);
}

void GLOutputCommands::setRenderingResolution(int width, int height)
{
    self().setRenderingResolution(QSize(width, height));
}

void GLOutputCommands::resetRenderClock()
{
    self().post([this] {
        if (GLRenderer* output = self().m_renderer.get())
            output->resetClock();
        if (SceneManager* scenes = self().m_sceneManager.get())
            scenes->resetTime();
    }, false);
}

void GLOutputCommands::pushClearedOutputToClient(RessourceClient* client)
{
    if (!ov_verify(client != nullptr, checkMessage("GLManager::pushClearedOutputToClient", QStringLiteral("Null ressource client"))))
        return;
    self().post([this, client] {
        GLRenderer* output = self().m_renderer.get();
        SceneManager* scenes = self().m_sceneManager.get();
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
