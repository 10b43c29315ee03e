/*
 * Gives a sequence's settings their saved transition once its file is found, in two steps: first
 * the shader under its saved identifier, then its saved input values.
 */
#include "app/sequences/sequencetransitionassetfactory.h"

#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "src/core/glshadereffectid.h"

namespace OV2 {

SequenceTransitionAssetFactory::SequenceTransitionAssetFactory(SequenceSettings* settings,
                                                               std::shared_ptr<SequenceTransitionBlueprint> transition)
    : AssetFactory(ShaderAssetKind), m_settings(settings), m_transition(std::move(transition))
{
}

void SequenceTransitionAssetFactory::createAsset(const QString& path, std::function<void()> completion)
{
    const std::shared_ptr<ShaderBlueprint> shader = m_transition ? m_transition->shader : nullptr;
    if (!m_settings || !shader) {
        if (completion)
            completion();
        return;
    }
    // The second step runs in a callback, by which time the settings may be gone; the guarded
    // pointer detects that, and completion is still called so that nobody waits for it forever.
    const QPointer<SequenceSettings> settings = m_settings;
    m_settings->setTransition(path, GLShaderEffectId(quint32(shader->id)), [settings, shader, completion] {
        if (settings)
            settings->applyTransitionUniforms(shader, completion);
        else if (completion)
            completion();
    });
}

} // namespace OV2
