#pragma once

// Common ground of the kinds this build cannot play yet (video, GIF, camera,
// DeckLink, NDI, Spout): the media exists, keeps its settings and answers
// every command, but never loads, so it shows no texture and a display
// request waits. Its creation is reported once in the log.

#include "src/media/media.h"

namespace OV2 {

class UnavailableMedia : public Media
{
    Q_OBJECT

public:
    // kind names the source in the log line, e.g. "Video".
    explicit UnavailableMedia(const QString& kind);
    ~UnavailableMedia() override;

    // The log line written for this media.
    static QString unavailableMessage(const QString& kind, const QString& detail = QString());

    int durationMs() const override { return 0; }
    int positionMs() const override { return 0; }
    GLuint textureId() const override { return 0; }
    void advanceTime(double) override {}
    QString displayName() const override { return m_kind; }
    GLuint fboId() const override { return 0; }
    void setTextureId(GLuint) override {}
    void setFboId(GLuint) override {}
    bool supportsExternalFramebuffer() const override { return false; }
    void play() override {}
    void pause() override {}
    void initDisplay() override {}
    void releaseDisplay() override {}
    void restart() override {}

    const QString& kind() const { return m_kind; }

protected:
    // Writes the log line, with an optional detail (the file, the device).
    void report(const QString& detail = QString()) const;

private:
    QString m_kind;
};

} // namespace OV2
