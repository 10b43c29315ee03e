#pragma once

// The size at which a picture file becomes a texture: the size it can be
// shown at, never more, so that a huge picture costs no more memory than
// the canvas it is shown on.

#include "src/core/base/picturedecoding.h"

#include <QSize>

namespace OV2 {

// GL_MAX_TEXTURE_SIZE of the shared context, told once by the GL manager
// when it makes the context; 0 (no limit known) until then. Any thread.
void setPictureTextureLimit(int size);
int pictureTextureLimit();

// A picture of fileSize reduced, with its aspect kept, to the smallest size
// that still covers the rendering resolution (neither fitting it into the
// canvas nor stretching it over the canvas then enlarges it), and within the
// texture limit; never enlarged. Any thread.
QSize shownPictureSize(QSize fileSize);

// The picture of the file at path decoded at its shown size, never whole.
DecodedPicture decodeShownPicture(const QString& path, const std::atomic<bool>* cancel = nullptr);

} // namespace OV2
