#pragma once

// The player layer under the video and GIF media. A player opens one file,
// decodes it on its own worker thread into a small bounded queue, and the
// render thread takes the frame that is due on a monotonic clock at the set
// rate. Offline (video export), the render thread asks for the frame shown
// at a given time instead, and the worker decodes exactly that frame.
//
// Every call is cancellable and bounded: the worker blocks only inside
// FFmpeg reads, which its interrupt callback ends, and it is always joined,
// never terminated.

#include "src/core/base/memoryaccount.h"
#include "src/media/audiosink.h"
#include "src/media/videodecoder.h"

#include <QString>

#include <condition_variable>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace OV2 {

enum class PlayerState { Stopped, Playing, Paused };

// What one offline step brought.
enum class StepResult { NewFrame, NoNewFrame, ReachedEnd, Failed };

class VideoPlayer
{
public:
    virtual ~VideoPlayer() = default;

    // Opens the file on the worker; opened() or failed() tell when it is done.
    virtual void setMedia(const QString& path, bool hardware) = 0;
    virtual bool opened() const = 0;
    virtual bool failed() const = 0;
    virtual QString errorMessage() const = 0;
    virtual VideoInfo info() const = 0;

    virtual void setState(PlayerState state) = 0;
    virtual PlayerState state() const = 0;
    // Called on the thread that changes the state.
    virtual void onStateChanged(std::function<void(PlayerState)> callback) = 0;
    virtual bool waitFor(PlayerState state, int timeoutMs) = 0;

    // Frame-exact: the next frame shown is the one at ms within the range.
    virtual void seek(double ms) = 0;
    virtual void setPlaybackRate(double rate) = 0;
    virtual void setLoop(bool on) = 0;
    virtual void onLoop(std::function<void()> callback) = 0;
    // endMs <= 0: to the end of the file.
    virtual void setRange(double startMs, double endMs) = 0;
    // Hold the last frame at the end instead of stopping.
    virtual void setContinueAtEnd(bool on) = 0;
    // Offline: no decoding ahead; frames come only through step.
    virtual void setOffline(bool on) = 0;
    // Backward playing: from the shown frame (the range end before any)
    // towards the range start, where it ends or loops to the range end.
    // Offline, step time t shows the frame at range end - t.
    virtual void setBackward(bool on) = 0;
    virtual bool backward() const = 0;

    // Render thread. True when a new frame became due since the last call;
    // frame() then holds it.
    virtual bool update() = 0;
    // Render thread: the frame shown at ms of the range's playing time
    // (loops counted), waiting at most timeoutMs for the worker.
    virtual StepResult step(double ms, int timeoutMs) = 0;
    virtual const DecodedFrame& frame() const = 0;
    virtual bool hasFrame() const = 0;
    // True once after playback reached its end.
    virtual bool takeEnded() = 0;
    // Position of the shown frame in the file, ms; negative when none.
    virtual double position() const = 0;

    // Sound: where it goes (none: not decoded) and how loud, from 0.
    virtual void setAudioSink(std::shared_ptr<AudioSink> sink) = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
};

class FFmpegPlayer : public VideoPlayer
{
public:
    // Decoded frames waiting for the render thread: at most QueueCapacity,
    // fewer for large pictures, as many as QueueBudgetBytes hold but never
    // fewer than MinimumQueue (queueDepth). One 1080p RGBA picture fills the
    // budget (two of 720p, or of 1080p in its own 4:2:0 planes): each more
    // would hold 8 MB for a clip the decoder keeps up with many times over,
    // since the next picture is decoded while the shown one is on screen.
    static constexpr std::size_t QueueCapacity = 4;
    static constexpr std::size_t MinimumQueue = 1;
    static constexpr std::size_t QueueBudgetBytes = std::size_t(8) << 20;
    // The frames decoded ahead for pictures of that many bytes.
    static std::size_t queueDepthFor(std::size_t pictureBytes);

    FFmpegPlayer();
    ~FFmpegPlayer() override;

    void setMedia(const QString& path, bool hardware) override;
    bool opened() const override;
    bool failed() const override;
    QString errorMessage() const override;
    VideoInfo info() const override;
    void setState(PlayerState state) override;
    PlayerState state() const override;
    void onStateChanged(std::function<void(PlayerState)> callback) override;
    bool waitFor(PlayerState state, int timeoutMs) override;
    void seek(double ms) override;
    void setPlaybackRate(double rate) override;
    void setLoop(bool on) override;
    void onLoop(std::function<void()> callback) override;
    void setRange(double startMs, double endMs) override;
    void setContinueAtEnd(bool on) override;
    void setOffline(bool on) override;
    void setBackward(bool on) override;
    bool backward() const override;
    bool update() override;
    StepResult step(double ms, int timeoutMs) override;
    const DecodedFrame& frame() const override { return m_current; }
    bool hasFrame() const override { return m_hasCurrent; }
    bool takeEnded() override;
    double position() const override;
    void setAudioSink(std::shared_ptr<AudioSink> sink) override;
    void setVolume(float volume) override;
    float volume() const override { return m_volume.load(); }

    // Frames of YUV files come as UYVY (see VideoDecoder); set before
    // setMedia.
    void setPreferPackedYuv(bool on);
    // Frames of planar 4:2:0 and 4:2:2 files come in their own planes (see
    // VideoDecoder); set before setMedia.
    void setNativePlanes(bool on);
    // VideoDecoder::setBottomRowFirst; before setMedia.
    void setBottomRowFirst(bool on);
    // The render side copies each shown picture into its texture and hands
    // its pixels back (releaseShownPixels): the worker then decodes the next
    // picture into them instead of into one more of its own, so the queue's
    // depth is all the pictures the player holds.
    void setReturnsShownPixels(bool on);
    // Render thread: the shown picture is in its texture. frame() keeps its
    // size, layout and times but no longer its pixels.
    void releaseShownPixels();

    std::size_t queuedFrames() const;
    // The pictures the player keeps between frames: the queued ones, the
    // shown one and the spare buffers waiting for the next decode.
    std::size_t heldFrames() const;
    // Until the worker has queued something for update() (a frame or the
    // end), the player failed, or timeoutMs passed; true when something is
    // queued. For a reader with nothing else to do meanwhile: the render
    // thread never waits here.
    bool waitForQueued(int timeoutMs);
    int loopCount() const;
    // How many times update() took a new picture: the frames the render
    // side was handed to upload. Render thread.
    int newPictures() const { return m_newPictures; }
    // How often the clock was set by the sound being heard.
    int soundCorrections() const;

private:
    struct Queued
    {
        DecodedFrame frame;
        double timelineMs = 0.0;
        unsigned generation = 0;
        bool end = false;
        bool loopStart = false;
    };

    // A field read or written alone under the player's mutex.
    template<class T>
    T locked(const T& field) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return field;
    }
    template<class T, class V>
    void setLocked(T& field, V&& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        field = std::forward<V>(value);
    }

    void run();
    void decodeAhead(std::unique_lock<std::mutex>& lock);
    void decodeBackward(std::unique_lock<std::mutex>& lock);
    // Offline backward: the frame shown at target into m_stepFrame.
    bool stepBackward(double target);
    // The most frames a backward span keeps: a bounded share of memory.
    std::size_t reverseCapacity() const;
    void stepOffline(std::unique_lock<std::mutex>& lock);
    void changeState(std::unique_lock<std::mutex>& lock, PlayerState state);
    double rangeStart() const;
    double rangeEnd() const;
    DecodedFrame pooled();
    void recycle(DecodedFrame&& frame);
    // Under the lock: the frames decoded ahead for this file's pictures.
    std::size_t queueDepth() const;
    // Under the lock: whether the worker has a picture to decode into, one
    // waiting in the pool or one it may add.
    bool pictureToDecodeInto() const;
    // Under the lock: the pictures queued and shown that still hold pixels.
    std::size_t picturesInUse() const;
    // Under the lock: the memory account follows the pictures held.
    void updateAccount();
    void clearQueue();
    // Under the lock: the end marker after the last decoded frame, and the
    // worker done with it.
    void queueEnd(unsigned generation);
    // A seek with the player's mutex held.
    void seekLocked(double ms);
    // Under the lock: whether sound goes out now, and the sink told when not.
    void updateAudio();
    // Under the lock, render thread: the clock follows the sink's clock.
    void followSound();
    void writeAudio(const float* samples, int frames, double ptsMs);

    VideoDecoder m_decoder;
    std::thread m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;   // the worker waits here
    std::condition_variable m_done;   // callers wait here
    bool m_quit = false;

    // Set up and opening.
    QString m_path;
    bool m_hardware = false;
    bool m_preferPackedYuv = false;
    bool m_nativePlanes = false;
    bool m_bottomRowFirst = false;
    bool m_returnsShownPixels = false;
    bool m_openRequested = false;
    bool m_opened = false;
    bool m_failed = false;
    QString m_error;
    VideoInfo m_info;

    // Playback settings.
    PlayerState m_state = PlayerState::Stopped;
    std::function<void(PlayerState)> m_stateCallback;
    std::function<void()> m_loopCallback;
    double m_rate = 1.0;
    bool m_loop = false;
    bool m_continueAtEnd = false;
    bool m_offline = false;
    double m_rangeStart = 0.0;
    double m_rangeEnd = 0.0;

    // Decoding ahead (worker).
    std::deque<Queued> m_queue;
    std::vector<DecodedFrame> m_pool;
    // Bytes of the last picture decoded ahead; 0 before the first.
    std::size_t m_pictureBytes = 0;
    MemoryAccount m_account{QStringLiteral("frame pool"), QStringLiteral("video player")};
    std::size_t m_accountedFrames = 0;
    std::size_t m_accountedBytes = 0;
    unsigned m_generation = 1;
    bool m_seekPending = true; // the first frames come from the range start
    double m_seekMs = 0.0;
    bool m_workerEnded = false;
    double m_cycleOffset = 0.0;
    double m_lastEnd = 0.0;
    bool m_nextIsLoopStart = false;

    // Backward playing (worker): frames before m_backCursor are still to
    // come; m_reverse holds the decoded span nearest it, oldest first.
    bool m_backward = false;
    double m_backCursor = 0.0;
    double m_backOrigin = 0.0;
    bool m_backOriginSet = false;
    std::vector<DecodedFrame> m_reverse;
    std::vector<DecodedFrame> m_backSpare;
    std::vector<DecodedFrame> m_stepCache; // offline, oldest first

    // Offline requests (render thread asks, worker answers).
    bool m_stepPending = false;
    double m_stepMs = 0.0;
    unsigned m_stepId = 0;
    unsigned m_stepAnswered = 0;
    StepResult m_stepResult = StepResult::Failed;
    DecodedFrame m_stepFrame;       // the frame at the asked time (worker)
    bool m_stepHasFrame = false;
    DecodedFrame m_stepNext;        // the one after it, decoded ahead
    bool m_stepHasNext = false;
    bool m_stepEndOfFile = false;

    // Render thread.
    DecodedFrame m_current;
    bool m_hasCurrent = false;
    double m_currentPts = -1.0;
    double m_shownTimeline = 0.0;
    double m_clockMs = 0.0;
    unsigned m_clockGeneration = 0;
    bool m_clockRunning = false;
    std::chrono::steady_clock::time_point m_lastWall;
    bool m_ended = false;
    int m_loops = 0;
    int m_newPictures = 0;

    // Sound (written by the worker outside the lock).
    std::shared_ptr<AudioSink> m_audioSink;
    std::atomic<bool> m_audioLive{false};
    unsigned m_decodeGeneration = 0; // of the worker's read under way
    std::atomic<float> m_volume{1.f};
    // Sound was written to the sink since the volume last changed.
    std::atomic<bool> m_soundAhead{false};
    int m_soundCorrections = 0;
    std::vector<float> m_scaled;
};

} // namespace OV2
