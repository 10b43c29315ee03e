/*
 * Hands time, play and pause to the wrapper first and to the timed clock after it, so the picture
 * and the media's end advance together.
 */
#include "src/media/gifmedia.h"

#include "src/media/imagemedia.h"
#include "src/media/mediablueprint.h"

namespace OV2 {

GifMedia::GifMedia()
    : m_wrapper(*this, QStringLiteral("GIF"), false)
{
}

GifMedia::~GifMedia()
{
    // Must run here: once this body ends the virtual calls inside freeGL no longer reach
    // GifMedia's overrides, which release the display held by m_wrapper.
    freeGL();
}

void GifMedia::load(const std::string& path)
{
    m_wrapper.open(path, false);
}

void GifMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.filePath = filePath();
}

void GifMedia::requestPreview(PreviewCallback callback)
{
    ImageMedia::readFilePreview(filePath(), PlayerWrapper::previewSize(size()), std::move(callback));
}

void GifMedia::advanceTime(double ms)
{
    m_wrapper.advanceTime(ms);
    TimedMedia::advanceTime(ms);
}

void GifMedia::play()
{
    m_wrapper.play();
    TimedMedia::play();
}

void GifMedia::pause()
{
    m_wrapper.pause();
    m_rewindOnDisplay = true;
    TimedMedia::pause();
}

void GifMedia::initDisplay()
{
    m_wrapper.initDisplay();
    if (m_rewindOnDisplay) {
        m_rewindOnDisplay = false;
        m_wrapper.restart();
    }
}

} // namespace OV2
