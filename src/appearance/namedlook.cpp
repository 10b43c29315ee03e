/*
 * Derives a look's resource paths from its name, matches backends by type number and shape, and
 * writes a continued phase back through the look's own client.
 */
#include "src/appearance/namedlook.h"

#include "src/appearance/plaincolorappearance.h"

#include <any>

namespace OV2 {

NamedLook::NamedLook(const char* name, int typeId) : m_name(QString::fromLatin1(name)), m_typeId(typeId)
{
    // The paths built from m_name resolve only once these resources are registered.
    initAppearanceResources();
}

std::string NamedLook::descriptorPath() const
{
    return ":/shaders/appearances/core/" + m_name.toStdString() + ".xml";
}

bool NamedLook::isCompatibleBackend(const GLAppearanceBackend* backend) const
{
    // Backends of one look share their class and type number; the number
    // alone tells this look's backends from the others on the shape.
    return backend && backend->typeId() == m_typeId && backend->geometry() == geometry();
}

QString NamedLook::vertexShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/") + m_name + QStringLiteral(".vert");
}

QString NamedLook::fragmentShaderPath() const
{
    return QStringLiteral(":/shaders/appearances/core/") + m_name + QStringLiteral(".frag");
}

void ContinuedPhaseOffset::upload(RessourceClientsCollection& clients)
{
    // The flag must span setValue: the hook then calls receive, which would otherwise take the
    // moved value for the given one. With 0.25 given and 0.75 moved to, m_given stays 0.25 and
    // reset returns there.
    m_uploading = true;
    clients.setValue("phaseOffset", AnyValue(m_value));
    m_uploading = false;
}

void ContinuedPhaseOffset::reset(RessourceClientsCollection& clients)
{
    m_value = m_given;
    if (clients.hasClient("phaseOffset"))
        upload(clients);
}

float hookFloat(const AnyValue& value)
{
    // Nothing is converted: an int or a double throws too.
    return std::any_cast<float>(value);
}

} // namespace OV2
