#pragma once

// Output of a projection to a DeckLink card. This build has no DeckLink
// driver interface: a card is never found, so the output never becomes
// usable, draws nothing and reports why when asked to start. Device choice
// and the projection's life cycle work as with a card, so projects that name
// one load and save unchanged.

#include "src/interface/projectionbackend.h"

#include <QObject>
#include <QString>

namespace OV2 {

class DeckLinkProjectionBackend : public QObject, public ProjectionBackend
{
    Q_OBJECT

public:
    DeckLinkProjectionBackend();
    ~DeckLinkProjectionBackend() override;

    // Whether DeckLink output can work in this build.
    static bool isAvailable() { return false; }

    void prepareDestruction() override {}
    void destroyWindow() override;
    bool beginFrame() override { return false; }
    void endFrame() override {}
    bool isInitialized() override { return false; }
    void contextAndSurface(QOpenGLContext*& context, QSurface*& surface) override;
    void freeGL() override {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    float devicePixelRatio() const override { return 1.0f; }
    GLuint framebufferObject() override { return 0; }
    bool isVisible() const override { return m_running; }
    bool cannotRender() override { return true; }

    void setDevice(const QString& id);
    QString deviceId() const { return m_deviceId; }
    // False: there is no card to start (reported in the log).
    bool startPlayback();
    bool stopPlayback();

signals:
    void resolutionChanged(int width, int height);

private:
    QString m_deviceId;
    bool m_running = false;
};

} // namespace OV2
