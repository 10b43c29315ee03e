#pragma once

// The floating settings panel of one source: the sections that make sense
// for its kind (playback mode, transport and cues, speed, loop, volume and
// hardware decoding of a video; duration of a timed media; stream choice;
// text and font; render size). Every edit goes to the source through its
// setters, as one undo step (a slider's drag, a field's typing, a font
// chosen from the list: one step each); every change signal of the source comes back to the controls with
// the controls' own signals blocked, so that nothing is sent back.
// The panel is bound to its source for its whole life and follows the
// anchor button of the source's tile.

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_widgets/autohidewidget.h"
#include "src/core/base/beats.h"
#include "src/core/base/ids.h"
#include "src/media/media.h"
#include "src/media/videomedia.h"

#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

class OV_MediaInfo;
class OV_Source;
class OV_TextEditDialog;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimeEdit;

namespace OV2 {
enum class SourceRestartMode : int;
class ShaderSourceParameters;
class SourceSettingsEdit;
}

class OV_SourcesSettings : public OV2::AutoHideWidget
{
    Q_OBJECT
public:
    // The panel's largest height: longer contents scroll.
    static constexpr int maximumPanelHeight = 739;
    static constexpr int panelWidth = 320;
    // The shader rows' height in the panel: more rows scroll there.
    static constexpr int shaderRowsHeight = 360;

    explicit OV_SourcesSettings(OV_Source* source, QWidget* parent = nullptr);
    ~OV_SourcesSettings() override;

    // A source's panel floating over the main window: the maker the window
    // gives the sources.
    static OV_Source::SettingsPanel makeFloating(OV_Source& source);

    OV_Source* source() const { return m_source; }
    // Every section again, from the source's settings.
    void fillFromSource();
    // The height of the shown sections, up to the panel's largest.
    void fitHeight();
    // The sections a source of this kind shows, by their widgets' names.
    QStringList visibleSections() const;
    // The streams the list offers, before the stored one (tests and the
    // platform set it; cameras are listed through Qt Multimedia, the
    // default again with an empty lister).
    using StreamLister = std::function<QStringList(int kind)>;
    static void setStreamLister(StreamLister lister);

    // The text of a beat count in the duration list: "1 beat", "4 beats".
    static QString beatsText(const OV2::Beats& beats);
    // The speed label of a speed factor: "x1.5".
    static QString speedText(double speed);
    // The media information dialog, filled with the source's media and
    // shown (its button stays hidden).
    void showMediaInfo();
    OV_MediaInfo* mediaInfo() const { return m_mediaInfo; }
    // A shader source's parameter rows; null for another kind.
    OV2::ShaderSourceParameters* shaderParameters() const { return m_shaderParameters; }

signals:
    void aboutToClose();
    void nameChanged();

public slots:
    // The source's or its playlist's new name: the name field and the
    // shader rows' learn names follow.
    void onParentNameChanged(QString parentName);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The panel's colours come from its style sheet alone.
    void updateColor();
    // The name field's edit renames the source.
    void updateName();
    void on_pb_pause_toggled(bool);
    void on_time_startCue_userTimeChanged(QTime time);
    void on_time_endCue_userTimeChanged(QTime time);
    void on_slider_mediaSpeed_valueChanged(int value);
    void on_pb_loop_toggled(bool);
    void on_pb_pauseEnd_toggled(bool);
    void on_pb_stopEnd_toggled(bool);
    void on_pb_followNext_toggled(bool);
    void on_timeEdit_duration_userTimeChanged(QTime time);
    void on_slider_volumeMedia_valueChanged(int value);
    void on_sb_fontSize_valueChanged_int(int arg1);
    void on_pb_alignLeft_toggled(bool);
    void on_pb_alignCenter_toggled(bool);
    void on_pb_alignRight_toggled(bool);
    void on_pb_editText_released();
    void on_applyTextRequest(QString text);
    void on_cb_videoHWAccel_toggled(bool toggled);
    // A text's or a shader's render size typed in.
    void onResolutionChanged();
    // A camera's resolution chosen in its list.
    void onStreamResolutionChanged(int index);
    // The sequence whose start restarts the media, chosen in its list.
    void onRestartWithSeqComboBoxActivated(int index);
    // A video's controls once its media is loaded.
    void onVideoMediaLoaded(OV2::MediaID medid);
    // The playing position (0 to 1) on the progress slider, unless held.
    void onVideoMediaPlaybackPositionChanged(float pos);
    // The source's changes shown, with the controls' signals blocked.
    void onRestartModeChanged(OV2::SourceRestartMode mode);
    void onLoopModeChanged(OV2::MediaLoopMode loopMode);
    void onPlaybackDirectionChanged(OV2::VideoPlaybackDirection playbackDir);
    void onTextHorizontalAlignmentChanged(Qt::AlignmentFlag alignment);
    void on_slider_mediaProgess_sliderPressed();
    void on_slider_mediaProgess_sliderReleased();
    void on_slider_mediaProgess_valueChanged(int value);
    void on_pb_rewind_clicked();
    void on_pb_playForward_toggled(bool);
    void on_pb_infoPrecision_clicked();
    void on_pb_playbackNormal_toggled(bool checked);
    void on_pb_playbackRestart_toggled(bool checked);
    void on_pb_playbackSkip_toggled(bool checked);
    void on_cb_restartWithSequence_stateChanged(int arg1);
    void on_cb_stream_activated(int index);
    // A press on the stream list, before it opens: the streams found now.
    void onStreamsListPressed();
    void on_cb_fonts_textActivated(QString arg1);
    void on_cb_fonts_textHighlighted(QString arg1);
    // The information buttons show their tool tip at once.
    void on_pb_infoPlaybacks_clicked();
    void on_pb_info_videoHWAccel_clicked();
    void on_pb_relocate_released();
    // A USB device plugged in: a camera's list again once the system
    // has set the device up.
    void onUsbDeviceAdded(QString uuid, QString location);
    // While computers play in step, the rewind button rests.
    void onNetSynchronizationToggled(bool toggled);
    void onPbBeatDurationClicked(bool checked);
    void onPbTimeDurationClicked(bool checked);
    void onCbBeatDurationActivated(int index);
    void updateTimeDuration(int msec);
    void updateBeatDuration(OV2::Beats beats);
    void updateBeatMode(bool usesBeatMode);
    // The sequences added, renamed or deleted: their list again.
    void onSequencesListChanged();
    // The list of the sequences by name, the source's own chosen.
    void updateRestartWithSeqComboBox();

private:
    void build();
    void connectSource();
    // A video's position and loading reach the panel from its media.
    void followVideoMedia();
    void showSectionsOfKind();
    void fillStreamList();
    void checkRestartModeButton(OV2::SourceRestartMode mode);
    void checkLoopModeButton(OV2::MediaLoopMode mode);
    void checkDirectionButton(OV2::VideoPlaybackDirection direction);
    void setCueTimes(qint64 startMs, qint64 endMs);
    void setSpeedControls(double speed);
    void setVolumeSlider(double volume);
    void setDurationControls(int ms, const OV2::Beats& beats, bool usesBeats);
    void setTextControls();
    void setResolutionControls(QSize size);
    void setFontFamily(const QString& family);
    // The source's name as its shader rows' names carry it: after its
    // playlist's.
    QString shaderLearnName() const;

    void onPlaybackModeChosen(OV2::SourceRestartMode mode);
    void onLoopModeChosen(OV2::MediaLoopMode mode);
    // An information button's tool tip at its centre.
    static void showToolTipOf(QWidget* button);
    // A slider's change: within its drag, or a step of its own.
    void edit(const QSlider* slider, const std::function<void()>& run);

    QPointer<OV_Source> m_source;
    int m_kind = 8;
    std::unique_ptr<OV_TextEditDialog> m_textDialog;
    QString m_fontBeforeList;
    bool m_fontChosen = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    // Sections.
    QWidget* m_settingsSource = nullptr;
    QWidget* m_playlistName = nullptr;
    QWidget* m_headerMedia = nullptr;
    QWidget* m_headerMissing = nullptr;
    QWidget* m_videoProperties = nullptr;
    QWidget* m_speed = nullptr;
    QWidget* m_loop = nullptr;
    QWidget* m_volume = nullptr;
    QWidget* m_hwAccel = nullptr;
    QWidget* m_duration = nullptr;
    QWidget* m_headerStreams = nullptr;
    QWidget* m_streamResolution = nullptr;
    QWidget* m_headerShader = nullptr;
    QWidget* m_headerText = nullptr;
    QWidget* m_textProperties = nullptr;
    QWidget* m_resolution = nullptr;
    // Controls.
    QPushButton* m_pbNormal = nullptr;
    QPushButton* m_pbRestart = nullptr;
    QPushButton* m_pbSkip = nullptr;
    QCheckBox* m_cbRestartWithSequence = nullptr;
    QComboBox* m_restartSequence = nullptr;
    QMetaObject::Connection m_mediaLoading;
    QLineEdit* m_playlistNameEdit = nullptr;
    QLabel* m_mediaName = nullptr;
    QPushButton* m_pbRelocate = nullptr;
    QPushButton* m_pbInfoPrecision = nullptr;
    OV_MediaInfo* m_mediaInfo = nullptr;
    QLabel* m_shaderName = nullptr;
    OV2::ShaderSourceParameters* m_shaderParameters = nullptr;
    QSlider* m_progress = nullptr;
    QPushButton* m_pbRewind = nullptr;
    QPushButton* m_pbPause = nullptr;
    QPushButton* m_pbPlayForward = nullptr;
    QTimeEdit* m_startCue = nullptr;
    QTimeEdit* m_endCue = nullptr;
    QSlider* m_speedSlider = nullptr;
    QLabel* m_speedLabel = nullptr;
    QPushButton* m_pbLoop = nullptr;
    QPushButton* m_pbStopEnd = nullptr;
    QPushButton* m_pbPauseEnd = nullptr;
    QPushButton* m_pbFollowNext = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QCheckBox* m_cbHwAccel = nullptr;
    QPushButton* m_pbInfoPlaybacks = nullptr;
    QPushButton* m_pbInfoHwAccel = nullptr;
    QPushButton* m_pbTimeDuration = nullptr;
    QPushButton* m_pbBeatDuration = nullptr;
    QTimeEdit* m_durationEdit = nullptr;
    QComboBox* m_beatDuration = nullptr;
    QComboBox* m_stream = nullptr;
    QComboBox* m_streamResolutionBox = nullptr;
    QPushButton* m_pbEditText = nullptr;
    QFontComboBox* m_fonts = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QPushButton* m_pbAlignLeft = nullptr;
    QPushButton* m_pbAlignCenter = nullptr;
    QPushButton* m_pbAlignRight = nullptr;
    QSpinBox* m_resolutionWidth = nullptr;
    QSpinBox* m_resolutionHeight = nullptr;
    bool m_progressHeld = false;
    std::unique_ptr<OV2::SourceSettingsEdit> m_edits;
};
