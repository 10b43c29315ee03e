#include "src/appearance/blankappearance.h"

#include "src/appearance/blankappearancebackend.h"
#include "src/core/scenelook.h"

#include <QtGlobal>

#include <mutex>

// The look shaders are compiled into the render core; a reference here keeps
// their resource object in the link even when nothing else names it.
extern int qInitResources_appearances();

namespace OV2 {

BlankAppearance::BlankAppearance()
{
    static std::once_flag once;
    std::call_once(once, [] { qInitResources_appearances(); });
}

int BlankAppearance::typeId() const
{
    return GLAppearanceBackend::Blank;
}

void BlankAppearance::setColor(const QColor& color)
{
    m_color = color;
    setUniform("color", color);
}

void BlankAppearance::setDoRotation(bool on)
{
    m_doRotation = on;
    setUniform("doRotation", on);
}

QString BlankAppearance::vertexShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/blank.vert");
}

QString BlankAppearance::fragmentShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/blank.frag");
}

std::unique_ptr<GLAppearanceBackend> BlankAppearance::createBackend()
{
    return std::make_unique<BlankAppearanceBackend>(geometry(), typeId());
}

void BlankAppearance::uploadUniforms()
{
    program()->setUniformValue("color", m_color);
    program()->setUniformValue("doRotation", m_doRotation);
    program()->setUniformValue("rotation", 0.0f);
}

void installDefaultSceneLook()
{
    setDefaultSceneLookFactory([] { return std::make_unique<BlankAppearance>(); });
}

} // namespace OV2
