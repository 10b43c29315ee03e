#include "src/ressource/emptytexture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <map>
#include <mutex>

namespace OV2 {

namespace {

std::mutex g_mutex;
std::map<const QOpenGLContextGroup*, unsigned> g_names;

unsigned create(QOpenGLFunctions_3_3_Core* f)
{
    GLint previous = 0;
    GLint unpackBuffer = 0;
    GLint rowLength = 0;
    GLint skipRows = 0;
    GLint skipPixels = 0;
    GLint alignment = 4;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    f->glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    f->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    f->glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    f->glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The texels come from client memory, row by row, whatever the
    // unpacking state of the caller is.
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    f->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    f->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t zeros[16] = {};
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    // No mipmaps: with the default filter the texture would be incomplete
    // and read as opaque black.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    f->glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    f->glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    f->glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return texture;
}

} // namespace

unsigned EmptyTexture::name(QOpenGLFunctions_3_3_Core* f)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !f)
        return 0;
    QOpenGLContextGroup* group = context->shareGroup();
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto found = g_names.find(group);
    if (found != g_names.end())
        return found->second;
    const unsigned texture = create(f);
    g_names[group] = texture;
    // The texture goes with the last context of the group; its name must
    // not be handed to a later group.
    QObject::connect(group, &QObject::destroyed, [group] {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_names.erase(group);
    });
    return texture;
}

} // namespace OV2
