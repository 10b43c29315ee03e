/*
 * Plays one sound file for its owner by loading it into an AudioSound and lending that to the
 * engine's mixer. Setting a path releases the old sound and loads the new one; the sound must be
 * attached only when loaded and detached before it is deleted, because the mixer keeps a plain
 * pointer. The play, pause and seek calls turn milliseconds into frames of the sound and act only
 * on positions the file covers.
 */
#include "app/sequences/audiohelper.h"

#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/globalaccessors.h"
#include "app/windowservices.h"
#include "app/sequences/audioengine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace OV2::AudioHelper {

namespace {
// Null when the engine does not exist, so a player can still release its sound then, without the
// detach.
AudioEngine* engine()
{
    return AudioEngine::exists() ? AudioEngine::instance() : nullptr;
}

bool projectIsLoading()
{
    OV2::WindowServices* window = OV2::WindowServices::existing();
    return window && window->isProjectLoading();
}
} // namespace

AudioPlayer::AudioPlayer() = default;

AudioPlayer::~AudioPlayer()
{
    releaseSound();
}

void AudioPlayer::releaseSound()
{
    if (!m_sound)
        return;
    m_sound->stop();
    m_sound->seekToFrame(0);
    // The detach returns once the playback callback has let go of the sound; only then may the
    // reset below delete it.
    if (AudioEngine* e = engine())
        e->detach(m_sound.get());
    m_sound.reset();
}

void AudioPlayer::setFilePath(const QString& path)
{
    releaseSound();
    m_path = path;
    if (!m_path.isEmpty())
        load();
}

void AudioPlayer::removeFile()
{
    releaseSound();
    m_path.clear();
}

bool AudioPlayer::isStreamed() const
{
    return m_sound && m_sound->isStreamed();
}

void AudioPlayer::load()
{
    AudioEngine* e = engine();
    if (!e || !e->hasMixer())
        return;
    releaseSound();
    const QFileInfo info(m_path);
    const long long size = info.size();
    const bool isMp3 = info.suffix() == QLatin1String("mp3");
    // The size on disk decides: a file of exactly 52428800 bytes is still decoded whole, one byte
    // more is streamed.
    const bool streamed = size > StreamingThreshold;
    if (streamed && isMp3 && !projectIsLoading()) {
        DialogChoiceParameters warning(
            QStringLiteral("Warning"),
            QStringLiteral("The audio file you have loaded is an .mp3 file of more than %1 MB. There could be playback "
                           "delays when changing the position of the playhead. Please reduce the file size or "
                           "convert it to .wav to get better loading performances.")
                .arg(50));
        warning.middleButtonText = QStringLiteral("Got it!");
        showDialogChoice(warning);
    }
    auto sound = std::make_unique<AudioSound>();
    QString error;
    // Loaded at the mixer's rate, since the mixer adds the frames as they are.
    if (!sound->load(m_path, streamed, &error, e->sampleRate())) {
        qWarning().noquote() << "Failed to init sound from file: " + m_path + " (" + QString::number(size / 1048576)
                                    + "Mb)"
                             << error;
        DialogChoiceParameters failure(
            QStringLiteral("Audio loading failed"),
            QStringLiteral("The audio engine failed to load the following file : <br />") + m_path.toHtmlEscaped()
                + QStringLiteral("<br /><br />This may be because the file type is unsupported, the file extension is "
                                 "incorrect or the file is corrupted.<br />Your computer may also be low on memory if "
                                 "many audio files are loaded."),
            true);
        showDialogChoice(failure);
        return;
    }
    m_sound = std::move(sound);
    e->attach(m_sound.get());
}

long long AudioPlayer::durationMs() const
{
    if (!m_sound)
        return 0;
    const double seconds = double(m_sound->lengthFrames()) / double(m_sound->sampleRate());
    // Rounds up so that a last partial millisecond counts: 44100 frames at 44100 Hz give 1000,
    // 44101 give 1001. The small subtraction keeps floating-point noise from lifting a whole
    // number to the next.
    return (long long)std::ceil(seconds * 1000.0 - 1e-9);
}

// Scales the position by its share of the length: 500 ms in a sound of 88200 frames at 44100 Hz is
// a quarter of 2000 ms, so frame 22050. It needs a loaded sound, which callers check first, and
// gives -1 for an empty one.
long long AudioPlayer::frameOf(long long ms) const
{
    const double lengthMs = double(m_sound->lengthFrames()) / double(m_sound->sampleRate()) * 1000.0;
    if (lengthMs <= 0.0)
        return -1;
    return (long long)(float(double(ms) / lengthMs) * float(m_sound->lengthFrames()));
}

bool AudioPlayer::coversPosition(long long ms) const
{
    if (!m_sound)
        return false;
    const long long frame = frameOf(ms);
    // The end itself is outside: 2000 ms in that two-second sound is frame 88200, one past the
    // last.
    return frame >= 0 && ms >= 0 && frame < m_sound->lengthFrames();
}

void AudioPlayer::seekTo(long long ms)
{
    if (coversPosition(ms))
        m_sound->seekToFrame(frameOf(ms));
}

void AudioPlayer::pauseAt(long long ms)
{
    if (!m_sound)
        return;
    m_sound->stop();
    seekTo(ms);
}

// Repeated calls keep a playing sound running and only move its cursor; a position before the
// start or past the end stops it.
void AudioPlayer::playFrom(long long ms)
{
    if (!m_sound)
        return;
    if (coversPosition(ms)) {
        if (!m_sound->isPlaying())
            m_sound->start();
        seekTo(ms);
    } else if (m_sound->isPlaying()) {
        m_sound->stop();
    }
}

void AudioPlayer::restart()
{
    if (!m_sound)
        return;
    // A stopped sound starts from its present cursor, which is 0 after stop() but the paused place
    // after pauseAt().
    if (m_sound->isPlaying())
        m_sound->seekToFrame(0);
    else
        m_sound->start();
}

void AudioPlayer::stop()
{
    if (!m_sound)
        return;
    m_sound->stop();
    m_sound->seekToFrame(0);
}

bool AudioPlayer::isPlaying() const
{
    return m_sound && m_sound->isPlaying();
}

long long AudioPlayer::positionMs() const
{
    if (!m_sound)
        return 0;
    return m_sound->cursorFrame() * 1000 / m_sound->sampleRate();
}

std::unique_ptr<AudioPlayer> createAudioPlayer()
{
    return std::make_unique<AudioPlayer>();
}

QString askAudioFilePath()
{
    return QFileDialog::getOpenFileName(OV2::mainWindowWidget(), QCoreApplication::translate("AudioHelper", "Load Audio File"),
                                        QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                        QCoreApplication::translate("AudioHelper", "Audio (*.mp3 *.wav)"));
}

} // namespace OV2::AudioHelper
