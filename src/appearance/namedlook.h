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

// The phase offset of a look that keeps its phase continuous when its speed
// changes. The look draws value(), which a speed change moves; the offset
// last given from outside is kept apart, so that a reset of the continuity
// goes back to it. A moved value is written through the look's
// "phaseOffset" client, whose hook hands it back: that write is not taken
// for the outside's.
class ContinuedPhaseOffset
{
public:
    float value() const { return m_value; }
    // A value the "phaseOffset" hook received.
    void receive(float value)
    {
        m_value = value;
        if (!m_uploading)
            m_given = value;
    }
    // The value a speed change moved it to; not uploaded.
    void move(float value) { m_value = value; }
    // Writes value() through the look's "phaseOffset" client.
    void upload(RessourceClientsCollection& clients);
    // Back to the offset last given from outside, uploaded where the look
    // has a "phaseOffset" client.
    void reset(RessourceClientsCollection& clients);

private:
    float m_value = 0.0f;
    float m_given = 0.0f;
    bool m_uploading = false;
};

} // namespace OV2
