#pragma once

// Receiver of ressource values: a uniform of a shader, a parameter of a render
// group. Keeps the last value it was given and a dirty flag that the owner of
// the client clears once the value has been used (uploaded).

#include "src/core/anyvalue.h"

#include <functional>
#include <vector>

namespace OV2 {

class Ressource;

class RessourceClient
{
public:
    // Value types, in the order of the typed lists of a collection. The
    // ressource type numbers use the same values (10 is a 2D texture).
    enum Type {
        Float = 0, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4, Int, Bool, Event,
        Sampler2D, Sampler2DRect, BVec4,
        TypeCount
    };
    using Setter = std::function<void(const AnyValue&)>;

    RessourceClient(int type, Setter setter, bool dirty = true);
    ~RessourceClient();

    RessourceClient(const RessourceClient&) = delete;
    RessourceClient& operator=(const RessourceClient&) = delete;

    // Calls the setter, keeps the value, marks the client dirty. A setter that
    // refuses the value (wrong type) throws and leaves the client unchanged.
    void setValue(const AnyValue& value);

    int type() const { return m_type; }
    const AnyValue& value() const { return m_value; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }

    // Leaves every ressource it listens to.
    void detachFromAll();
    const std::vector<Ressource*>& ressources() const { return m_ressources; }

private:
    friend class Ressource;

    int m_type = Float;
    Setter m_setter;
    AnyValue m_value;
    bool m_dirty = true;
    std::vector<Ressource*> m_ressources;
};

} // namespace OV2
