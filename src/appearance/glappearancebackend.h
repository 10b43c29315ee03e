#pragma once

// Vertex data of one look on one geometry: a vertex array with the
// geometry's vertices and triangle indices. Backends are created by their
// appearance and live on the thread of the shared context.

#include "src/core/ids.h"

#include <QObject>

class QOpenGLFunctions_3_3_Core;

namespace OV2 {

class GeoObject;

class GLAppearanceBackend : public QObject
{
    Q_OBJECT

public:
    // Look type numbers; a scene object draws larger numbers first.
    enum TypeId { Lines = 1, Blank = 21 };

    GLAppearanceBackend(GeoObject* geometry, int typeId);
    ~GLAppearanceBackend() override;

    int typeId() const { return m_typeId; }
    GeoObject* geometry() const { return m_geometry; }
    GeoObjectID geoObjectID() const;

    // Uploads the geometry's vertices and triangles (needs a current context).
    virtual void initializeGL(QOpenGLFunctions_3_3_Core* f);
    virtual void freeGL(QOpenGLFunctions_3_3_Core* f);
    bool isInitialized() const { return m_vertexArray != 0; }

    unsigned vertexArray() const { return m_vertexArray; }
    int indexCount() const { return m_indexCount; }
    unsigned primitiveType() const { return m_primitiveType; }
    // Whether the shape must be filled through the stencil (even-odd).
    virtual bool usesStencilFill() const { return false; }
    int curveResolution() const { return m_curveResolution; }

signals:
    void reinitialized();

private:
    GeoObject* m_geometry = nullptr;
    int m_typeId = Blank;
    unsigned m_vertexArray = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    int m_indexCount = 0;
    unsigned m_primitiveType = 0x0004; // GL_TRIANGLES
    int m_curveResolution = 32;
};

} // namespace OV2
