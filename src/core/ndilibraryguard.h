#pragma once

// Process-wide reference to the NDI runtime. The first guard initialises the
// runtime and creates the shared source finder; later guards only count.
//
// The runtime is reached through a small interface of our own. This build
// carries no NDI runtime: the built-in one reports itself unavailable (logged
// once), so NDI sources and the NDI output stay silent while the menus,
// settings and render loop work as usual. A platform layer that loads a real
// runtime installs it with setRuntime before the first guard is made.

#include <QByteArray>

#include <cstdint>
#include <limits>

namespace OV2 {

class NdiLibraryGuard
{
public:
    // A video frame as the runtime's asynchronous send takes it.
    struct VideoFrame
    {
        enum FrameFormat : int { Interleaved = 0, Progressive = 1 };
        static constexpr std::int64_t SynthesizeTimecode = std::numeric_limits<std::int64_t>::max();

        int xResolution = 0;
        int yResolution = 0;
        std::uint32_t fourCC = 0;
        int frameRateN = 30000;
        int frameRateD = 1001;
        float pictureAspectRatio = 0.f;
        int frameFormat = Progressive;
        std::int64_t timecode = SynthesizeTimecode;
        std::uint8_t* data = nullptr;
        int lineStride = 0;
        const char* metadata = nullptr;
        std::int64_t timestamp = 0;
    };

    // Connection metadata attached to a send instance.
    struct MetadataFrame
    {
        int length = 0;
        std::int64_t timecode = VideoFrame::SynthesizeTimecode;
        const char* data = nullptr;
    };

    static constexpr std::uint32_t fourCC(char a, char b, char c, char d)
    {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(a))
               | static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8
               | static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16
               | static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
    }

    using Handle = void*;

    class Runtime
    {
    public:
        virtual ~Runtime() = default;
        virtual bool initialize() = 0;
        // The shared source finder; null when it cannot be created.
        virtual Handle createFinder() = 0;
        virtual Handle createSender(const QByteArray& name, bool clockVideo, bool clockAudio) = 0;
        virtual void destroySender(Handle sender) = 0;
        virtual void addConnectionMetadata(Handle sender, const MetadataFrame& metadata) = 0;
        // Receivers connected to the sender, waiting at most timeoutMs.
        virtual int connectionCount(Handle sender, int timeoutMs) = 0;
        // Queues the frame; the runtime may read its buffer until the next
        // call for that sender. A null frame waits until the last one is sent.
        virtual void sendVideoAsync(Handle sender, const VideoFrame* frame) = 0;
    };

    NdiLibraryGuard();
    ~NdiLibraryGuard();

    NdiLibraryGuard(const NdiLibraryGuard&) = delete;
    NdiLibraryGuard& operator=(const NdiLibraryGuard&) = delete;

    // The runtime in use (never null).
    Runtime* runtime() const;

    // Installs a runtime (not owned); null restores the built-in one. The next
    // guard made initialises it.
    static void setRuntime(Runtime* runtime);
    // Whether the runtime was initialised by a guard.
    static bool isAvailable();
    static Handle finder();
    static int referenceCount();
};

} // namespace OV2
