#pragma once

// The GUI-side model of one source of the project: the media it stands for
// (by its identifiers), its kind, its settings, the players that show it and
// its restart rule. A source whose media did not exist when it was made is
// missing: a placeholder that keeps its blueprint until its file is found.
// GUI thread only; the media itself lives on the render thread.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "app/Interface/ov_mediapanel/sourcehost.h"
#include "app/media/sourcekind.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/ressource/animableparameterblueprint.h"
#include "src/media/media.h"
#include "src/media/videomedia.h"

#include <QObject>
#include <QPointer>
#include <QPixmap>
#include <QSize>
#include <QWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace OV2 {
// The sources panel's pictures (":/icones/media/", ":/icones/audio/",
// ":/icones/targets/", ":/icones/playback/") live in a resource of the
// library: each user registers it before its first use.
void initSourceIcons();
class Asset;
class GLManager;
class GroupObject;
class ShaderBackend;
class ShaderLoader;
class UniformBackend;
} // namespace OV2

class OV_SourcePlaylist;
class OV_SourcesSettings;

// What a source tells its tiles and its playlist's page beyond its settings:
// the players showing it, whether its media is displayed, and, for a
// playlist, its members. Each source owns one; GUI thread.
class OV_SourceNotifier : public QObject
{
    Q_OBJECT
signals:
    // A player was attached, detached or forgotten.
    void playersChanged();
    // The media started or stopped being displayed.
    void displayChanged(bool displayed);
    // A playlist's member was added, removed or moved.
    void membersChanged();
};

class OV_Source : public QObject
{
    Q_OBJECT
public:
    // A player showing the source: where it is and whether it is visible.
    struct PlayerEntry
    {
        OV2::ConnectedPlayer player;
        bool visible = true;
        // The player's group object while the source's picture is bound to
        // it (null for a placeholder, or where there are no group objects),
        // and the same object as the group object it is.
        QPointer<QObject> object;
        const OV2::GroupObject* groupObject = nullptr;
    };

    // The host is the controller that makes the source (null: none).
    OV_Source(OV2::SourceHost* controller, OV2::OpaqueMediaID id, OV2::SourceKind kind, const QString& path);
    ~OV_Source() override;

    OV2::OpaqueMediaID opaqueMediaId() const { return m_opaqueId; }
    OV2::MediaID mediaId() const { return m_mediaId; }
    OV2::SourceKind kind() const { return m_kind; }
    OV2::SourceHost* controller() const { return m_controller; }
    QString filePath() const { return m_path; }
    // The media was not there when the source was made (never for an empty
    // cell, which has none).
    bool isMissing() const { return m_missing && m_kind != OV2::SourceKind::None; }
    bool isDisplayed() const { return m_displayed; }
    // The reports of the players, the display and a playlist's members.
    OV_SourceNotifier* notifier() { return &m_notifier; }
    // The tile's picture, handed to done on the GUI thread after the call:
    // the missing-media picture for a missing source, an input's kind icon,
    // a shader's own picture beside its file or else a frame it draws (its
    // kind icon when it draws nothing), the media's picture otherwise.
    // False (and done never called) for a playlist, an empty cell or with
    // no media to ask.
    bool requestPreview(std::function<void(QPixmap)> done) const;
    // The grey icon of a kind ("" for the kinds that have none) and the
    // missing media's picture, in the program's resources.
    static QString kindPicturePath(OV2::SourceKind kind);
    static QString missingPicturePath();
    // The picture beside a shader file that stands for it: the file's base
    // name with ".png", ".jpg" or ".gif", the first that exists; "" for none.
    static QString shaderPicturePath(const QString& shaderFile);
    // Runs read with the source's media, under the media bin's lock (values
    // the media keeps for any thread only); nothing for a missing source.
    void readMedia(const std::function<void(const OV2::Media&)>& read) const;
    QString name() const { return m_name; }
    void setName(const QString& name);
    // The name its controls are learnt under, after "Source / ": a
    // playlist's member goes by the playlist's name and its own.
    QString learnName() const;
    QString uniqueName(const QString& name) const;

    // ---- Players.
    const std::vector<PlayerEntry>& connectedPlayers() const { return m_players; }
    void assignToPlayers(const std::vector<OV2::ConnectedPlayer>& players, std::function<void()> done);
    // Binds the source's picture to the player, which then shows it; a
    // player shows one source, so its earlier source lets it go.
    void assignToPlayer(const OV2::ConnectedPlayer& player, std::function<void()> done);
    // The player shows no picture afterwards.
    void disconnectFromPlayer(const OV2::ConnectedPlayer& player);
    void detachFromAllPlayers(std::function<void()> done);
    // Forgets the player without touching its picture (another source took
    // it); the media stops unless another player of the sequence on the
    // outputs shows it.
    void forgetPlayer(const OV2::ConnectedPlayer& player);
    void setPlayerVisible(const OV2::ConnectedPlayer& player, bool visible);
    bool isConnectedTo(const OV2::ConnectedPlayer& player) const;
    bool isShownInSequence(OV2::SceneID scene) const;

    // ---- Display and restart rules.
    OV2::SourceRestartMode restartMode() const { return m_restartMode; }
    bool setRestartMode(OV2::SourceRestartMode mode, bool emitChange);
    bool restartsWithSequence() const { return m_restartWithSequence; }
    void setRestartWithSequence(bool on, bool emitChange);
    OV2::SceneID restartedSequence() const { return m_restartedSequence; }
    void setRestartedSequence(OV2::SceneID scene, bool emitChange);
    void applyRestartMode(OV2::SceneID scene);
    void updateDisplayForSequence(OV2::SceneID scene);
    void stopUnlessShownIn(OV2::SceneID scene);
    void restart(std::function<void()> done);
    // The video to position (0 start, 1 end); done on the render thread.
    void seek(float position, std::function<void()> done);

    // ---- Playlists.
    virtual bool isInPlaylist() const;
    OV_SourcePlaylist* playlist() const { return m_playlist; }
    // A playlist's member: the playlist jumps to it and plays it.
    void playInPlaylist();

    // ---- Settings, forwarded to the media.
    void setLoopMode(int mode, bool emitChange);
    void setPlaybackDirection(int direction, bool emitChange);
    void setStartPosition(int ms, bool emitChange);
    void setEndPosition(int ms, bool emitChange);
    void setPlaybackSpeed(double speed, bool emitChange);
    void setVolume(double volume, bool emitChange);
    void setHardwareAcceleration(bool on, bool emitChange, std::function<void()> done);
    void setDuration(int ms, bool emitChange);
    void setBeatDuration(OV2::Beats beats, bool emitChange);
    void setUsesBeatDuration(bool uses, bool emitChange);
    void setText(const QString& text, bool emitChange);
    void setTextFontFamily(const QString& family, bool emitChange);
    void setTextFontSize(int size, bool emitChange);
    void setTextHorizontalAlignment(int alignment, bool emitChange);
    void setResolution(QSize size, bool emitChange);
    void setNdiSender(const QString& sender, bool emitChange, std::function<void()> done);
    void setSpoutSyphonSender(const QString& sender, bool emitChange, std::function<void()> done);
    void setStreamConnectedDevice(const QString& device, bool emitChange, std::function<void()> done);
    // The input of the kind's row takes the name (the setter above of a
    // device, a Spout or Syphon sender or an NDI sender); a kind that
    // follows no input only runs done.
    void followStream(const QString& name, bool emitChange, std::function<void()> done);
    // A shader source's inputs take the stored state, at once when its
    // effect has compiled, else after the compile; done runs now or then.
    void setUniforms(const std::vector<OV2::UniformBlueprint>& uniforms, std::function<void()> done);
    // The inputs of a shader source's effect, which its settings panel and
    // its bindings edit and its blueprint reads; made on first use, kept
    // with the source. Null for another kind, a missing source or a media
    // without effect.
    OV2::ShaderBackend* shaderBackend();
    // The input of that name of the shader backend; null without one.
    OV2::UniformBackend* uniformByName(const QString& name);

    // Takes the media's own values as the settings (a new source starts
    // from what its media really does); fields the media left empty keep
    // theirs. Nothing is sent back to the media.
    void adoptMediaBlueprint(const OV2::MediaBlueprint& media);
    // A video's shown position over its file's duration; 0 until known.
    float playbackPosition() const { return m_playbackPosition; }
    void setPlaybackPosition(float position);

    // The floating panel of the source's settings, made on first use by the
    // installed maker and deleted with the source; null for an empty cell,
    // or without a maker.
    OV_SourcesSettings* settingsWidget();
    // What a maker gives: the panel, and the same object as the widget to
    // delete with the source.
    struct SettingsPanel
    {
        OV_SourcesSettings* panel = nullptr;
        QWidget* widget = nullptr;
    };
    // The sources panel's side makes the settings panels (the main window
    // installs the maker); an empty maker makes none.
    static void setSettingsPanelMaker(std::function<SettingsPanel(OV_Source&)> maker);

    // The state to restore the source from (for a placeholder: its kept
    // blueprint).
    virtual OV2::SourceBlueprint blueprint() const;
    void setMissingBlueprint(const OV2::SourceBlueprint& blueprint) { m_missingBlueprint = blueprint; }
    const std::optional<OV2::SourceBlueprint>& missingBlueprint() const { return m_missingBlueprint; }

    // The settings as set, for the blueprint and the panels.
    struct Settings
    {
        int loopMode = 0;
        int playbackDirection = 2;
        int startPosition = 0;
        int endPosition = 10000;
        double playbackSpeed = 1.0;
        double volume = 1.0;
        bool hardwareAcceleration = false;
        int duration = 1000;
        OV2::Beats beatDuration{4, 1};
        bool usesBeatDuration = false;
        QString text;
        QString fontFamily;
        int fontSize = 60;
        int horizontalAlignment = 1;
        std::optional<QSize> resolution;
        QString streamOrDeviceName;
        std::vector<OV2::UniformBlueprint> uniforms;
        int resolutionSets = 0;
    };
    const Settings& settings() const { return m_settings; }

signals:
    void soonDeleted(OV2::MediaID mediaId);
    void nameChanged(QString name);
    void restartWithSequenceChanged(bool);
    void restartModeChanged(OV2::SourceRestartMode);
    void restartedSequenceChanged(OV2::SceneID);
    void volumeChanged(float volume);
    void durationChanged(int duration_msec);
    void durationChanged(OV2::Beats duration_beats);
    void beatModeChanged(bool usesBeatDuration);
    void loopModeChanged(OV2::MediaLoopMode loopMode);
    void startPositionChanged(int64_t startPosition_msec);
    void endPositionChanged(int64_t endPosition_msec);
    void playbackSpeedChanged(float speed);
    void playbackDirectionChanged(OV2::VideoPlaybackDirection dir);
    void hardwareAccelerationChanged(bool enabled);
    void textFontSizeChanged(int size);
    void textChanged(QString text);
    void textFontFamilyChanged(QString family);
    void textHorizontalAlignmentChanged(Qt::AlignmentFlag alignment);
    void spoutSyphonSenderChanged(QString senderName);
    void ndiSenderChanged(QString senderName);
    void streamConnectedDeviceChanged(QString device);
    void resolutionChanged(QSize resolution);

public slots:
    // A shader source's input of that name (nothing for another kind, or
    // for a name its shader lacks), in the input's own units: its value, its
    // animation mode, its LFO range (the right end first), the tempo
    // multiplier, the speed (frequency), the phase, the time mode and the
    // inversion of its audio follower.
    void onShaderParameterChanged(const QString& name, const linb::any& value);
    void onShaderParameterAnimTypeChanged(const QString& name, OV2::ParameterAnimationType animType);
    void onShaderParameterLfoRangeChanged(const QString& name, const linb::any& min, const linb::any& max);
    void onShaderParameterTempoMultiplierChanged(const QString& name, float multiplier);
    void onShaderParameterFrequencyChanged(const QString& name, float freq);
    void onShaderParameterPhaseChanged(const QString& name, float phase);
    void onShaderParameterSpeedOrTempoModeChanged(const QString& name, bool speedOrTempo);
    void onShaderParameterInvertAudioInterpolatorChanged(const QString& name, bool invert);

protected:
    OV2::GLManager* glManager() const;
    // A render-thread completion that runs `then` on the GUI thread, and
    // only while this source lives.
    std::function<void()> onGuiWhileAlive(std::function<void(OV_Source&)> then);
    // Records value in the setting `stored` and posts it to the media
    // through the GL manager's door for Setting; `then`, if given, runs on
    // the GUI thread once the media has it, while this source lives. False,
    // with nothing recorded, for a missing source or without a GL manager.
    template<class Setting, class Stored, class Value>
    bool sendSetting(Stored& stored, const Value& value, std::function<void(OV_Source&)> then = {});
    // A `then` for sendSetting: announce (when emitChange), then done.
    static std::function<void(OV_Source&)> announcing(bool emitChange, std::function<void()> done,
                                                      std::function<void(OV_Source&)> announce);
    // False for a missing source, whose setters change nothing.
    bool reachesMedia() const { return !m_missing; }
    // The destructors of the two kinds: tell the panel, then drop the media.
    void releaseMedia();
    // The playlist the source is a member of (null: none).
    void assignPlaylist(OV_SourcePlaylist* playlist) { m_playlist = playlist; }

    OV2::SourceHost* m_controller = nullptr;

private slots:
    // A player's group object is going: the source forgets the player.
    void onConnectedPlayerDeleted(const OV2::GroupObject& player);
    // The group object sending it was shown or hidden (without a sender: the
    // players changed); the media plays while a player of the displayed
    // sequence shows it.
    void onConnectedPlayerVisibleChanged();
    // The media finished loading: with a player of the displayed sequence
    // showing it, and no project being read, its display starts.
    void onMediaLoaded(OV2::MediaID medid);

private:
    void unbindPicture(const PlayerEntry& entry);
    // The entries of that group object take its visibility; the media
    // plays while a player of the displayed sequence shows it.
    void playerVisibilityChanged(QObject* object);
    void showMedia(OV2::GLManager& manager, bool shown);

    OV2::OpaqueMediaID m_opaqueId = 0;
    OV2::MediaID m_mediaId;
    OV2::SourceKind m_kind = OV2::SourceKind::None;
    QString m_path;
    QString m_name;
    bool m_missing = false;
    bool m_released = false;
    std::vector<PlayerEntry> m_players;
    OV2::SourceRestartMode m_restartMode = OV2::SourceRestartMode::Normal;
    bool m_restartWithSequence = false;
    OV2::SceneID m_restartedSequence;
    OV_SourcePlaylist* m_playlist = nullptr;
    Settings m_settings;
    float m_playbackPosition = 0.f;
    std::optional<OV2::SourceBlueprint> m_missingBlueprint;
    OV_SourcesSettings* m_settingsPanel = nullptr;
    QPointer<QWidget> m_settingsWidget;
    bool m_displayed = false;
    OV_SourceNotifier m_notifier;
    // After the settings panel, which shows them: it goes first.
    std::unique_ptr<OV2::ShaderBackend> m_shader;
    std::unique_ptr<OV2::ShaderLoader> m_shaderLoader;
};

class OV_SourceMedia : public OV_Source
{
    Q_OBJECT
public:
    OV_SourceMedia(OV2::SourceHost* controller, OV2::OpaqueMediaID id, OV2::SourceKind kind, const QString& path,
                   OV_SourcePlaylist* playlist);
    ~OV_SourceMedia() override;

    // Makes the source a member of the playlist (null: of none).
    void setPlaylist(OV_SourcePlaylist* playlist);

signals:
    void isInPlaylistChanged();

private:
    // A source made from a file is one of the project's assets.
    std::unique_ptr<OV2::Asset> m_fileAsset;
};

class OV_SourcePlaylist : public OV_Source
{
    Q_OBJECT
public:
    OV_SourcePlaylist(OV2::SourceHost* controller, OV2::OpaqueMediaID id);
    ~OV_SourcePlaylist() override;

    bool isInPlaylist() const override { return false; }
    const std::vector<OV_Source*>& members() const { return m_members; }
    void addMember(OV_Source* source);
    void removeMember(OV_Source* source);
    std::optional<int> indexOfMember(OV2::MediaID id) const;
    void moveMember(OV2::MediaID id, int index);
    OV2::SourceBlueprint blueprint() const override;
    // Transport: the next or previous member plays, or the first again.
    void playNext();
    void playPrevious();
    void rewindMembers();
    // The time into the member being played and the time left in it, in
    // milliseconds; 0 when none plays.
    qint64 currentMemberPosition() const;
    qint64 currentMemberRemaining() const;

signals:
    // A member moved to another place of the list.
    void mediaPositionChanged(OV2::MediaID mediaID);

private:
    std::vector<OV_Source*> m_members;
};
