#pragma once

// A text painted with Qt's painter into an image of the media's size and
// shown as a texture; a timed media, so it can end and follow in a playlist.
// A font family the system does not have is reported and painted with Qt's
// substitute.

#include "src/media/stilltexturemedia.h"

#include <QColor>
#include <QFont>

namespace OV2 {

class TextMedia : public StillTextureMedia
{
    Q_OBJECT

public:
    explicit TextMedia(const QString& text);
    ~TextMedia() override;

    void setText(const QString& text);
    void setFontFamily(const QString& family);
    void setFontSize(int pointSize);
    // Qt horizontal alignment flags; vertical centring is always added.
    void setAlignment(int flags);
    // The text on transparent black, RGBA8888, top row first.
    QImage renderImage() const;
    // The same picture drawn at a media preview's size, premultiplied ARGB32
    // (the pixmaps' own format): turning it into a pixmap and fitting it to
    // a tile are small plain passes, never the image library's split into
    // worker threads.
    QImage renderPreview() const;

    void fillBlueprint(MediaBlueprint& bp) const override;
    void setSize(QSize size) override;
    void requestPreview(PreviewCallback callback) override;
    QString displayName() const override { return QStringLiteral("Text Media"); }
    void initDisplay() override;
    void releaseDisplay() override;
    void onIdAssigned() override;

    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    int alignment() const { return m_alignment; }
    QColor colour() const { return m_colour; }

private:
    void refresh();

    QString m_text;
    QFont m_font;
    QColor m_colour{255, 255, 255, 255};
    int m_alignment = 132;
};

} // namespace OV2
