#pragma once

// What the timeline asks of the player of its audio file. The audio engine
// implements it; NullTimelineAudioPlayer stands in where there is none: it
// plays nothing but keeps its position at real speed, so the timeline runs
// the same way with or without sound.

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <mutex>

namespace OV2 {

class TimelineAudioPlayer
{
public:
    virtual ~TimelineAudioPlayer() = default;
    // Plays from the position; a position at or past the end stops.
    virtual void play(qint64 fromMs) = 0;
    virtual void pause() = 0;
    // Stops and rewinds to 0.
    virtual void stop() = 0;
    // False when the file cannot be read; the player keeps what it had.
    virtual bool setFile(const QString& path) = 0;
    virtual void clear() = 0;
    virtual qint64 lengthMs() const = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 positionMs() const = 0;
};

class NullTimelineAudioPlayer : public TimelineAudioPlayer
{
public:
    // The length a loaded file is given (the null player reads no sound).
    explicit NullTimelineAudioPlayer(qint64 lengthOfAnyFileMs = 0) : m_lengthOfAnyFile(lengthOfAnyFileMs) {}

    void play(qint64 fromMs) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_path.isEmpty() || (m_length > 0 && fromMs >= m_length)) {
            m_playing = false;
            m_position = 0;
            return;
        }
        m_position = fromMs;
        m_started = Clock::now();
        m_playing = true;
    }
    void pause() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_position = positionLocked();
        m_playing = false;
    }
    void stop() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_playing = false;
        m_position = 0;
    }
    bool setFile(const QString& path) override
    {
        if (!QFileInfo(path).isFile())
            return false;
        std::lock_guard<std::mutex> guard(m_mutex);
        m_path = path;
        m_length = m_lengthOfAnyFile;
        m_playing = false;
        m_position = 0;
        return true;
    }
    void clear() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_path.clear();
        m_length = 0;
        m_playing = false;
        m_position = 0;
    }
    qint64 lengthMs() const override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_length;
    }
    bool isPlaying() const override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_playing;
    }
    qint64 positionMs() const override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return positionLocked();
    }

private:
    using Clock = std::chrono::steady_clock;
    qint64 positionLocked() const
    {
        if (!m_playing)
            return m_position;
        return m_position
            + std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started).count();
    }

    mutable std::mutex m_mutex;
    qint64 m_lengthOfAnyFile;
    QString m_path;
    qint64 m_length = 0;
    bool m_playing = false;
    qint64 m_position = 0;
    Clock::time_point m_started;
};

} // namespace OV2
