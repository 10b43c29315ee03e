/*
 * Owns the projections by id and keeps the settings they share, so that one made later starts with
 * the current values. Closing a projection deletes it and makes a new one under the same id;
 * deleting gives up the id as well. The show commands renew the projection through
 * recreateProjection, look it up again, then place and show it. One id may be the single output,
 * on which the quick commands without an id act. Ties to the rest of the program are optional
 * hooks, tested before this code calls them.
 */
#include "src/interface/projectionmanager.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/texturecreation.h"
#include "src/interface/abstractprojectionbase.h"
#include "src/interface/glprojectionwindowbackend.h"
#include "src/interface/projectionblitter.h"
#include "src/interface/projectiondecklink.h"
#include "src/interface/projectionwindow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace OV2 {

namespace {

// The cast gives null both for a null pointer and for a projection of another kind, so callers can
// pass the result of projection(id) unchecked and test once.
ProjectionWindow* asWindow(AbstractProjectionBase* p)
{
    return dynamic_cast<ProjectionWindow*>(p);
}

ProjectionDeckLink* asDeckLink(AbstractProjectionBase* p)
{
    return dynamic_cast<ProjectionDeckLink*>(p);
}

// A window projection whose window never showed is as a fresh one: no
// context, no frame drawn, the shared settings and the displayed scene
// followed. Remaking it would make the same again, and its end waits on the
// GUI thread for the frame the render thread is drawing.
bool neverShown(AbstractProjectionBase* p)
{
    // A DeckLink output gives a null window here, so the answer is false and it is made again like
    // any other.
    ProjectionWindow* window = asWindow(p);
    ProjectionWindowBackend* backend = window ? window->backend() : nullptr;
    return backend && !backend->isInitialized() && !backend->isVisible();
}

} // namespace

ProjectionManager::ProjectionManager(GLManager* glManager) : QObject(nullptr), m_glManager(glManager)
{
    // Registration lets the id travel through queued signal connections.
    qRegisterMetaType<OV2::ProjectionID>("OV2::ProjectionID");
}

ProjectionManager::~ProjectionManager()
{
    if (!m_cleared)
        clearAllProjections();
}

void ProjectionManager::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

// The caller owns the result and has to store or delete it. Screen and NoDisplay both make a
// window, so projectionType later reports Screen for either. Another type than these and DeckLink
// logs a warning and gives null.
AbstractProjectionBase* ProjectionManager::make(int type)
{
    ProjectionSetup setup;
    setup.glManager = m_glManager;
    setup.displayedScene = m_displayedSceneId;
    setup.editedSequenceDisplayed = m_hooks.editedSequenceDisplayed;
    if (type == Screen || type == NoDisplay) {
        auto* window = new ProjectionWindow(this, setup);
        connect(window, &ProjectionWindowBase::exposed, this, &ProjectionManager::projectionWindowExposed);
        return window;
    }
    if (type == DeckLink)
        return new ProjectionDeckLink(setup);
    qWarning().noquote() << QStringLiteral("Projection not implemented (%1)").arg(type);
    return nullptr;
}

ProjectionID ProjectionManager::createProjection(int destinationType, std::optional<ProjectionID> id)
{
    AbstractProjectionBase* projection = make(destinationType);
    if (!projection)
        return ProjectionID();
    // An id already in use wins: the projection just made is thrown away and the existing one
    // stays. To replace one, remove it first, as closeProjection and recreateProjection do.
    if (id && !id->isNull() && m_projections.contains(*id)) {
        delete projection;
        return *id;
    }
    ProjectionID result;
    // A given id is kept, so that whoever holds it still finds the projection after a close.
    // Without one, or with a null one, the container picks the id.
    if (id && !id->isNull()) {
        m_projections.insert(*id, projection);
        result = *id;
    } else {
        result = m_projections.add(projection);
    }
    // Setters such as setAimEnabled reach just the projections that exist at the time, so a new
    // one is brought up to date here. A further shared setting needs a line here besides its loop,
    // or later projections would miss it. The scene is not in this list because make passes it in
    // the setup.
    projection->setProjectionId(result);
    projection->setResolution(m_renderedTextureSize.width(), m_renderedTextureSize.height());
    projection->setAimEnabled(m_aimEnabled);
    projection->setShowGeometry(m_showGeometryInOutput);
    projection->setHighlightSelection(m_highlightSelection);
    projection->setTestCardEnabled(m_showTestCard);
    return result;
}

void ProjectionManager::createSingleOutputProjection(int destinationType)
{
    m_singleOutputId = createProjection(destinationType);
    // A type that make refuses leaves m_singleOutputId null, which reads as having no single
    // output.
    if (!m_projections.contains(m_singleOutputId)) {
        qWarning().noquote() << "ProjectionManager::createSingleOutputProjection : projection failed to create !";
        return;
    }
    if (ProjectionWindow* window = asWindow(m_projections.at(m_singleOutputId)))
        connect(window, &ProjectionWindowBase::fullscreenToggled, this,
                &ProjectionManager::onSingleOutputProjectionWindowFullscreenToggled);
}

void ProjectionManager::removeAndDelete(ProjectionID id)
{
    // Taken out of the container before the deletion, so that a loop over m_projections cannot
    // meet it half destroyed. The rendering mode comes last, when the deleted output no longer
    // counts as visible.
    AbstractProjectionBase* projection = m_projections.remove(id);
    delete projection;
    updateRenderingMode();
}

void ProjectionManager::closeProjection(ProjectionID id)
{
    // Read before the removal, as the type is found from the object itself and is lost with it.
    const int type = projectionType(id);
    if (!m_projections.contains(id))
        return;
    const ProjectionID single = m_singleOutputId;
    // Listeners hear of it while the projection still exists and its id still resolves, so they
    // can let go of it.
    emit projectionSoonDeleted(id);
    // From here until the hook returns, the single output id is null, so that queries made
    // meanwhile do not take a half-replaced projection for the single output. The saved value is
    // put back once the new one is complete.
    if (id == m_singleOutputId)
        m_singleOutputId = ProjectionID();
    removeAndDelete(id);
    createProjection(type, id);
    if (m_hooks.projectionRecreated)
        m_hooks.projectionRecreated(id);
    m_singleOutputId = single;
    emit projectionOpennedOrClosed();
}

// Replaces the projection under id by one of the given type, or makes one if the id is free. With
// id 3 on a DeckLink output and Screen asked for, the output is deleted and a window stored under
// 3. Pointers fetched before the call may dangle after it, so callers look the id up again.
void ProjectionManager::recreateProjection(int destinationType, ProjectionID id)
{
    const ProjectionID single = m_singleOutputId;
    if (destinationType == Screen && m_projections.contains(id) && neverShown(m_projections.at(id)))
        return;
    if (m_projections.contains(id)) {
        emit projectionSoonDeleted(id);
        if (id == m_singleOutputId)
            m_singleOutputId = ProjectionID();
        removeAndDelete(id);
        // Emitted between removal and creation: a listener that looks the id up now finds nothing,
        // and the hook below tells when it is back.
        emit projectionOpennedOrClosed();
    }
    createProjection(destinationType, id);
    if (m_hooks.projectionRecreated)
        m_hooks.projectionRecreated(id);
    if (id == single)
        m_singleOutputId = single;
}

void ProjectionManager::closeSingleOutputProjection()
{
    if (!m_singleOutputId.isNull())
        closeProjection(m_singleOutputId);
}

void ProjectionManager::closeAllProjectionWindows()
{
    // The ids are copied first, because closeProjection removes from and inserts into
    // m_projections, which would upset a loop running over it. Each projection comes back under
    // its id, so their number stays the same.
    std::vector<ProjectionID> ids;
    for (AbstractProjectionBase* p : m_projections)
        ids.push_back(p->projectionId());
    for (ProjectionID id : ids)
        closeProjection(id);
}

void ProjectionManager::deleteProjection(ProjectionID id)
{
    if (!m_projections.contains(id))
        return;
    emit projectionSoonDeleted(id);
    if (id == m_singleOutputId)
        m_singleOutputId = ProjectionID();
    removeAndDelete(id);
}

void ProjectionManager::deleteAllProjectionWindows()
{
    // Going round removeAndDelete means that the rendering mode and its hook are updated once at
    // the end, not once for each projection.
    const std::vector<ProjectionID> ids = m_projections.ids();
    for (ProjectionID id : ids) {
        emit projectionSoonDeleted(id);
        delete m_projections.remove(id);
    }
    m_projections = Projections();
    m_singleOutputId = ProjectionID();
    updateRenderingMode();
}

void ProjectionManager::clearAllProjections()
{
    // The hook runs while the projections still exist. m_cleared then keeps the destructor from
    // doing all this a second time.
    if (m_hooks.clearDisplays)
        m_hooks.clearDisplays();
    deleteAllProjectionWindows();
    m_cleared = true;
}

int ProjectionManager::projectionType(ProjectionID id) const
{
    // A const container yields pointers to const projections, while the cast helpers take plain
    // ones, hence the const_cast; nothing is changed through it.
    const AbstractProjectionBase* const* p = m_projections.find(id);
    if (!p)
        return NoDisplay;
    AbstractProjectionBase* projection = const_cast<AbstractProjectionBase*>(*p);
    if (asWindow(projection))
        return Screen;
    if (asDeckLink(projection))
        return DeckLink;
    return NoDisplay;
}

bool ProjectionManager::hasProjection(ProjectionID id) const
{
    return m_projections.contains(id);
}

AbstractProjectionBase* ProjectionManager::projection(ProjectionID id) const
{
    const AbstractProjectionBase* const* p = m_projections.find(id);
    return p ? const_cast<AbstractProjectionBase*>(*p) : nullptr;
}

ProjectionWindowBase* ProjectionManager::projectionWindow(ProjectionID id) const
{
    return asWindow(projection(id));
}

std::vector<ProjectionID> ProjectionManager::projectionIds() const
{
    return m_projections.ids();
}

// Same lookup as projection(), but an unknown id is logged with the caller's name.
AbstractProjectionBase* ProjectionManager::find(ProjectionID id, const char* where) const
{
    AbstractProjectionBase* p = projection(id);
    if (!p)
        qWarning().noquote() << QStringLiteral("No such projection window : %1").arg(id.value()) << "(" << where << ")";
    return p;
}

// ---- Quick output commands.

void ProjectionManager::toggleWindowProjectionFullscreen(QScreen* screen)
{
    // The other outputs close; the single one is made again below unless it
    // never showed.
    std::vector<ProjectionID> ids;
    // With single output 1 never shown and outputs 2 and 3 beside it, the list is 2 and 3; had 1
    // been shown, it would be on the list too.
    for (AbstractProjectionBase* p : m_projections)
        if (p->projectionId() != m_singleOutputId || !neverShown(p))
            ids.push_back(p->projectionId());
    for (ProjectionID id : ids)
        closeProjection(id);
    if (!m_singleOutputId.isNull() && projectionType(m_singleOutputId) != Screen)
        closeProjection(m_singleOutputId);
    if (m_singleOutputId.isNull())
        createSingleOutputProjection(Screen);
    toggleWindowProjectionFullscreen(m_singleOutputId, screen);
}

void ProjectionManager::toggleWindowProjectionFullscreen(ProjectionID id, QScreen* screen)
{
    // A null screen means no choice: the hook is not called and setWindowScreen is skipped below.
    if (screen && screen != QGuiApplication::primaryScreen() && m_hooks.secondaryScreenUsed)
        m_hooks.secondaryScreenUsed();
    if (ProjectionWindowBase* window = projectionWindow(id)) {
        // Already fullscreen on that screen: going on would end the window and make it again for
        // the same result.
        if (window->windowScreen() == screen && window->isFullscreen())
            return;
    }
    recreateProjection(Screen, id);
    // Looked up afresh, since recreateProjection may have deleted the window found above. The
    // screen is set before the window enters fullscreen, so that it opens on the right one.
    if (ProjectionWindowBase* window = projectionWindow(id)) {
        if (screen)
            window->setWindowScreen(screen);
        window->enterFullscreen();
        emit projectionOpennedOrClosed();
        return;
    }
    qWarning().noquote() << "ProjectionManager::toggleWindowProjectionFullscreen failed to create window !";
}

void ProjectionManager::toggleProjectionWindowed(QScreen* screen, std::optional<QRect> geometry)
{
    // Closing makes each projection again under its id, so an existing single output survives this
    // and its id still holds for the call below.
    closeAllProjectionWindows();
    if (m_singleOutputId.isNull())
        createSingleOutputProjection(Screen);
    toggleProjectionWindowed(m_singleOutputId, screen, geometry);
}

void ProjectionManager::toggleProjectionWindowed(ProjectionID id, QScreen* screen, std::optional<QRect> geometry)
{
    if (!m_projections.contains(id)) {
        qWarning().noquote() << "ProjectionManager::toggleProjectionWindowed : no such projection window id " << id.value();
        return;
    }
    showWindowed(id, screen, geometry, ProjectionWindowBase::Showing::InFront);
}

// Serves both toggleProjectionWindowed, which asks for InFront, and showWindowProjectionOnScreen,
// which asks for Aside. A geometry left out is passed on as such.
void ProjectionManager::showWindowed(ProjectionID id, QScreen* screen, std::optional<QRect> geometry,
                                     ProjectionWindowBase::Showing showing)
{
    recreateProjection(Screen, id);
    ProjectionWindowBase* window = projectionWindow(id);
    if (!window)
        return;
    if (screen)
        window->setWindowScreen(screen);
    window->showWindowed(geometry, showing);
    emit projectionOpennedOrClosed();
}

void ProjectionManager::showWindowProjectionOnScreen(ProjectionID id, QScreen* screen)
{
    // Fullscreen is the rule. The window is shown aside just when the hook says that this screen
    // holds the main window; a null screen or an unset hook counts as no.
    if (!screen || !m_hooks.screenHoldsMainWindow || !m_hooks.screenHoldsMainWindow(screen)) {
        toggleWindowProjectionFullscreen(id, screen);
        return;
    }
    ProjectionWindow* shown = asWindow(projection(id));
    // Visible on that screen already, fullscreen or windowed, so it is left alone.
    if (shown && shown->isOutputVisible() && shown->windowScreen() == screen)
        return;
    showWindowed(id, screen, std::nullopt, ProjectionWindowBase::Showing::Aside);
}

void ProjectionManager::toggleDeckLinkProjection(const QString& deviceId)
{
    closeAllProjectionWindows();
    if (!m_singleOutputId.isNull() && projectionType(m_singleOutputId) != DeckLink)
        closeProjection(m_singleOutputId);
    if (m_singleOutputId.isNull())
        createSingleOutputProjection(DeckLink);
    toggleDeckLinkProjection(m_singleOutputId, deviceId);
}

void ProjectionManager::toggleDeckLinkProjection(ProjectionID id, const QString& deviceId)
{
    if (ProjectionDeckLink* output = asDeckLink(projection(id)); output && output->isOutputVisible())
        return;
    recreateProjection(DeckLink, id);
    if (ProjectionDeckLink* output = asDeckLink(projection(id))) {
        // The device is named before the start, so that playback begins on the chosen card.
        output->setDeckLinkDevice(deviceId);
        output->startDeckLinkOutput();
        emit projectionOpennedOrClosed();
        return;
    }
    qWarning().noquote() << "ProjectionManager::toggleDeckLinkProjection failed to create output !";
}

void ProjectionManager::onSingleOutputProjectionWindowFullscreenToggled()
{
    const std::vector<ProjectionID> ids = m_projections.ids();
    for (ProjectionID id : ids) {
        if (id != m_singleOutputId)
            closeProjection(id);
    }
}

void ProjectionManager::onDisplayedSequenceChanged()
{
    // Kept as well as passed on, because make puts it in the setup of later projections. Without
    // the hook it falls back to a default SceneID.
    m_displayedSceneId = m_hooks.displayedScene ? m_hooks.displayedScene() : SceneID();
    for (AbstractProjectionBase* p : m_projections)
        p->setScene(m_displayedSceneId);
}

// ---- Per-projection settings.

#define OV_FORWARD(NAME, ...)                                  \
    if (AbstractProjectionBase* p = find(id, "ProjectionManager::" #NAME)) \
        p->NAME(__VA_ARGS__);

// With an unknown id these setters log their name through find and do nothing more. The manager
// keeps no copy of the values, and createProjection does not set them again; the
// projectionRecreated hook marks the moment after a projection was replaced.
void ProjectionManager::setSourceRect(ProjectionID id, QRect rect) { OV_FORWARD(setSourceRect, rect) }
void ProjectionManager::setOverlap(ProjectionID id, EdgeSide side, int pixels) { OV_FORWARD(setOverlap, side, pixels) }
void ProjectionManager::setEdgeBlendingEnabled(ProjectionID id, bool enabled) { OV_FORWARD(setEdgeBlendingEnabled, enabled) }
void ProjectionManager::setEdgeBlendingDirectionEnabled(ProjectionID id, EdgeSide side, bool enabled)
{
    OV_FORWARD(setEdgeBlendingDirectionEnabled, side, enabled)
}
void ProjectionManager::setEdgeBlendingCurve(ProjectionID id, EdgeSide side, float curve)
{
    OV_FORWARD(setEdgeBlendingCurve, side, curve)
}
void ProjectionManager::setGammaCorrection(ProjectionID id, float gamma) { OV_FORWARD(setGammaCorrection, gamma) }
void ProjectionManager::setRotation(ProjectionID id, int degrees) { OV_FORWARD(setRotation, degrees) }
void ProjectionManager::setTestGridColor(ProjectionID id, QColor color) { OV_FORWARD(setTestGridColor, color) }
void ProjectionManager::attachWarpHandleView(ProjectionID id, HandleID handle, QObject* view)
{
    OV_FORWARD(attachWarpHandleView, handle, view)
}

#undef OV_FORWARD

// Here the caller may be waiting for an answer, so with an unknown id the completion, if there is
// one, runs at once in the calling thread. Otherwise it is moved into the projection's method,
// which then has charge of it. The macro declares p in the function's own scope and may return, so
// it has to be the whole body.
#define OV_FORWARD_COMPLETION(NAME, ...)                                      \
    AbstractProjectionBase* p = find(id, "ProjectionManager::" #NAME);        \
    if (!p) {                                                                 \
        if (completion)                                                       \
            completion();                                                     \
        return;                                                               \
    }                                                                         \
    p->NAME(__VA_ARGS__);

void ProjectionManager::setWarpingResolutionAxis0(ProjectionID id, int count, Completion completion)
{
    OV_FORWARD_COMPLETION(setWarpingResolutionAxis0, count, std::move(completion))
}
void ProjectionManager::setWarpingResolutionAxis1(ProjectionID id, int count, Completion completion)
{
    OV_FORWARD_COMPLETION(setWarpingResolutionAxis1, count, std::move(completion))
}
void ProjectionManager::moveWarpHandle(ProjectionID id, HandleID handle, glm::vec2 position, Completion completion)
{
    OV_FORWARD_COMPLETION(moveWarpHandle, handle, position, std::move(completion))
}
void ProjectionManager::recomputeWarping(ProjectionID id, Completion completion)
{
    OV_FORWARD_COMPLETION(recomputeWarping, std::move(completion))
}

#undef OV_FORWARD_COMPLETION

bool ProjectionManager::isWarpingValid(ProjectionID id) const
{
    AbstractProjectionBase* p = projection(id);
    return p && p->isWarpingValid();
}

// ---- Settings of all projections.

void ProjectionManager::setRenderedTextureSize(int width, int height)
{
    const QSize size(width, height);
    if (size == m_renderedTextureSize)
        return;
    const QSize old = m_renderedTextureSize;
    m_renderedTextureSize = size;
    for (AbstractProjectionBase* p : m_projections)
        p->setResolution(width, height);
    // The card was drawn at the old size. This destroys the pixmap, so pointers that
    // testCardPixmap gave out end here.
    m_testCardPixmap.reset();
    m_testCardPixmapValid = false;
    emit renderedTextureSizeChanged(old, size);
}

void ProjectionManager::setMasterOpacity(float value)
{
    if (value == m_masterOpacity)
        return;
    m_masterOpacity = value;
    // While the opacity is overridden, the new value is stored and announced but not sent to the
    // GL manager.
    const bool overridden = m_hooks.masterOpacityOverridden && m_hooks.masterOpacityOverridden();
    if (!overridden && m_glManager)
        m_glManager->setMasterOpacity(value);
    emit masterOpacityChanged(value);
}

void ProjectionManager::setShowTestCard(bool show)
{
    if (show == m_showTestCard)
        return;
    m_showTestCard = show;
    for (AbstractProjectionBase* p : m_projections)
        p->setTestCardEnabled(show);
    emit showTestCardChanged(show);
}

void ProjectionManager::setHighlightSelection(bool on)
{
    m_highlightSelection = on;
    for (AbstractProjectionBase* p : m_projections)
        p->setHighlightSelection(on);
    emit highlightSelectionChanged();
}

void ProjectionManager::setShowGeometryInOutput(bool on)
{
    m_showGeometryInOutput = on;
    for (AbstractProjectionBase* p : m_projections)
        p->setShowGeometry(on);
}

void ProjectionManager::setAimEnabled(bool on)
{
    m_aimEnabled = on;
    for (AbstractProjectionBase* p : m_projections)
        p->setAimEnabled(on);
}

void ProjectionManager::detachAllFromScene()
{
    for (AbstractProjectionBase* p : m_projections)
        p->detachScene();
}

QPixmap* ProjectionManager::testCardPixmap()
{
    // The manager keeps ownership, and the pointer holds until the card is drawn again or the size
    // changes. It is not null even after a failure: the pixmap is then empty and marked not valid,
    // so the next call tries again.
    if (m_testCardPixmap && m_testCardPixmapValid)
        return m_testCardPixmap.get();
    renderTestCard();
    return m_testCardPixmap.get();
}

void ProjectionManager::renderTestCard()
{
    const QSize size = m_renderedTextureSize;
    QImage image;
    GLManager* manager = m_glManager;
    // The picture is drawn on the render thread into an image; the pixmap
    // is made here, on the GUI thread, where pixmaps belong.
    auto draw = [manager, size, &image] {
        // Each early return leaves image null, which is read as failure after the post. None has a
        // GL object to free, as the texture is still 0 at the last of them.
        if (!manager || !manager->context() || !manager->surface() || !manager->makeCurrent())
            return;
        QOpenGLContext* context = manager->context();
        QOpenGLFunctions_3_3_Core* f = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (!f)
            return;
        GLuint texture = 0;
        GLuint framebuffer = 0;
        TextureDescription description;
        description.width = size.width();
        description.height = size.height();
        // The size the texture really got; the blitter and the image below use it instead of the
        // size asked for, so that the pixels read back fit the image.
        const QSize made = createTexture(texture, description, f);
        if (texture == 0)
            return;
        GLRenderFramebuffer::createFramebuffer(f, framebuffer, texture, 0, false);
        {
            // The inner block ends the blitter before the framebuffer and texture go, with freeGL
            // called while the context is still current.
            ProjectionBlitter blitter(manager);
            blitter.initializeGL(context, manager->surface());
            blitter.setTextureSize(made.width(), made.height());
            blitter.setGeometry(0.0f, 0.0f, 1.0f, 1.0f, made.width(), made.height());
            blitter.setEdgeBlendingEnabled(false);
            blitter.setTestCardEnabled(true);
            GLint previous = 0;
            f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
            f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // State left by other drawing in this context could drop or mix pixels of the card, so
            // the tests and blending are turned off.
            f->glDisable(GL_DEPTH_TEST);
            f->glDisable(GL_CULL_FACE);
            f->glDepthMask(GL_FALSE);
            f->glDisable(GL_STENCIL_TEST);
            f->glDisable(GL_BLEND);
            // With a pack buffer bound, glGetTexImage would take picture.bits() as an offset into
            // that buffer and not as memory.
            f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            blitter.draw(0, true, false);
            QImage picture(made, QImage::Format_RGBA8888);
            f->glActiveTexture(GL_TEXTURE0);
            f->glBindTexture(GL_TEXTURE_2D, texture);
            // At 4 bytes a pixel, a row of 1921 pixels is 7684 bytes, a multiple of 4, so neither
            // GL nor QImage pads it and the rows line up.
            f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
            f->glBindTexture(GL_TEXTURE_2D, 0);
            f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
            f->glFlush();
            // GL hands over the bottom row first, while QImage starts at the top: in a picture
            // 1080 high, row 0 as read becomes row 1079.
            image = picture.mirrored(false, true);
            blitter.freeGL();
        }
        f->glDeleteFramebuffers(1, &framebuffer);
        f->glDeleteTextures(1, &texture);
    };
    // The lambda writes to image, a local held by reference, and the next line reads it, so the
    // post must not return before the lambda has run.
    if (manager)
        manager->post(draw, true);
    if (image.isNull()) {
        m_testCardPixmap = std::make_unique<QPixmap>();
        m_testCardPixmapValid = false;
        return;
    }
    m_testCardPixmap = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    m_testCardPixmapValid = true;
}

// ---- Queries.

std::pair<int, int> ProjectionManager::maxOutputSize() const
{
    // Width and height are sought apart: outputs of 1920 x 1200 and 2560 x 1080 give 2560 x 1200,
    // which neither has. Without projections both stay -1.
    int width = -1;
    int height = -1;
    for (const AbstractProjectionBase* p : m_projections) {
        width = std::max(width, p->outputWidth());
        height = std::max(height, p->outputHeight());
    }
    return {width, height};
}

bool ProjectionManager::hasVisibleProjection() const
{
    for (const AbstractProjectionBase* p : m_projections) {
        if (p->isOutputVisible())
            return true;
    }
    return false;
}

bool ProjectionManager::hasVisibleProjectionOtherThanSingleOutput() const
{
    for (const AbstractProjectionBase* p : m_projections) {
        if (p->isOutputVisible() && p->projectionId() != m_singleOutputId)
            return true;
    }
    return false;
}

bool ProjectionManager::hasProjectionInFront() const
{
    for (AbstractProjectionBase* p : m_projections) {
        ProjectionWindow* window = asWindow(p);
        // A DeckLink output has no window to be shown aside, so it counts as in front whenever it
        // is visible.
        if (p->isOutputVisible() && !(window && window->isShownAside()))
            return true;
    }
    return false;
}

bool ProjectionManager::hasFullscreenProjectionOnScreen(QScreen* screen) const
{
    for (AbstractProjectionBase* p : m_projections) {
        ProjectionWindow* window = asWindow(p);
        if (window && window->isOutputVisible() && window->isFullscreen() && window->windowScreen() == screen)
            return true;
    }
    return false;
}

void ProjectionManager::raiseFullscreenWindowOnScreen(QScreen* screen)
{
    for (AbstractProjectionBase* p : m_projections) {
        ProjectionWindow* window = asWindow(p);
        if (window && window->isOutputVisible() && window->isFullscreen() && window->windowScreen() == screen) {
            window->raiseWindow();
            return;
        }
    }
}

bool ProjectionManager::isSingleOutputFullscreenOnScreen(QScreen* screen) const
{
    // Without a single output the lookup gives null, the cast passes it on and the answer is
    // false; the two queries below rely on the same.
    ProjectionWindow* window = asWindow(projection(m_singleOutputId));
    return window && window->isOutputVisible() && window->isFullscreen() && window->windowScreen() == screen;
}

bool ProjectionManager::isSingleOutputWindowed() const
{
    ProjectionWindow* window = asWindow(projection(m_singleOutputId));
    return window && window->isOutputVisible() && !window->isFullscreen();
}

bool ProjectionManager::isSingleOutputDeckLinkOn(const QString& deviceId) const
{
    ProjectionDeckLink* output = asDeckLink(projection(m_singleOutputId));
    return output && output->isOutputVisible() && output->deckLinkDeviceId() == deviceId;
}

void ProjectionManager::updateRenderingMode()
{
    // Stored before the two calls, so that whatever they set off already reads the new visibility.
    m_visibleProjection = hasVisibleProjection();
    if (m_glManager)
        m_glManager->updateRenderingMode();
    if (m_hooks.outputVisibilityChanged)
        m_hooks.outputVisibilityChanged();
}

} // namespace OV2
