/*
 * Publishes a GL texture under the sender's name through a library object obtained from a
 * process-wide factory. The constructor asks for that object, and initGL asks again if there is
 * still none, then creates the sender. send forwards textures only while a sender exists. freeGL
 * releases the sender but keeps the object, so initGL can follow it again; the destructor hands
 * the object back and expects freeGL to have run before.
 */
#include "src/core/spoutsyphontexturesender.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>

#include <atomic>
#include <cstring>
#include <mutex>

namespace OV2 {

namespace {
// Crash reports are filed under these tags.
const char* const kSpoutUnit = "src/core/spoutsyphontexturesender";
constexpr int kSpoutDestructorLine = 21;
constexpr int kSpoutInitLine = 26;
constexpr int kSpoutFreeLine = 55;

std::mutex g_spoutFactoryMutex;
SpoutSyphonTextureSender::LibraryFactory g_factory;
std::atomic<bool> g_spoutUnavailableLogged{false};
} // namespace

void SpoutSyphonTextureSender::setLibraryFactory(LibraryFactory factory)
{
    std::lock_guard<std::mutex> lock(g_spoutFactoryMutex);
    g_factory = std::move(factory);
}

void SpoutSyphonTextureSender::acquireLibrary()
{
    if (m_library)
        return;
    // The factory runs on a copy, outside the lock, so one that itself calls setLibraryFactory
    // does not deadlock on the non-recursive mutex.
    LibraryFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_spoutFactoryMutex);
        factory = g_factory;
    }
    m_library = factory ? factory() : nullptr;
}

SpoutSyphonTextureSender::SpoutSyphonTextureSender(const QString& name)
    : AbstractTextureSender(name)
{
    acquireLibrary();
}

SpoutSyphonTextureSender::~SpoutSyphonTextureSender()
{
    if (m_library) {
        m_library->release();
        m_library = nullptr;
    }
    ov_assert(!isInitialized(), QString::fromLatin1(kSpoutUnit) + QLatin1Char(' ') + QString::number(kSpoutDestructorLine)
                                    + QStringLiteral(" Should have freed GL ressource"));
}

void SpoutSyphonTextureSender::initGL()
{
    GLContextGuard guard(context(), surface(), GLContextGuard::OnFailure::Fatal, kSpoutUnit, kSpoutInitLine);
    acquireLibrary();
    if (!m_library) {
        // exchange returns the earlier value, so one sender logs this per process, even when
        // several start at once.
        if (!g_spoutUnavailableLogged.exchange(true))
            qInfo().noquote() << QStringLiteral("Spout is not available on this system : ") + name()
                                     + QStringLiteral(" sends nothing");
        return;
    }
    // The limit counts UTF-8 bytes, not characters: 511 bytes still fit, while 300 two-byte
    // characters make 600 and are refused.
    const QByteArray utf8 = name().toUtf8();
    // The library keeps names in fixed buffers: a longer one is refused
    // rather than cut.
    if (!ov_verify(utf8.size() < NameBufferSize,
                   OV_CHECK_MSG("src/core/spoutsyphontexturesender", QStringLiteral("Sender name is too long : ") + name())))
        return;
    // The zero fill supplies the terminator, which the memcpy below does not copy.
    char buffer[NameBufferSize] = {};
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    m_library->setSenderName(buffer);
    m_created = m_library->createSender(buffer, static_cast<unsigned>(width()), static_cast<unsigned>(height()), 0);
}

void SpoutSyphonTextureSender::send(GLuint texture)
{
    if (!m_library || !m_created)
        return;
    m_library->sendTexture(texture, GL_TEXTURE_2D, static_cast<unsigned>(width()), static_cast<unsigned>(height()),
                           true, 0);
}

void SpoutSyphonTextureSender::freeGL()
{
    GLContextGuard guard(context(), surface(), GLContextGuard::OnFailure::Fatal, kSpoutUnit, kSpoutFreeLine);
    if (m_library && m_created)
        m_library->releaseSender(0);
    m_created = false;
}

} // namespace OV2
