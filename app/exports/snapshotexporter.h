#pragma once

// Saves one frame of the edited sequence, at the canvas resolution, as a
// JPEG file in the export folder. The scene is drawn on the render thread;
// its texture is handed to onTextureReceived and, once drawn,
// onTextureContentChanged reads it back into a buffer of the texture's own
// size (the read is bounded by it) and writes the file there. finished comes
// on the exporter's thread, where succeeded, path and error tell where the
// file went or why it could not be written.

#include "src/core/base/ids.h"

#include <QObject>
#include <QString>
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
    // Render thread.
    void takeSnapshot(SceneID scene);
    // The outcome goes to the exporter's thread, which stores it and emits
    // finished().
    void finish(bool ok, const QString& path, const QString& error);

    GLManager* m_gl;
    std::function<SceneID()> m_editedScene;
    std::atomic<bool> m_waiting{false};
    // Render thread.
    GLuint m_texture = 0;
    // Exporter's thread.
    bool m_succeeded = false;
    QString m_path;
    QString m_error;
};

} // namespace OV2
