#include "src/core/base/beats.h"

#include "src/core/base/ovcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>
#include <QtDebug>

#include <cmath>

namespace OV2 {

namespace {

QMutex g_providerMutex;
std::function<int()> g_tempo;
std::function<ShaderSearchRoots()> g_roots;

} // namespace

float Beats::toFloat() const
{
    return float(numerator) / float(denominator);
}

std::int64_t Beats::durationMs(int bpm) const
{
    if (bpm < 1 || denominator == 0)
        return 0;
    const float ms = (float(numerator) / float(denominator)) * 60000.0f / float(bpm);
    return std::isfinite(ms) ? std::int64_t(ms) : 0;
}

std::int64_t Beats::durationMs() const
{
    std::function<int()> tempo;
    {
        QMutexLocker lock(&g_providerMutex);
        tempo = g_tempo;
    }
    if (!ov_assert(bool(tempo), OV_CHECK_MSG("app/singletoncontroller", "Controller has not been created yet")))
        return 0;
    return durationMs(tempo());
}

void Beats::setTempoProvider(std::function<int()> provider)
{
    QMutexLocker lock(&g_providerMutex);
    g_tempo = std::move(provider);
}

QString Beats::toString() const
{
    if (denominator == 1)
        return QStringLiteral("%1 beat%2").arg(numerator).arg(numerator > 1 ? QStringLiteral("s") : QString());
    return QStringLiteral("%1/%2 beat").arg(numerator).arg(denominator);
}

Beats Beats::fromString(const QString& text)
{
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        bool ok = false;
        const int n = text.split(QLatin1Char(' ')).first().toInt(&ok);
        return {ok ? n : 1, 1};
    }
    bool okN = false, okD = false;
    const int n = text.left(slash).toInt(&okN);
    const int d = text.mid(slash + 1).split(QLatin1Char(' ')).first().toInt(&okD);
    if (okN && okD)
        return {n, d};
    return {1, 1};
}

Beats Beats::checkedFromXml(Beats read, Beats defaults, const QString& tag)
{
    Beats out = read;
    if (read.numerator < 0) {
        qWarning().noquote() << QStringLiteral("Invalid beat count %1 in <%2>, using %3")
                                    .arg(read.numerator).arg(tag).arg(defaults.numerator);
        out.numerator = defaults.numerator;
    }
    if (read.denominator < 1) {
        qWarning().noquote() << QStringLiteral("Invalid beat fraction %1 in <%2>, using %3")
                                    .arg(read.denominator).arg(tag).arg(defaults.denominator);
        out.denominator = defaults.denominator;
    }
    return out;
}

const PlaneLayout* planeLayout(PixelFormat format)
{
    // NV12 to YUV422P10 in the enumeration's order.
    static const PlaneLayout layouts[] = {
        {2, 1, 8, false, {{{1, 0, 0}, {2, 1, 1}, {0, 0, 0}}}},
        {3, 1, 8, false, {{{1, 0, 0}, {1, 1, 1}, {1, 1, 1}}}},
        {2, 2, 10, true, {{{1, 0, 0}, {2, 1, 1}, {0, 0, 0}}}},
        {3, 2, 10, false, {{{1, 0, 0}, {1, 1, 1}, {1, 1, 1}}}},
        {3, 1, 8, false, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}},
        {3, 2, 10, false, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 0}}}},
    };
    const int index = static_cast<int>(format) - static_cast<int>(PixelFormat::NV12);
    return index >= 0 && index < int(std::size(layouts)) ? &layouts[index] : nullptr;
}

int planeWidth(PixelFormat format, int width, int plane)
{
    const PlaneLayout* layout = planeLayout(format);
    if (!layout || plane < 0 || plane >= layout->count || width <= 0)
        return 0;
    const int shift = layout->planes[static_cast<std::size_t>(plane)].xShift;
    return (width + (1 << shift) - 1) >> shift;
}

int planeHeight(PixelFormat format, int height, int plane)
{
    const PlaneLayout* layout = planeLayout(format);
    if (!layout || plane < 0 || plane >= layout->count || height <= 0)
        return 0;
    const int shift = layout->planes[static_cast<std::size_t>(plane)].yShift;
    return (height + (1 << shift) - 1) >> shift;
}

int planeRowBytes(PixelFormat format, int width, int plane)
{
    const PlaneLayout* layout = planeLayout(format);
    if (!layout || plane < 0 || plane >= layout->count)
        return 0;
    return planeWidth(format, width, plane) * layout->planes[static_cast<std::size_t>(plane)].components
           * layout->sampleBytes;
}

std::size_t planeOffset(PixelFormat format, int width, int height, int plane)
{
    std::size_t offset = 0;
    for (int i = 0; i < plane; ++i)
        offset += std::size_t(planeRowBytes(format, width, i)) * std::size_t(planeHeight(format, height, i));
    return offset;
}

std::size_t planarFrameBytes(PixelFormat format, int width, int height)
{
    const PlaneLayout* layout = planeLayout(format);
    return layout ? planeOffset(format, width, height, layout->count) : 0;
}

std::uint32_t frameByteSize(PixelFormat format, std::uint32_t width, std::uint32_t height)
{
    switch (format) {
    case PixelFormat::RGBA:
    case PixelFormat::BGRA:
    case PixelFormat::ARGB:
    case PixelFormat::ABGR:
        return width * height * 4u;
    case PixelFormat::UYVY:
    case PixelFormat::YUYV:
        return width * height * 2u;
    case PixelFormat::NV12:
    case PixelFormat::YUV420P:
    case PixelFormat::P010:
    case PixelFormat::YUV420P10:
    case PixelFormat::YUV422P:
    case PixelFormat::YUV422P10:
        return static_cast<std::uint32_t>(planarFrameBytes(format, static_cast<int>(width), static_cast<int>(height)));
    }
    qWarning() << "Unhandled frame format";
    return 0;
}

ShaderSearchRoots shaderSearchRoots()
{
    {
        QMutexLocker lock(&g_providerMutex);
        if (g_roots)
            return g_roots();
    }
    ShaderSearchRoots roots;
    roots.installShaders = QCoreApplication::applicationDirPath() + QStringLiteral("/data/Shaders/");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    roots.userLibrary = docs + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/ShadersLibrary/");
    return roots;
}

void setShaderSearchRootsProvider(std::function<ShaderSearchRoots()> provider)
{
    QMutexLocker lock(&g_providerMutex);
    g_roots = std::move(provider);
}

bool locateShaderFile(QString& path)
{
    return locateShaderFile(path, shaderSearchRoots());
}

bool locateShaderFile(QString& path, const ShaderSearchRoots& roots)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists()) {
        path = info.absoluteFilePath();
        return true;
    }
    // Only the last component of the stored path is used, so a stored path
    // with ".." cannot lead the search outside the folders below.
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        return false;
    const QString formerFolder = info.dir().dirName();
    QStringList candidates;
    if (!roots.installShaders.isEmpty()) {
        const QString base = roots.installShaders;
        if (!formerFolder.isEmpty() && formerFolder != QLatin1String("..") && formerFolder != QLatin1String("."))
            candidates << base + formerFolder + QLatin1Char('/') + name;
        for (const char* sub : {"Generative/", "Postprocessing/", "Transitions/", "Private/"})
            candidates << base + QLatin1String(sub) + name;
    }
    if (!roots.projectFolder.isEmpty())
        candidates << roots.projectFolder + QStringLiteral("/MediaFiles/") + name;
    if (!roots.userLibrary.isEmpty())
        candidates << roots.userLibrary + name;
    if (!roots.projectFolder.isEmpty())
        candidates << roots.projectFolder + QLatin1Char('/') + name;
    for (const QString& candidate : candidates) {
        const QFileInfo c(candidate);
        if (c.exists() && c.isFile()) {
            path = c.absoluteFilePath();
            return true;
        }
    }
    return false;
}

} // namespace OV2
