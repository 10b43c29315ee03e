#pragma once

// The output as an NDI source. While at least one receiver is connected,
// each frame is read back through the texture downloader (one frame late)
// and copied upside down into one of two frame buffers that alternate, as
// the runtime may read a buffer until the next send. Nothing is read back
// while no one receives, nor where the NDI runtime is not available.

#include "src/core/abstracttexturesender.h"
#include "src/core/texturedownloader.h"
#include "src/core/ndilibraryguard.h"

#include <cstdint>
#include <memory>

namespace OV2 {

class NDITextureSender : public AbstractTextureSender
{
public:
    // productName names this program in the connection metadata; empty
    // takes the application name.
    explicit NDITextureSender(const QString& name, const QString& productName = QString());
    ~NDITextureSender() override;

    void send(GLuint texture) override;
    void onResize() override;
    void initGL() override;
    void freeGL() override;
    bool isAvailable() const override;

    void allocateFrames();
    // The downloader's callback: copies one read-back picture into the frame
    // record of that buffer and hands it to the runtime.
    void sendFrame(const void* pixels, int bufferIndex);

    // A send instance exists.
    bool isCreated() const { return m_created; }
    const NdiLibraryGuard::VideoFrame& frame(int index) const { return m_frames[index & 1]; }
    const TextureDownloader& downloader() const { return m_downloader; }
    // The ndi_product element that tells receivers who sends.
    static QByteArray connectionMetadata(const QString& productName);
    // The log says once per run that NDI is missing; true once it has.
    static bool unavailableNoticeGiven();

private:
    void releaseFrames();

    NdiLibraryGuard m_library;
    NdiLibraryGuard::Runtime* m_runtime = nullptr; // read once: send asks it every frame
    QString m_productName;
    NdiLibraryGuard::Handle m_instance = nullptr;
    bool m_created = false;
    NdiLibraryGuard::VideoFrame m_frames[2];
    std::unique_ptr<std::uint8_t[]> m_buffers[2];
    TextureDownloader m_downloader;
};

} // namespace OV2
