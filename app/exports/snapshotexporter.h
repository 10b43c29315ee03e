#pragma once

// Saves one frame of the edited sequence, at the canvas resolution, as a
// JPEG file in the export folder. The scene is drawn and read back on the
// render thread, into a buffer of the texture's own size (the read is
// bounded by it), and the file is written there; finished tells the GUI
// thread where it went or why it could not be written.

#include "src/core/base/ids.h"

#include <QObject>
#include <QString>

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

signals:
    // ok: the file was written at path; otherwise error says why.
    void finished(bool ok, const QString& path, const QString& error);

private:
    // Render thread.
    void takeSnapshot(SceneID scene);

    GLManager* m_gl;
    std::function<SceneID()> m_editedScene;
    std::atomic<bool> m_waiting{false};
};

} // namespace OV2
