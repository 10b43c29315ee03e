#pragma once

// A look whose three resource files are named after it under
// ":/shaders/appearances/core/" (name.vert, name.frag, name.xml), and whose
// backend is one class: the backend is shared only with appearances of the
// same look on the same shape.

#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"

#include <string>

namespace OV2 {

class NamedLook : public GLAppearance
{
public:
    NamedLook(const char* name, int typeId);

    int typeId() const override { return m_typeId; }
    std::string descriptorPath() const override;
    bool isCompatibleBackend(const GLAppearanceBackend* backend) const override;

protected:
    QString vertexShaderPath() const override;
    QString fragmentShaderPath() const override;

    // Sets "name" in the look's program now; nothing before initialisation.
    void upload(const char* name, float value) { setUniform(name, value); }

private:
    QString m_name;
    int m_typeId;
};

// The float a parameter hook received; any other type throws.
float hookFloat(const AnyValue& value);

} // namespace OV2
