#pragma once

// Sources whose pictures come from a capture device (cameras, capture
// cards). The frames are produced by a frame fetcher, which owns the device,
// turns each frame into a texture and pushes it to the media that show it.
// Sources naming the same device share one fetcher, so a device is opened
// once however many sources use it: each kind keeps a table of its fetchers
// by device name, and a fetcher dies with its last client.
//
// Everything here runs on the render thread; the tables and client lists
// take no lock.

#include "src/media/timedmedia.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QOpenGLContext;
class QSurface;

namespace OV2 {

class StreamMedia;

class StreamFrameFetcher
{
public:
    StreamFrameFetcher(QOpenGLContext* context, QSurface* surface);
    virtual ~StreamFrameFetcher();

    StreamFrameFetcher(const StreamFrameFetcher&) = delete;
    StreamFrameFetcher& operator=(const StreamFrameFetcher&) = delete;

    // Appends the media unless it is already a client.
    virtual void addClient(StreamMedia* media);
    // The texture holding the latest frame, 0 when none.
    virtual GLuint texture() const = 0;
    virtual GLuint framebuffer() const = 0;
    virtual void setTexture(GLuint texture) = 0;
    virtual void setFramebuffer(GLuint framebuffer) = 0;
    // The device could be opened.
    virtual bool isValid() const = 0;
    // Frames are flowing.
    virtual bool isStreaming() const = 0;

    void removeClient(StreamMedia* media);
    // A client displays and has not ended: only then is a frame worth work.
    bool hasActiveClient() const;
    void notifyStreamStarted();
    void setClientsSize(int width, int height);
    // The current texture to every active client (to its playlist when in one).
    void publishTexture();
    const std::vector<StreamMedia*>& clients() const { return m_clients; }

protected:
    QOpenGLContext* context() const { return m_context; }
    QSurface* surface() const { return m_surface; }

private:
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    std::vector<StreamMedia*> m_clients;
};

struct QStringHasher
{
    std::size_t operator()(const QString& s) const { return qHash(s); }
};
// One per kind, for the whole run.
using FetcherTable = std::unordered_map<QString, std::unique_ptr<StreamFrameFetcher>, QStringHasher>;

class StreamMedia : public TimedMedia
{
    Q_OBJECT

public:
    explicit StreamMedia(FetcherTable* table);
    ~StreamMedia() override;

    // Empty: detaches. The same name again retries a device that did not
    // open, and replaces a fetcher that no longer streams.
    void setDeviceName(const QString& name);
    // Replaces the device's fetcher by a new one for every source using it.
    void restartStream();
    QString deviceName() const { return m_deviceName; }
    virtual bool hasFrameFetcher() const { return m_fetcher != nullptr; }
    StreamFrameFetcher* fetcher() const { return m_fetcher; }
    FetcherTable& fetcherTable() const { return *m_table; }

    void fillBlueprint(MediaBlueprint& bp) const override;
    GLuint textureId() const override;
    GLuint fboId() const override;
    void setTextureId(GLuint texture) override;
    void setFboId(GLuint fbo) override;
    bool supportsExternalFramebuffer() const override { return false; }
    void initDisplay() override {}
    void releaseDisplay() override;
    void onInitGL(QOpenGLFunctions_3_3_Core* f) override;

signals:
    // The device started sending frames in a new format (sizes already set).
    void streamStarted();

protected:
    // A new fetcher for a device name, or null; an invalid one is discarded.
    virtual std::unique_ptr<StreamFrameFetcher> createFrameFetcher(const QString& name) = 0;
    // After the fetcher changed (attached, detached, replaced).
    virtual void onFetcherChanged() {}

private:
    friend class StreamFrameFetcher;
    StreamFrameFetcher* fetcherForDevice(const QString& name);
    void attachFetcher(StreamFrameFetcher* fetcher);
    void detachFetcher();
    void eraseFetcher(StreamFrameFetcher* fetcher);

    QString m_deviceName;
    StreamFrameFetcher* m_fetcher = nullptr;
    FetcherTable* m_table = nullptr;
};

} // namespace OV2
