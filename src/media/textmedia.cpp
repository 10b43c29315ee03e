/*
 * Paints a text with the current font, colour and alignment into an image of the media's size and
 * uploads it as the texture to show. A change of text, font or alignment goes through refresh,
 * which drops the texture and paints a new one only if the display was already initialised. A size
 * change rebuilds it directly. The full image and the preview share one drawing routine, so their
 * layouts agree.
 */
#include "src/media/textmedia.h"
#include "src/media/mediablueprint.h"
#include "src/media/playerwrapper.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"
#include "src/core/texturecreation.h"

#include <QFontDatabase>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>

namespace OV2 {

namespace {
// Largest side of a text image: beyond this the image alone would take
// gigabytes before the GL limit is even reached.
constexpr int maxTextSide = 16384;
} // namespace

TextMedia::TextMedia(const QString& text)
    : m_text(text)
{
    m_font = QFont(QStringLiteral("Roboto"), 120);
    m_font.setFamily(QStringLiteral("Roboto"));
    m_font.setWeight(57);
    m_font.setItalic(false);
    releaseDisplay();
    setWidth(1280);
    setHeight(720);
}

TextMedia::~TextMedia()
{
    // Signals are cut before freeGL, whose call to releaseDisplay still reaches this class because
    // its destructor is running.
    disconnect(this, nullptr, nullptr, nullptr);
    freeGL();
}

void TextMedia::setText(const QString& text)
{
    m_text = text;
    refresh();
}

// The check only reports: unlike a bad font size, an unknown family is stored all the same.
void TextMedia::setFontFamily(const QString& family)
{
    // An unknown family still paints, with the substitute Qt picks.
    ov_verify(QFontDatabase().families().contains(family, Qt::CaseInsensitive),
              OV_CHECK_MSG("src/media/textmedia", QStringLiteral("Unknown font family \"%1\"").arg(family)));
    m_font.setFamily(family);
    refresh();
}

void TextMedia::setFontSize(int pointSize)
{
    // Sizes from 1 to 4000 are accepted; with any other the font and the texture stay as they
    // were.
    if (!ov_verify(pointSize > 0 && pointSize <= 4000,
                   OV_CHECK_MSG("src/media/textmedia", QStringLiteral("Invalid font size %1").arg(pointSize))))
        return;
    m_font.setPointSize(pointSize);
    refresh();
}

void TextMedia::setAlignment(int flags)
{
    m_alignment = flags;
    refresh();
}

namespace {

// The text laid out on a picture of full width x height, drawn into image
// scaled to its size.
void drawTextInto(QImage& image, QSize full, const QFont& font, const QColor& colour, int alignment,
                  const QString& text)
{
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Lets the text be laid out in full-size coordinates whatever the image size: a 1280 x 720
    // picture drawn into 320 x 180 is scaled by 0.25, font included.
    painter.scale(double(image.width()) / full.width(), double(image.height()) / full.height());
    painter.setFont(font);
    painter.setPen(colour);
    // Only the horizontal bits of the alignment count: the default 132 is 128 + 4, of which 4
    // (AlignHCenter) is kept and AlignVCenter is added again.
    painter.drawText(QRect(QPoint(0, 0), full), (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text);
}

} // namespace

QImage TextMedia::renderImage() const
{
    const QSize full(std::max(1, width()), std::max(1, height()));
    QImage image(full, QImage::Format_RGBA8888);
    drawTextInto(image, full, m_font, m_colour, m_alignment, m_text);
    return image;
}

QImage TextMedia::renderPreview() const
{
    // At least 1 x 1, because drawTextInto divides by these sides.
    const QSize full(std::max(1, width()), std::max(1, height()));
    QImage image(PlayerWrapper::previewSize(full), QImage::Format_ARGB32_Premultiplied);
    drawTextInto(image, full, m_font, m_colour, m_alignment, m_text);
    return image;
}

void TextMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.text = m_text;
    bp.fontFamily = m_font.family();
    bp.fontSize = m_font.pointSize();
    // Vertical centring is always added: the setting is the horizontal part.
    bp.horizontalAlignment = m_alignment & int(Qt::AlignHorizontal_Mask);
    bp.resolution = size();
}

void TextMedia::setSize(QSize size)
{
    // Both sides must lie in 1 to 16384; at the upper limit the RGBA image takes 16384 x 16384 x 4
    // bytes, which is 1 GiB. A refused size changes nothing.
    if (!ov_verify(size.width() > 0 && size.height() > 0 && size.width() <= maxTextSide &&
                       size.height() <= maxTextSide,
                   OV_CHECK_MSG("src/media/textmedia",
                                QStringLiteral("Invalid text size %1 x %2").arg(size.width()).arg(size.height()))))
        return;
    setWidth(size.width());
    setHeight(size.height());
    // The release has to come first: initDisplay paints only when there is no texture, and would
    // otherwise keep the one of the old size.
    releaseDisplay();
    initDisplay();
    setDisplayInitialized(true);
    // Emitted last, so receivers already find the new size.
    emit mediaSizeChanged(mediaId());
}

void TextMedia::requestPreview(PreviewCallback callback)
{
    if (!ov_verify(bool(callback), OV_CHECK_MSG("src/media/textmedia", QStringLiteral("Preview without a callback"))))
        return;
    // Called directly, before requestPreview returns; the painting needs no GL.
    callback(renderPreview());
}

void TextMedia::initDisplay()
{
    if (!isGLInitialized())
        return;
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/textmedia", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    // An existing texture is reused, so a second call only publishes it again.
    if (m_texture == 0) {
        // GL rows run bottom-up.
        const QImage image = renderImage().mirrored(false, true);
        TextureDescription description;
        description.width = image.width();
        description.height = image.height();
        // Points into image, which therefore has to live until createTexture has returned.
        description.data = image.constBits();
        description.mipmaps = true;
        description.linear = true;
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        createTexture(m_texture, description, f);
    }
    if (isDisplaying()) {
        publishTexture(m_texture);
        // A playlist showing this text must not keep the replaced texture.
        if (isInPlaylist())
            setPlaylistTexture(m_texture);
    }
}

void TextMedia::releaseDisplay()
{
    releaseTexture();
}

// A text has nothing to wait for: it counts as loaded once it has an id, even before a texture
// exists.
void TextMedia::onIdAssigned()
{
    setLoaded(mediaId());
}

void TextMedia::refresh()
{
    releaseDisplay();
    if (isDisplayInitialized())
        initDisplay();
}

} // namespace OV2
