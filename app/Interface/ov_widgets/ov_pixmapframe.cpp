/*
 * Keeps the picture already scaled to the frame, so that a paint only has to draw it at its
 * centred origin. Both setters and the resize handler go through fitted().
 */
#include "app/Interface/ov_widgets/ov_pixmapframe.h"

#include "src/core/base/imagescaling.h"
#include "src/core/base/picturedecoding.h"

#include <QMargins>
#include <QPainter>

#include <algorithm>

QPixmap OV_PixmapFrame::fitted(const QPixmap& pixmap, const QSize& size) const
{
    if (pixmap.isNull())
        return pixmap;
    return QPixmap::fromImage(
        OV2::smoothlyScaled(pixmap.toImage(), size.shrunkBy(QMargins(2, 2, 2, 2)), Qt::KeepAspectRatio));
}

void OV_PixmapFrame::setPixmap(const QPixmap& pixmap) { m_pixmap = fitted(pixmap, size()); }

void OV_PixmapFrame::setPixmap(const QString& path)
{
    setPixmap(QPixmap::fromImage(OV2::decodePictureWithin(path, QSize(2048, 2048)).image));
}

QPoint OV_PixmapFrame::pictureOrigin() const
{
    // A 192x96 picture in a 200x100 frame lands at (4, 2). The floor of 2 keeps the margin when
    // the frame is tiny.
    return QPoint(std::max(2, width() / 2 - m_pixmap.width() / 2), std::max(2, height() / 2 - m_pixmap.height() / 2));
}

void OV_PixmapFrame::resizeEvent(QResizeEvent* event)
{
    if (!m_pixmap.isNull())
        m_pixmap = fitted(m_pixmap, size());
    QFrame::resizeEvent(event);
}

void OV_PixmapFrame::paintEvent(QPaintEvent* event)
{
    if (!m_pixmap.isNull()) {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawPixmap(pictureOrigin(), m_pixmap);
    }
    // The painter above is gone by now, which matters because a widget takes one active painter at
    // a time; the frame's border goes over the picture.
    QFrame::paintEvent(event);
}
