/*
 * Keeps an ordered list of shader effect ids and passes the work on the effects themselves to a
 * shader-effect manager. Adding, removing and moving edit the list under the stack's own mutex and
 * then announce the change by signal. Adding and removing call the manager only once that mutex is
 * released, because the manager's lock ranks before it. The stack makes no GL calls here: it only
 * remembers the context, the surface and the size that effects are given.
 */
#include "src/core/shadereffectstack.h"

#include "src/core/glshadereffectmanager.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>

#include <algorithm>
#include <atomic>

namespace OV2 {

namespace {
std::atomic<GLShaderEffectManager*> g_manager{nullptr};
}

void ShaderEffectStack::setShaderEffectManager(GLShaderEffectManager* manager)
{
    g_manager = manager;
}

GLShaderEffectManager* ShaderEffectStack::shaderEffectManager()
{
    return g_manager.load();
}

GLShaderEffectManager* ShaderEffectStack::effectManager() const
{
    // A stack made before the manager was installed (the scene manager's
    // master stack is) uses the one installed since.
    return m_manager ? m_manager : g_manager.load();
}

// A manager found here is kept for the stack's life, so a later setShaderEffectManager() reaches
// only stacks that found none.
ShaderEffectStack::ShaderEffectStack() : m_manager(g_manager.load())
{
    const QSize size = GLShaderEffectManager::multipassResolution();
    // With an invalid or empty resolution the size members keep their initial values.
    if (size.isValid() && !size.isEmpty()) {
        m_width = size.width();
        m_height = size.height();
    }
}

// Each pass erases one entry, even when an id is listed twice, so the loop ends.
ShaderEffectStack::~ShaderEffectStack()
{
    // Last first, so every effect of the chain is deleted.
    while (!m_ids.empty())
        removeShaderEffect(m_ids.back());
}

void ShaderEffectStack::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_initialized)
        return;
    m_context = context;
    m_surface = surface;
    m_initialized = true;
}

// The ids and the size stay, so initializeGL() can run again on the same chain.
void ShaderEffectStack::freeGL()
{
    m_context = nullptr;
    m_surface = nullptr;
    m_initialized = false;
}

void ShaderEffectStack::resize(int width, int height)
{
    m_width = width;
    m_height = height;
    if (GLShaderEffectManager* manager = effectManager(); manager && !m_ids.empty())
        manager->setShaderEffectsSize(m_ids, width, height);
}

void ShaderEffectStack::addShaderEffect(GLShaderEffectId id)
{
    // The manager's lock comes before this one: its work is done outside.
    {
        ThreadAwareLocker guard(m_mutex);
        m_ids.push_back(id);
        ov_assert(!m_ids.empty(), OV_CHECK_MSG("src/core/shadereffectstack",
                                               QStringLiteral("Shader effect stack is empty after new effect pushed ?")));
    }
    // Before initializeGL() only the id is recorded; resize() sends the size to the listed effects
    // in either state.
    if (GLShaderEffectManager* manager = effectManager(); m_initialized && manager)
        manager->setShaderEffectSize(id, m_width, m_height);
    emit shaderEffectsListChanged();
}

void ShaderEffectStack::removeShaderEffect(GLShaderEffectId id)
{
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = std::find(m_ids.begin(), m_ids.end(), id);
        // An unknown id leaves the list as it was, with no deletion and no signal.
        if (it == m_ids.end()) {
            qWarning().noquote() << QStringLiteral("removeShaderEffect : impossible to find shader id %1").arg(id.value());
            return;
        }
        m_ids.erase(it);
    }
    // The stack owns the effect's place in the chain: out of it, it goes.
    if (GLShaderEffectManager* manager = effectManager())
        manager->deleteShaderEffect(id);
    emit shaderEffectsListChanged();
}

void ShaderEffectStack::moveShaderEffect(unsigned from, unsigned to)
{
    ThreadAwareLocker guard(m_mutex);
    if (!m_ids.empty()) {
        const unsigned last = static_cast<unsigned>(m_ids.size() - 1);
        from = std::min(from, last);
        to = std::min(to, last);
        if (from != to) {
            const GLShaderEffectId id = m_ids[from];
            // The target index counts after the removal: moving 0 to 2 in A B C D leaves B C D,
            // then gives B C A D. Moving to the last index inserts at the end.
            m_ids.erase(m_ids.begin() + from);
            m_ids.insert(m_ids.begin() + to, id);
        }
    }
    emit shaderEffectsListChanged();
}

unsigned ShaderEffectStack::shaderEffectIndex(GLShaderEffectId id)
{
    ThreadAwareLocker guard(m_mutex);
    // An id that is not listed gives the list's size.
    return static_cast<unsigned>(std::find(m_ids.begin(), m_ids.end(), id) - m_ids.begin());
}

std::vector<GLShaderEffect*> ShaderEffectStack::shaderEffects() const
{
    return effectManager() ? effectManager()->shaderEffects(m_ids) : std::vector<GLShaderEffect*>();
}

std::vector<GLShaderEffect*> ShaderEffectStack::existingShaderEffects() const
{
    return effectManager() ? effectManager()->existingShaderEffects(m_ids) : std::vector<GLShaderEffect*>();
}

std::vector<GLShaderEffectId> ShaderEffectStack::ids()
{
    ThreadAwareLocker guard(m_mutex);
    return m_ids;
}

std::size_t ShaderEffectStack::collectExistingShaderEffects(std::vector<GLShaderEffect*>& out) const
{
    out.clear();
    if (!effectManager() || m_ids.empty())
        return 0;
    GLShaderEffectManager* manager = effectManager();
    // Held across the whole loop, which is why the unlocked lookup is used below. Ids the manager
    // does not have are skipped, so the count may be below the chain's length.
    ThreadAwareLocker guard = manager->lock();
    for (GLShaderEffectId id : m_ids)
        if (manager->hasShaderEffect(id))
            out.push_back(manager->shaderEffectUnlocked(id));
    return out.size();
}

} // namespace OV2
