#include "src/media/playermedia.h"

namespace OV2 {

PlayerMedia::PlayerMedia(const QString& kind)
    : m_wrapper(*this, kind, true)
{
}

PlayerMedia::~PlayerMedia() = default;

bool PlayerMedia::supportsLoopMode(MediaLoopMode mode) const
{
    return mode == MediaLoopMode::PauseAtEnd || Media::supportsLoopMode(mode);
}

void PlayerMedia::requestPreview(PreviewCallback callback)
{
    m_wrapper.requestPreview(callback, [this](QSize size) { return previewPlaceholder(size); });
}

QImage PlayerMedia::previewPlaceholder(QSize size) const
{
    // Nothing decoded yet, or no picture at all: transparent, never
    // uninitialised memory.
    return PlayerWrapper::transparentPreview(size);
}

} // namespace OV2
