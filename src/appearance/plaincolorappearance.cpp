#include "src/appearance/plaincolorappearance.h"

#include "src/appearance/plaincolorappearancebackend.h"
#include "src/appearance/plaincolorfillbatch.h"
#include "src/core/sharedglprogram.h"

#include <mutex>

// The looks' shaders and descriptors live in the built-in shader resources;
// a reference here keeps their resource object in the static link.
extern int qInitResources_appearances();

namespace OV2 {

void initAppearanceResources()
{
    static std::once_flag once;
    std::call_once(once, [] { qInitResources_appearances(); });
}

PlainColorAppearance::PlainColorAppearance()
{
    initAppearanceResources();
    static std::once_flag once;
    std::call_once(once, [] { PlainColorFillBatch::install(); });
}

PlainColorAppearance::~PlainColorAppearance()
{
    // The release hook must run while this is still a plain colour look.
    freeGL();
}

void PlainColorAppearance::initializeGLResources(QOpenGLFunctions_3_3_Core* f)
{
    m_batchProgram = PlainColorFillBatch::acquireProgram(f);
}

void PlainColorAppearance::releaseGLResources(QOpenGLFunctions_3_3_Core*)
{
    m_batchProgram.reset();
}

int PlainColorAppearance::typeId() const
{
    return GLAppearanceBackend::PlainColor;
}

bool PlainColorAppearance::isCompatibleBackend(const GLAppearanceBackend* backend) const
{
    return dynamic_cast<const PlainColorAppearanceBackend*>(backend) && backend->geometry() == geometry();
}

std::string PlainColorAppearance::descriptorPath() const
{
    return ":/shaders/appearances/core/plaincolor.xml";
}

QString PlainColorAppearance::vertexShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/plaincolor.vert");
}

QString PlainColorAppearance::fragmentShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/plaincolor.frag");
}

std::unique_ptr<GLAppearanceBackend> PlainColorAppearance::createBackend()
{
    return std::make_unique<PlainColorAppearanceBackend>(geometry());
}

} // namespace OV2
