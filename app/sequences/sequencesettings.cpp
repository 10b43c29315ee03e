#include "app/sequences/sequencesettings.h"

#include <QMetaObject>
#include <QPointer>

namespace OV2 {

namespace {

SequenceSettings::SceneCommands g_commands;

// The render side answers on its own thread; the flag is stored and
// announced on the settings' thread.
std::function<void()> backOn(SequenceSettings* settings, std::function<void(SequenceSettings&)> apply)
{
    QPointer<SequenceSettings> guarded(settings);
    return [guarded, apply = std::move(apply)] {
        if (!guarded)
            return;
        QMetaObject::invokeMethod(guarded, [guarded, apply] {
            if (guarded)
                apply(*guarded);
        });
    };
}

} // namespace

void SequenceSettings::setSceneCommands(SceneCommands commands)
{
    g_commands = std::move(commands);
}

SequenceSettings::SequenceSettings(SceneID scene) : m_scene(scene), m_audioPlayer(AudioHelper::createAudioPlayer()) {}

void SequenceSettings::setDisplayed(bool displayed)
{
    if (displayed)
        m_audioPlayer->restart();
    else
        m_audioPlayer->stop();
}

void SequenceSettings::setTransitionDuration(uint ms)
{
    if (ms == m_transitionDuration)
        return;
    m_transitionDuration = ms;
    if (g_commands.setTransitionDuration)
        g_commands.setTransitionDuration(m_scene, qint64(ms), backOn(this, [](SequenceSettings& s) {
            emit s.transitionDurationChanged();
        }));
    else
        emit transitionDurationChanged();
}

void SequenceSettings::setTransitionClipped(bool on)
{
    if (on == m_transitionClipped)
        return;
    auto apply = [on](SequenceSettings& s) {
        if (s.m_transitionClipped == on)
            return;
        s.m_transitionClipped = on;
        emit s.transitionClippedChanged();
    };
    if (g_commands.setTransitionClipped)
        g_commands.setTransitionClipped(m_scene, on, backOn(this, apply));
    else
        apply(*this);
}

void SequenceSettings::setPostshadersClipped(bool on)
{
    if (on == m_postshadersClipped)
        return;
    auto apply = [on](SequenceSettings& s) {
        if (s.m_postshadersClipped == on)
            return;
        s.m_postshadersClipped = on;
        emit s.postshadersClippedChanged();
    };
    if (g_commands.setShadersClipped)
        g_commands.setShadersClipped(m_scene, on, backOn(this, apply));
    else
        apply(*this);
}

void SequenceSettings::setAudioFilePath(const QString& path)
{
    if (path.isEmpty() || path == m_audioFilePath)
        return;
    m_audioFilePath = path;
    emit audioFilePathChanged();
}

void SequenceSettings::removeAudioFile()
{
    if (m_audioFilePath.isEmpty())
        return;
    m_audioFilePath.clear();
    m_audioPlayer->removeFile();
    emit audioFilePathChanged();
}

std::shared_ptr<SequenceSettingsBlueprint> SequenceSettings::blueprint() const
{
    auto b = std::make_shared<SequenceSettingsBlueprint>();
    b->transition = std::make_shared<SequenceTransitionBlueprint>();
    b->transition->duration = m_transitionDuration;
    b->transition->clipped = m_transitionClipped;
    b->transition->shader = m_transitionShader;
    b->postshaders = m_postshaders;
    b->audioFilePath = m_audioFilePath;
    b->shadersClipped = m_postshadersClipped;
    return b;
}

void SequenceSettings::loadBlueprint(const SequenceSettingsBlueprint& blueprint, const std::function<void()>& completion)
{
    setAudioFilePath(blueprint.audioFilePath);
    if (blueprint.transition) {
        setTransitionClipped(blueprint.transition->clipped);
        // Stored without a signal: the render side receives it with the
        // transition itself.
        m_transitionDuration = blueprint.transition->duration;
        m_transitionShader = blueprint.transition->shader;
    }
    setPostshadersClipped(blueprint.shadersClipped);
    m_postshaders = blueprint.postshaders;
    if (completion)
        completion();
}

} // namespace OV2
