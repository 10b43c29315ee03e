/*
 * Caches uniform locations by name and remembers whose values the program holds, as an address
 * that is compared but never dereferenced.
 */
#include "src/core/sharedglprogram.h"

#include <QOpenGLShaderProgram>

namespace OV2 {

SharedGLProgram::SharedGLProgram(std::unique_ptr<QOpenGLShaderProgram> program) : m_program(std::move(program)) {}

SharedGLProgram::~SharedGLProgram() = default;

int SharedGLProgram::uniformLocation(const char* name)
{
    if (!m_program || !name)
        return -1;
    const auto it = m_locations.find(name);
    if (it != m_locations.end())
        return it->second;
    const int location = m_program->uniformLocation(name);
    // A -1 is stored too, so an unknown name costs one query.
    m_locations.emplace(name, location);
    return location;
}

bool SharedGLProgram::claim(const void* user)
{
    const bool held = m_valuesOf == user;
    m_valuesOf = user;
    return held;
}

void SharedGLProgram::disown(const void* user)
{
    // Another user's later claim is left standing.
    if (m_valuesOf == user)
        m_valuesOf = nullptr;
}

} // namespace OV2
