#include "app/exports/snapshotexporter.h"

#include "app/exports/exportnames.h"
#include "app/Groups/groupeffectsapplications.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "src/core/texturedownloader.h"

#include <QFileInfo>
#include <QImage>
#include <QOffscreenSurface>
#include <QImageWriter>
#include <QOpenGLContext>
#include <QSaveFile>
#include <QOpenGLFunctions_3_3_Core>

#include <vector>

namespace OV2 {

SnapshotExporter::SnapshotExporter(GLManager* gl, std::function<SceneID()> editedScene, QObject* parent)
    : QObject(parent), m_gl(gl), m_editedScene(std::move(editedScene))
{
    m_applicationWait.setSingleShot(true);
    m_applicationWait.setInterval(applicationWaitMs);
    connect(&m_applicationWait, &QTimer::timeout, this, [this] {
        qWarning("Snapshot: taken while group effects are still being applied");
        postSnapshot(m_deferredScene);
    });
}

SnapshotExporter::~SnapshotExporter()
{
    // A snapshot under way uses this object on the render thread.
    if (m_gl && m_waiting.load())
        m_gl->waitForPendingTasks();
}

void SnapshotExporter::requestSnapshot()
{
    const SceneID scene = m_editedScene ? m_editedScene() : SceneID();
    if (!m_gl || scene.isNull() || m_waiting.exchange(true))
        return;
    if (GroupEffectsApplications::underWay() > 0) {
        m_deferredScene = scene;
        m_applicationWait.start();
        GroupEffectsApplications::whenSettled(this, [this] {
            if (!m_deferredScene.isNull())
                postSnapshot(m_deferredScene);
        });
        return;
    }
    postSnapshot(scene);
}

void SnapshotExporter::postSnapshot(SceneID scene)
{
    m_deferredScene = SceneID();
    m_applicationWait.stop();
    m_gl->post([this, scene] { takeSnapshot(scene); }, false);
}

void SnapshotExporter::takeSnapshot(SceneID scene)
{
    GLRenderer* renderer = m_gl->renderer();
    SceneManager* scenes = m_gl->sceneManager();
    if (!renderer || !scenes || !renderer->isInitialised()) {
        finish(false, QString(), tr("The renderer is not ready."));
        return;
    }
    GLContextGuard context(m_gl->context(), m_gl->surface(), GLContextGuard::OnFailure::Fatal,
                           "app/exports/snapshotexporter", __LINE__);
    GLShaderEffectManager* effects = m_gl->shaderEffectManager();
    ThreadAwareLocker effectsGuard = effects ? effects->lock() : ThreadAwareLocker();
    ThreadAwareLocker guard = scenes->lock();
    Scene* s = scenes->hasScene(scene) ? scenes->scene(scene) : nullptr;
    if (!s || !s->mainRenderTexture()) {
        finish(false, QString(), tr("The sequence has no image."));
        return;
    }
    m_texture = 0;
    // The scene is drawn now, whether or not it is on the outputs. Every
    // scene draws into the same render texture, whose images take turns
    // as the picture: the image this frame ended in is named once it is
    // drawn, never before (that would be the one another scene's frame
    // ended in, which this frame may leave as it was).
    std::vector<GLShaderEffect*> masterEffects;
    scenes->collectMasterShaderEffects(masterEffects);
    renderer->renderScene(s, masterEffects, false);
    if (!renderer->lastPicture()) {
        // A sequence without groups draws no picture.
        finish(false, QString(), tr("The sequence has no image."));
        return;
    }
    const GLRenderTexture* picture = s->mainRenderTexture();
    m_emptyPicture = picture->holdsEmptyPicture() ? QSize(picture->width(), picture->height()) : QSize();
    onTextureReceived(renderer->lastPicture());
    onTextureContentChanged();
}

void SnapshotExporter::onTextureReceived(GLuint tex)
{
    if (m_waiting.load())
        m_texture = tex;
}

void SnapshotExporter::onTextureContentChanged()
{
    if (!m_waiting.load())
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions_3_3_Core* f = context ? context->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    if (!m_emptyPicture.isEmpty()) {
        // Transparent at the scene's size, as a picture drawn of nothing.
        width = m_emptyPicture.width();
        height = m_emptyPicture.height();
        pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    } else if (!f || !m_texture || !readTextureNow(context, f, m_texture, width, height, pixels)) {
        finish(false, QString(), tr("The image could not be read back."));
        return;
    }
    QString error;
    ensureExportFolder();
    const QString path = exportFilePath(QStringLiteral("jpg"));
    // GL rows run bottom-up.
    const QImage image = QImage(pixels.data(), width, height, width * 4, QImage::Format_RGBA8888).mirrored();
    // Written under a temporary name: the file appears whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
        writer.setQuality(100);
        if (!writer.write(image)) {
            error = writer.errorString();
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
    }
    finish(error.isEmpty(), path, error);
}

void SnapshotExporter::finish(bool ok, const QString& path, const QString& error)
{
    m_texture = 0;
    // The flag is cleared on the exporter's thread with the outcome stored:
    // a request that follows finished() finds the outcome of this one.
    QMetaObject::invokeMethod(
        this,
        [this, ok, path, error] {
            m_succeeded = ok;
            m_path = path;
            m_error = error;
            m_waiting = false;
            emit finished();
        },
        Qt::QueuedConnection);
}

} // namespace OV2
