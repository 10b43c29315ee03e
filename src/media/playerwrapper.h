#pragma once

// The player layer's side of a media that plays a file (video, animated
// GIF): the file opens on the player's worker; the render thread notices it,
// marks its media loaded, takes the frames that are due each frame and
// uploads them through the texture uploader, whose RGBA output is the
// media's texture. Offline, every fixed step asks the player for exactly the
// frame at the new time.
//
// The media owns it and forwards its operations to it; it drives the media
// through its public operations (texture publication, loading, signals).
// A file that cannot be read or holds no video still loads, with no texture
// and hasError() set, and is reported in the log.

#include "src/media/media.h"
#include "src/media/videoplayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV2 {

class TextureUploader;

class PlayerWrapper
{
public:
    // The longest an offline step waits for its frame.
    static constexpr int StepTimeoutMs = 5000;

    // kind names the media in messages; reportsEnd: the end of the file is
    // the media's end (a video), else the player loops for ever and the
    // media ends by other means (a GIF's duration).
    PlayerWrapper(Media& media, const QString& kind, bool reportsEnd);
    ~PlayerWrapper();

    PlayerWrapper(const PlayerWrapper&) = delete;
    PlayerWrapper& operator=(const PlayerWrapper&) = delete;

    void open(const std::string& path, bool hardware);
    // Opens the same file again with another decoder choice, at the shown
    // position, in the same direction and playing state; configure sets the
    // media's own settings (speed, sound) on the new player first.
    void reopen(bool hardware, const std::function<void(FFmpegPlayer&)>& configure);
    bool reopening() const { return m_reopening; }

    int durationMs() const;
    int positionMs() const;
    GLuint textureId() const;
    // Offline steps; elsewhere only notices the load.
    void advanceTime(double ms);
    QString displayName() const;
    void applyLoopMode(MediaLoopMode mode);
    void setContinueAtEnd(bool on);
    void play();
    void pause();
    void restart();
    void initDisplay();
    void releaseDisplay();
    void render();
    // The current frame at previewSize of the media; placeholder gives the
    // picture while there is none.
    void requestPreview(const Media::PreviewCallback& callback,
                        const std::function<QImage(QSize)>& placeholder) const;

    // The size of a preview thumbnail for a picture of that size: 128 wide
    // when landscape, 64 high when portrait; empty for an empty picture.
    static QSize previewSize(QSize picture);
    // Transparent, never uninitialised memory (100 x 100 for an empty size).
    static QImage transparentPreview(QSize size);

    const std::string& path() const { return m_path; }
    bool loadHandled() const { return m_loadHandled; }
    bool hasError() const { return m_hasError; }
    const QString& errorMessage() const { return m_errorMessage; }
    VideoInfo info() const { return m_player->info(); }
    FFmpegPlayer& player() { return *m_player; }
    const FFmpegPlayer& player() const { return *m_player; }
    int uploadCount() const { return m_uploads; }
    double offlineTimeMs() const { return m_offlineMs; }
    void setOfflineSpeed(double speed) { m_offlineSpeed = speed; }
    double rangeStartMs() const { return m_rangeStartMs; }
    void setRangeMs(double startMs, double endMs);
    // The longest a load waits for the first picture of a file that has
    // one; past it the media loads without.
    static constexpr int PreviewWaitMs = 3000;
    // With a preview, a media whose file opened counts as loaded only once
    // its first picture was decoded and handed to f (or the wait above ran
    // out): its thumbnail exists before anyone learns it loaded. Offline,
    // and for a refused codec, it loads at once.
    void setPreviewBeforeLoad(std::function<void(const DecodedFrame&)> f) { m_previewHook = std::move(f); }

private:
    void checkLoaded();
    // False while the load still waits for the first picture.
    bool waitForPreview(const VideoInfo& info);
    void stopCountingPreview();
    void createBenchmarkRecord();
    // Adds the time since stamp to the benchmark record under name; stamp
    // becomes now.
    void benchmarkInterval(const char* name, std::int64_t& stampNs);
    void syncOffline();
    void stepOffline();
    void upload(bool exact);
    // What every player of this wrapper is set to before its file opens.
    static void configureNewPlayer(FFmpegPlayer& player);

    Media& m_media;
    QString m_kind;
    bool m_reportsEnd;
    std::string m_path;
    std::unique_ptr<FFmpegPlayer> m_player;
    std::unique_ptr<TextureUploader> m_uploader;
    std::function<void(const DecodedFrame&)> m_previewHook;
    // Counted in videoPreviewsInProgress from the open to the load.
    bool m_previewCounted = false;
    std::int64_t m_previewWaitStartMs = -1;
    bool m_reopening = false;
    QString m_benchmarkRecord;
    std::int64_t m_renderStampNs = -1;
    std::int64_t m_frameReadyStampNs = -1;
    bool m_loadHandled = false;
    bool m_hasError = false;
    QString m_errorMessage;
    int m_uploads = 0;
    int m_allocatedWidth = 0;
    int m_allocatedHeight = 0;
    PixelFormat m_allocatedFormat = PixelFormat::RGBA;
    YuvColour m_allocatedColour;
    bool m_playerOffline = false;
    bool m_offlineShown = false;
    double m_offlineMs = 0.0;
    double m_offlineSpeed = 1.0;
    double m_rangeStartMs = 0.0;
    double m_rangeEndMs = 0.0;
    bool m_continueAtEnd = false;
};

} // namespace OV2
