#pragma once

// The settings of one sequence: how the sequencer switches to it (the
// transition's duration and clipping) and what accompanies it while it is
// shown (its post-shaders' clipping, its audio file). Changes go to the
// render side for the sequence's scene through the installed commands.
// The settings own the sequence's post-shader list (drawn on its scene) and
// the backend of its transition shader, once the render side has built it.
// GUI thread.

#include "app/assets.h"
#include "app/sequences/audiohelper.h"
#include "app/sequences/sequencesettingsblueprint.h"
#include "src/core/base/ids.h"
#include "src/core/glshadereffectid.h"
#include "src/ressource/assignableaction.h"

#include <QObject>

#include <functional>
#include <memory>

namespace OV2 {

class PostshaderListBackend;
class Scene;
class SequenceBackend;
class TransitionShaderBackend;
struct PostshaderEntry;

// "Sequencer / <grid> / <sequence> / Transition", "UNKNOWN" for a sequence
// in no grid: the name of its transition's commands.
QString transitionCommandPrefix(const SequenceBackend* sequence);

// The settings ask for their audio file themselves: a file that cannot be
// found is kept among their missing assets for the operator to locate.
class SequenceSettings : public QObject, public AssetController
{
    Q_OBJECT
    Q_PROPERTY(OV2::TransitionShaderBackend* transition READ transition NOTIFY transitionChanged)
    Q_PROPERTY(uint transitionDuration READ transitionDuration WRITE setTransitionDurationMs
                   NOTIFY transitionDurationChanged)
    Q_PROPERTY(bool transitionClipped READ transitionClipped WRITE setTransitionClipping NOTIFY transitionClippedChanged)
    Q_PROPERTY(QString audioFilePath READ audioFilePath NOTIFY audioFilePathChanged)
    Q_PROPERTY(OV2::PostshaderListBackend* postshaderListBackend READ postshaderListBackend CONSTANT)
    Q_PROPERTY(bool postshadersClipped READ postshadersClipped WRITE setPostshadersClipping
                   NOTIFY postshadersClippedChanged)

public:
    static constexpr uint defaultTransitionDurationMs = 200;

    // What the settings ask of the render side for a scene; each runs the
    // completion once (any thread). Empty members: applied at once.
    using ClipCommand = std::function<void(SceneID, bool, std::function<void()>)>;
    struct SceneCommands
    {
        std::function<void(SceneID, qint64, std::function<void()>)> setTransitionDuration;
        ClipCommand setTransitionClipped;
        ClipCommand setShadersClipped;
        // Told of the sequence's scene each time its transition is built, to
        // follow the transition's end (the media controller stops then the
        // sources the sequence shown after it does not show).
        std::function<void(Scene&)> followTransitionEnd;
    };
    static void setSceneCommands(SceneCommands commands);

    // The sequence names the commands of the post-shaders and of the
    // transition (without one they are named after no grid and no name).
    // The default transition is asked for at once (defaultTransitionPath;
    // a missing file is logged and leaves the sequence without one), or,
    // without defaultTransition, by askDefaultTransition.
    explicit SequenceSettings(SceneID scene, SequenceBackend* sequence = nullptr, bool defaultTransition = true);
    ~SequenceSettings() override;

    // The application's folder, "/data", "/Shaders/Transitions/Fade.fs".
    static QString defaultTransitionPath();
    // The file name the interface uses for "no transition".
    static const QString noTransitionFileName;

    // ---- transition. The backend exists once the render side has built the
    // shader; it is replaced as a whole by every new one.
    TransitionShaderBackend* transition() const { return m_transition.get(); }
    // "(none).fs" clears the transition. A file that cannot be found is
    // logged and changes nothing. Otherwise the scene gets the shader, and
    // once GL runs and it built, a new backend (a shader that did not build
    // is shown to the operator and the transition cleared). The completion
    // runs once the render side has the shader (or at once), before the
    // backend exists.
    void setTransition(const QString& path, GLShaderEffectId requested, std::function<void()> completion);
    // How the operator picks a transition file (empty: none picked);
    // installed by the main window (the shader library's transitions),
    // empty by default.
    static void setTransitionChooser(std::function<QString()> chooser);
    // The installed chooser's pick, empty when none. It may run a modal
    // dialog: callers hold no lock while they ask.
    static QString askTransitionFile();
    // The file becomes the transition as one step of the undo history: its
    // undo brings back the transition before, its redo the chosen one as it
    // was made (identifier and input values). A file that is not found
    // changes nothing; one that does not build is shown to the operator and
    // the transition before comes back. Neither is recorded.
    void chooseTransition(const QString& path);
    // Back to the default fade, as one undoable step; nothing when the
    // sequence has it already. Without the fade's file the sequence goes
    // without transition.
    void removeTransition();
    void clearTransition();
    // The default transition, unless a transition was set or cleared: a
    // sequence built from a record asks for it only when the record names
    // none, instead of making it and replacing it.
    void askDefaultTransition();
    // The record's values go to the transition's inputs; a backend still to
    // come takes them when it arrives.
    void applyTransitionUniforms(std::shared_ptr<ShaderBlueprint> shader, std::function<void()> completion);
    std::shared_ptr<SequenceTransitionBlueprint> transitionBlueprint() const;
    // The duration is stored without a signal (the render side gets it with
    // the shader); with a shader, setTransition under its identifier and
    // its values; without one, the transition is cleared.
    void loadTransitionBlueprint(std::shared_ptr<SequenceTransitionBlueprint> blueprint,
                                 std::function<void()> completion);

    // ---- post-shaders, drawn on the sequence's scene in list order.
    PostshaderListBackend* postshaderListBackend() const { return m_postshaders.get(); }
    const PostshaderEntry* getPostshader(GLShaderEffectId effect) const;
    const PostshaderEntry* getPostshaderByName(const QString& name) const;
    // "Sequencer / <grid> / <sequence> / Shader " ("UNKNOWN" for no grid).
    QString postshaderCommandPrefix() const;

    // The bindable actions of the transition's inputs, then of the
    // post-shaders in list order.
    std::vector<BindingDescription> collectBindings() const;

    uint transitionDuration() const { return m_transitionDuration; }
    // Equal values do nothing.
    void setTransitionDurationMs(uint ms);
    bool transitionClipped() const { return m_transitionClipped; }
    void setTransitionClipping(bool on);
    bool postshadersClipped() const { return m_postshadersClipped; }
    void setPostshadersClipping(bool on);
    QString audioFilePath() const { return m_audioFilePath; }
    // An empty path does nothing; removeAudioFile clears it.
    void setAudioFilePath(const QString& path);

    // The player of the audio file (the sequence audio asset factory gives
    // it its file). Shown: it plays from the start; hidden: it stops and
    // rewinds.
    AudioHelper::AudioPlayer* audioPlayer() const { return m_audioPlayer.get(); }
    void setDisplayed(bool displayed);

    std::shared_ptr<SequenceSettingsBlueprint> blueprint() const;
    // An empty audio path keeps the current one. The transition is loaded
    // first, then the post-shaders; the completion runs when the list is
    // complete.
    void loadBlueprint(const SequenceSettingsBlueprint& blueprint, const std::function<void()>& completion);

signals:
    void transitionChanged();
    void transitionDurationChanged();
    void transitionClippedChanged();
    void audioFilePathChanged();
    void postshadersClippedChanged();

public slots:
    // The operator's pick, if any, becomes the transition (chooseTransition).
    // Both ask with a dialog: callers hold no lock.
    void selectTransition();
    // The operator's pick of a sound file, if any, becomes the audio file as
    // one undo step (SequenceAudioAssetFactory::chooseFile).
    void selectAudioFile();
    void removeAudioFile();

private:
    // A clipping switch: the render side takes it first when its command
    // is set; then the flag is stored and `changed` announced.
    void setClipping(bool on, bool SequenceSettings::*flag, void (SequenceSettings::*changed)(),
                     ClipCommand SceneCommands::*command);
    void adoptTransition();
    // The transition's shader as a record (none without transition).
    std::shared_ptr<ShaderBlueprint> transitionShader() const;
    // The shader of a record, under its identifier and with its values, or
    // no transition; the completion runs once the backend is made.
    void restoreTransitionShader(const std::shared_ptr<ShaderBlueprint>& shader, std::function<void()> completion);
    // Runs change and, when it made another transition, records it as one
    // undoable step. expectShader: a change whose shader did not build
    // brings the one before back and records nothing.
    void changeTransition(const std::function<void(SequenceSettings&, std::function<void()>)>& change,
                          bool expectShader);

    SceneID m_scene;
    SequenceBackend* m_sequence = nullptr;
    uint m_transitionDuration = defaultTransitionDurationMs;
    bool m_transitionClipped = false;
    // A transition was set or cleared.
    bool m_transitionChosen = false;
    bool m_postshadersClipped = false;
    QString m_audioFilePath;
    // The transition asked for: its file, identifier and values, kept until
    // the backend stands for it (and for a render side that cannot build it).
    std::shared_ptr<ShaderBlueprint> m_transitionShader;
    std::unique_ptr<TransitionShaderBackend> m_transition;
    // Bumped by every change of transition: a late adoption of an older one
    // is dropped.
    quint64 m_transitionGeneration = 0;
    std::unique_ptr<AudioHelper::AudioPlayer> m_audioPlayer;
    std::unique_ptr<PostshaderListBackend> m_postshaders;
};

} // namespace OV2
