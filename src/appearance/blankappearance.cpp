/*
 * Fills a shape with one colour and, while rotation is on, makes it turn with the first look of
 * its scene object. The setters keep each value in a member and pass it on as a uniform;
 * uploadUniforms sends the same members again, so both routes agree. Before each draw the rotation
 * is compared with the last copy, and only then does the base class draw. The factory installed at
 * the end supplies this look as the default one.
 */
#include "src/appearance/blankappearance.h"

#include "src/appearance/blankappearancebackend.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenelook.h"
#include "src/geometry/geoobject.h"

#include <QtGlobal>

#include <glm/vec2.hpp>

#include <mutex>

// The look shaders are compiled into the render core; a reference here keeps
// their resource object in the link even when nothing else names it.
extern int qInitResources_appearances();

namespace OV2 {

BlankAppearance::BlankAppearance()
{
    // Looks may be constructed on more than one thread; call_once registers the shaders a single
    // time and makes a concurrent constructor wait until they are there.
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

// Comparing with this separates the default look from a blank look added to the same warp grid,
// which gets false. A look without an object or a shape also gets false.
bool BlankAppearance::buildsBuffersAtFirstDraw() const
{
    const SceneGLObject* object = sceneObject();
    const GeoObject* shape = geometry();
    return object && object->defaultAppearance() == this && shape && shape->isWarpGrid();
}

void BlankAppearance::uploadUniforms()
{
    setUniform("color", m_color);
    setUniform("doRotation", m_doRotation);
}

std::string BlankAppearance::descriptorPath() const
{
    return ":/shaders/appearances/blank.xml";
}

void BlankAppearance::draw(QOpenGLFunctions_3_3_Core* f)
{
    SceneGLObject* object = sceneObject();
    if (m_doRotation && object && !object->appearances().empty()) {
        // Every look a scene object holds is one of ours.
        auto* first = static_cast<GLAppearance*>(*object->appearances().begin());
        // A blank look added to the object can itself be the first one and then has nothing to
        // copy. While the first look is uninitialised, the last copied rotation stays in force.
        if (first != this && first->isInitialized()) {
            const RotationSettings r = first->rotationSettings();
            // If the first look's frequency goes from 1 to 2, one draw applies and stores it; the
            // next draw finds 2 on both sides and skips the work.
            const bool same = r.usesCustomRotationCenter == m_rotation.usesCustomRotationCenter
                              && r.rotationFrequency == m_rotation.rotationFrequency
                              && r.rotationPhaseOffset == m_rotation.rotationPhaseOffset
                              && r.rotationXActive == m_rotation.rotationXActive
                              && r.rotationYActive == m_rotation.rotationYActive
                              && r.rotationZActive == m_rotation.rotationZActive;
            if (!same) {
                applyRotationSettings(r);
                m_rotation = r;
            }
            // The first look's centre, which its rotation may turn about.
            const AnyValue centre = first->clientCurrentValue("customCenter");
            // The centre is copied on each such draw, outside the comparison above, as it can move
            // while the settings stay equal. The type test keeps a value that is not a vec2 from
            // reaching the client.
            if (centre.has_value() && centre.type() == typeid(glm::vec2) && clients().hasClient("customCenter"))
                clients().setValue("customCenter", centre);
        }
    }
    // Must come last, so that this draw already uses the rotation and centre copied above.
    GLAppearance::draw(f);
}

void installDefaultSceneLook()
{
    setDefaultSceneLookFactory([] { return std::make_unique<BlankAppearance>(); });
}

} // namespace OV2
