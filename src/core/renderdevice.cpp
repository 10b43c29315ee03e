/*
 * Sorts OpenGL implementations by searching their renderer name for known software rasterisers,
 * and derives the transfer path and the decoding format from that one test. The name is either
 * read from the current context or taken from a process-wide record, which a mutex guards.
 */
#include "src/core/renderdevice.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mutex>

namespace OV2 {

namespace {
std::mutex& deviceMutex()
{
    static std::mutex m;
    return m;
}
QString& recordedDevice()
{
    static QString device;
    return device;
}
} // namespace

bool isSoftwareRenderer(const QString& renderer)
{
    static const char* const names[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                                        "microsoft basic render"};
    for (const char* name : names)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

TransferPath transferPathFor(const QString& renderer)
{
    return isSoftwareRenderer(renderer) ? TransferPath::ClientMemory : TransferPath::PixelBuffers;
}

TransferPath resolvedTransferPath(TransferPath path)
{
    // With no current context the name is empty, which matches no software rasteriser, so
    // Automatic then gives PixelBuffers.
    return path == TransferPath::Automatic ? transferPathFor(currentRenderer()) : path;
}

QString currentRenderer()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return {};
    const GLubyte* renderer = context->functions()->glGetString(GL_RENDERER);
    return renderer ? QString::fromLatin1(reinterpret_cast<const char*>(renderer)) : QString();
}

void setRenderDevice(const QString& renderer)
{
    std::lock_guard<std::mutex> lock(deviceMutex());
    recordedDevice() = renderer;
}

QString renderDevice()
{
    std::lock_guard<std::mutex> lock(deviceMutex());
    // The copy is made before the lock is released, so callers never hold a reference into the
    // shared string.
    return recordedDevice();
}

bool decodesIntoPlanes(const QString& renderer)
{
    // An empty name needs its own test, because isSoftwareRenderer answers false for it.
    return !renderer.isEmpty() && !isSoftwareRenderer(renderer);
}

} // namespace OV2
