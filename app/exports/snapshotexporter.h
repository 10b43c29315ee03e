#pragma once

// Saves one frame of the edited sequence, at the canvas resolution, as a
// JPEG file in the export folder. The scene is drawn on the render thread;
// its texture is handed to onTextureReceived and, once drawn,
// onTextureContentChanged reads it back into a buffer of the texture's own
// size (the read is bounded by it) and writes the file there. finished comes
// on the exporter's thread, where succeeded, path and error tell where the
// file went or why it could not be written. A request made while group
// effects are being applied (a preset, a random look, an effect switched)
// is drawn once they are, so the file shows what was chosen before it was
// asked for; it waits at most applicationWaitMs.

#include "src/core/base/ids.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <qopengl.h>

#include <atomic>
#include <functional>

namespace OV2 {

class GLManager;

class SnapshotExporter : public QObject
{
    Q_OBJECT
public:
    // editedScene: the edited sequence's scene, 0 when there is none.
    SnapshotExporter(GLManager* gl, std::function<SceneID()> editedScene, QObject* parent = nullptr);
    ~SnapshotExporter() override;

    static constexpr int applicationWaitMs = 3000;

    // GUI thread. Nothing without an edited sequence, or while a snapshot
    // is still being made.
    void requestSnapshot();
    bool isWaiting() const { return m_waiting.load(); }

    // The last snapshot, from its finished() on (exporter's thread): whether
    // the file was written at path; otherwise error says why.
    bool succeeded() const { return m_succeeded; }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

signals:
    void finished();

private slots:
    // Render thread, while a snapshot is waiting: the scene's texture, then
    // its content drawn, which is read back and written.
    void onTextureReceived(GLuint tex);
    void onTextureContentChanged();

private:
    // GUI thread: the waiting request goes to the render thread.
    void postSnapshot(SceneID scene);
    // Render thread.
    void takeSnapshot(SceneID scene);
    // The outcome goes to the exporter's thread, which stores it and emits
    // finished().
    void finish(bool ok, const QString& path, const QString& error);

    GLManager* m_gl;
    std::function<SceneID()> m_editedScene;
    std::atomic<bool> m_waiting{false};
    // GUI thread: the scene of a request waiting for group effects.
    SceneID m_deferredScene;
    QTimer m_applicationWait;
    // Render thread.
    GLuint m_texture = 0;
    // The scene's size when its frame drew nothing and handed out the
    // one-pixel stand-in of its picture (invalid otherwise).
    QSize m_emptyPicture;
    // Exporter's thread.
    bool m_succeeded = false;
    QString m_path;
    QString m_error;
};

} // namespace OV2
