/*
 * Remembers uniform values by location in a flat list and replays them to GL. The set overloads go
 * through slot(), which finds or appends the entry and tags its kind; send() later picks the GL
 * call from that tag. Entries are only appended or overwritten until clear(), so an index stays
 * valid until then.
 */
#include "src/core/gluniformrecord.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cstring>

namespace OV2 {

// Setting locations 5, 2, 5 yields indexes 0, 1, 0. The returned pointer lasts only until the next
// append, which may reallocate the vector, so callers write through it at once.
GLUniformRecord::Value* GLUniformRecord::slot(int location, Kind kind, int& index)
{
    index = -1;
    if (location < 0)
        return nullptr;
    // A look sets a dozen uniforms at most: a walk beats a map.
    for (std::size_t k = 0; k < m_values.size(); ++k) {
        if (m_values[k].location == location) {
            index = int(k);
            // The kind is replaced too, since a location may be set again with another type;
            // components left from the old one are not sent.
            m_values[k].kind = kind;
            return &m_values[k];
        }
    }
    m_values.emplace_back();
    index = int(m_values.size() - 1);
    m_values.back().location = location;
    m_values.back().kind = kind;
    return &m_values.back();
}

int GLUniformRecord::set(int location, float value)
{
    int index = -1;
    if (Value* v = slot(location, Kind::Float1, index))
        v->f[0] = value;
    return index;
}

int GLUniformRecord::set(int location, int value)
{
    int index = -1;
    if (Value* v = slot(location, Kind::Int1, index))
        v->i = value;
    return index;
}

int GLUniformRecord::set(int location, const QVector2D& value)
{
    int index = -1;
    if (Value* v = slot(location, Kind::Float2, index)) {
        v->f[0] = value.x();
        v->f[1] = value.y();
    }
    return index;
}

int GLUniformRecord::set(int location, const QColor& value)
{
    // As QOpenGLShaderProgram sends a colour: its components from 0 to 1.
    int index = -1;
    if (Value* v = slot(location, Kind::Float4, index)) {
        v->f[0] = float(value.redF());
        v->f[1] = float(value.greenF());
        v->f[2] = float(value.blueF());
        v->f[3] = float(value.alphaF());
    }
    return index;
}

int GLUniformRecord::set(int location, const QMatrix4x4& value)
{
    int index = -1;
    // constData() is column-major, the layout GL expects, hence GL_FALSE for transpose in send().
    // All 16 floats are copied.
    if (Value* v = slot(location, Kind::Matrix4, index))
        std::memcpy(v->f, value.constData(), sizeof(v->f));
    return index;
}

void GLUniformRecord::send(QOpenGLFunctions_3_3_Core* f, const Value& v)
{
    switch (v.kind) {
    case Kind::Float1: f->glUniform1f(v.location, v.f[0]); break;
    case Kind::Float2: f->glUniform2f(v.location, v.f[0], v.f[1]); break;
    case Kind::Float4: f->glUniform4f(v.location, v.f[0], v.f[1], v.f[2], v.f[3]); break;
    case Kind::Int1: f->glUniform1i(v.location, v.i); break;
    case Kind::Matrix4: f->glUniformMatrix4fv(v.location, 1, GL_FALSE, v.f); break;
    }
}

void GLUniformRecord::sendOne(QOpenGLFunctions_3_3_Core* f, int index) const
{
    // The -1 from a rejected set() is accepted here and sends nothing; the sign is tested before
    // the cast to an unsigned type.
    if (f && index >= 0 && std::size_t(index) < m_values.size())
        send(f, m_values[std::size_t(index)]);
}

void GLUniformRecord::sendAll(QOpenGLFunctions_3_3_Core* f) const
{
    if (!f)
        return;
    for (const Value& v : m_values)
        send(f, v);
}

} // namespace OV2
