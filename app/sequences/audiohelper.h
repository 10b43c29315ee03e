#pragma once

// The sound file player that a sequence or the timeline owns, playing one
// file through the audio engine. Positions are milliseconds. Every operation
// does nothing without a loaded sound; queries then answer 0 or false.

#include "app/assets.h"

#include <QString>

#include <memory>

namespace OV2 {

class AudioSound;

namespace AudioHelper {

class AudioPlayer : public Asset
{
public:
    // Files above this size are decoded while they play.
    static constexpr long long StreamingThreshold = 52428800;

    AudioPlayer();
    ~AudioPlayer() override;

    QString path() const override { return m_path; }
    AssetKind assetKind() const override { return AudioAssetKind; }
    bool isLoaded() const override { return hasSound(); }
    QString filePath() const { return m_path; }
    void setFilePath(const QString& path);
    void removeFile();
    void load();

    bool hasSound() const { return m_sound != nullptr; }
    bool isStreamed() const;
    long long durationMs() const;
    bool coversPosition(long long ms) const;
    void seekTo(long long ms);
    void pauseAt(long long ms);
    void playFrom(long long ms);
    void restart();
    void stop();
    bool isPlaying() const;
    long long positionMs() const;

private:
    void releaseSound();
    long long frameOf(long long ms) const;

    QString m_path;
    std::unique_ptr<AudioSound> m_sound;
};

std::unique_ptr<AudioPlayer> createAudioPlayer();
QString askAudioFilePath();

} // namespace AudioHelper
} // namespace OV2
