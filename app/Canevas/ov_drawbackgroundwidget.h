#pragma once

// A miniature of the rendering area with the background picture fitted as
// the settings say: the preview of the background settings dialog.

#include "src/core/base/coordinates.h"
#include "src/core/base/picturedecodetask.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <memory>

class OV_CanvasDrawWidget;

class OV_DrawBackgroundWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OV_DrawBackgroundWidget(QWidget* parent = nullptr);

    void updateFromCanvas(const OV_CanvasDrawWidget& canvas);
    void setImagePath(const QString& path);
    void setFitMode(int mode) { m_fitMode = mode; }
    void setPosition(int x, int y);
    void setDimensions(int width, int height);
    OV2::Coordinates imageSize() const { return m_imageSize; }
    const QList<QRect>& rects() const { return m_rects; }
    bool hasLoadFailed() const { return m_loadFailed; }
    bool isImageLoaded() const { return m_imageLoaded; }
    // Whether the picture of the path is being decoded on a worker thread.
    bool isDecoding() const { return m_decode != nullptr; }
    // The picture's rectangle in this widget.
    QRect imageRect() const;

signals:
    void errorOnLoadImage(bool error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The default picture at once; a file's on a worker (a large one takes
    // seconds to read), shown once it comes.
    void load(const QString& path);
    // The decoded picture of the path (null: it could not be read).
    void showPicture(const QString& path, QImage image);

    QList<QRect> m_rects;
    QRect m_bounds;
    int m_margin = 40;
    int m_top = 0;
    OV2::Coordinates m_imageSize {0.0f, 0.0f};
    int m_scaledHeight = 0;
    int m_scaledWidth = 0;
    bool m_imageLoaded = false;
    bool m_loadFailed = false;
    int m_renderingWidth = 0;
    QSize m_dimensions {800, 600};
    QPoint m_position {0, 0};
    int m_fitMode = 0;
    QString m_path;
    QImage m_image;
    std::unique_ptr<OV2::PictureDecodeTask> m_decode;
};
