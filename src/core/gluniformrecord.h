#pragma once

// The values one user of a shared program gave the program's uniforms
// outside its uniform clients (the standard values of a look, its
// geometry's measures, its phase offsets), by location, as GL takes them:
// kept so that the user can send them all again after another user of the
// program sent its own. Used on the thread of the program's context only.

#include <QColor>
#include <QMatrix4x4>
#include <QVector2D>

#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GLUniformRecord
{
public:
    // Each stores the value for the location (replacing an earlier one) and
    // returns its index for sendOne; a location below 0 stores nothing and
    // gives -1.
    int set(int location, float value);
    int set(int location, int value);
    int set(int location, bool value) { return set(location, value ? 1 : 0); }
    int set(int location, const QVector2D& value);
    int set(int location, const QColor& value);
    int set(int location, const QMatrix4x4& value);

    // With the program bound: sends the value stored at the index, or all.
    void sendOne(QOpenGLFunctions_3_3_Core* f, int index) const;
    void sendAll(QOpenGLFunctions_3_3_Core* f) const;

    std::size_t size() const { return m_values.size(); }
    void clear() { m_values.clear(); }

private:
    enum class Kind { Float1, Float2, Float4, Int1, Matrix4 };
    struct Value
    {
        int location = -1;
        Kind kind = Kind::Float1;
        float f[16] = {};
        int i = 0;
    };
    Value* slot(int location, Kind kind, int& index);
    static void send(QOpenGLFunctions_3_3_Core* f, const Value& v);

    std::vector<Value> m_values;
};

} // namespace OV2
