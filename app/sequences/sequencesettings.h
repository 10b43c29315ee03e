#pragma once

// The settings of one sequence: how the sequencer switches to it (the
// transition's duration and clipping) and what accompanies it while it is
// shown (its post-shaders' clipping, its audio file). Changes go to the
// render side for the sequence's scene through the installed commands.
// GUI thread.

#include "app/sequences/audiohelper.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "src/core/base/ids.h"

#include <QObject>

#include <functional>
#include <memory>

namespace OV2 {

class SequenceSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY transitionDurationChanged)
    Q_PROPERTY(bool transitionClipped READ transitionClipped WRITE setTransitionClipped NOTIFY transitionClippedChanged)
    Q_PROPERTY(bool postshadersClipped READ postshadersClipped WRITE setPostshadersClipped NOTIFY postshadersClippedChanged)
    Q_PROPERTY(QString audioFilePath READ audioFilePath NOTIFY audioFilePathChanged)

public:
    static constexpr uint defaultTransitionDurationMs = 200;

    // What the settings ask of the render side for a scene; each runs the
    // completion once (any thread). Empty members: applied at once.
    struct SceneCommands
    {
        std::function<void(SceneID, qint64, std::function<void()>)> setTransitionDuration;
        std::function<void(SceneID, bool, std::function<void()>)> setTransitionClipped;
        std::function<void(SceneID, bool, std::function<void()>)> setShadersClipped;
    };
    static void setSceneCommands(SceneCommands commands);

    explicit SequenceSettings(SceneID scene);

    uint transitionDuration() const { return m_transitionDuration; }
    // Equal values do nothing.
    void setTransitionDuration(uint ms);
    bool transitionClipped() const { return m_transitionClipped; }
    void setTransitionClipped(bool on);
    bool postshadersClipped() const { return m_postshadersClipped; }
    void setPostshadersClipped(bool on);
    QString audioFilePath() const { return m_audioFilePath; }
    // An empty path does nothing; removeAudioFile clears it.
    void setAudioFilePath(const QString& path);

    // The player of the audio file (the sequence audio asset factory gives
    // it its file). Shown: it plays from the start; hidden: it stops and
    // rewinds.
    AudioHelper::AudioPlayer* audioPlayer() const { return m_audioPlayer.get(); }
    void setDisplayed(bool displayed);

    std::shared_ptr<SequenceSettingsBlueprint> blueprint() const;
    // An empty audio path keeps the current one.
    void loadBlueprint(const SequenceSettingsBlueprint& blueprint, const std::function<void()>& completion);

public slots:
    void removeAudioFile();

signals:
    void transitionDurationChanged();
    void transitionClippedChanged();
    void postshadersClippedChanged();
    void audioFilePathChanged();

private:
    SceneID m_scene;
    uint m_transitionDuration = defaultTransitionDurationMs;
    bool m_transitionClipped = false;
    bool m_postshadersClipped = false;
    QString m_audioFilePath;
    std::shared_ptr<ShaderBlueprint> m_transitionShader;
    std::vector<std::shared_ptr<PostShaderBlueprint>> m_postshaders;
    std::unique_ptr<AudioHelper::AudioPlayer> m_audioPlayer;
};

} // namespace OV2
