/*
 * Draws a scaled-down copy of the canvas rectangles with the background picture half transparent
 * over them. updateFromCanvas computes the miniature's scale and offsets, and imageRect places the
 * picture with those same numbers, so it must have run before the picture can land correctly.
 * Loading is lazy: setImagePath only drops the old state, the next paint starts the load, and
 * showPicture stores the result and asks for another paint. The loaded and failed flags decide
 * which of these steps a paint takes.
 */
#include "app/Canevas/ov_drawbackgroundwidget.h"

#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "src/core/base/picturedecoding.h"

#include <QDebug>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QThreadPool>

OV_DrawBackgroundWidget::OV_DrawBackgroundWidget(QWidget* parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background-color : #343434;"));
}

void OV_DrawBackgroundWidget::updateFromCanvas(const OV_CanvasDrawWidget& canvas)
{
    const QList<QRect> rects = canvas.canvasRects();
    m_renderingWidth = canvas.renderingWidth();
    m_bounds = QRect();
    // The union is the area to be miniaturised; its top left may differ from (0, 0), so the
    // mapping below subtracts it.
    for (const QRect& r : rects)
        m_bounds = m_bounds.united(r);
    m_margin = 40;
    m_rects.clear();
    // An empty union would make the divisions below divide by zero.
    if (m_bounds.width() <= 0)
        return;
    // The 80 is the 40 pixel margin taken on both sides. A widget 1040 by 700 showing bounds of
    // 1920 by 1080 gets an inner width of 960, a height of 1080 * 960 / 1920 = 540 and a top of
    // (700 - 540) / 2 = 80.
    const int inner = width() - 80;
    m_scaledWidth = inner;
    m_scaledHeight = m_bounds.height() * inner / m_bounds.width();
    m_top = int((height() - m_scaledHeight) * 0.5);
    for (const QRect& r : rects) {
        QRect mapped;
        // Both axes are divided by the bounds' width, which keeps the proportions. The
        // multiplication comes first because this is integer arithmetic: with an inner width of
        // 960, a left edge 480 into a 1920 wide area maps to 960 * 480 / 1920 + 40 = 280, while
        // dividing first would give 0.
        mapped.setLeft(inner * (r.left() - m_bounds.left()) / m_bounds.width() + m_margin);
        mapped.setRight(inner * (r.right() - m_bounds.left()) / m_bounds.width() + m_margin);
        mapped.setTop(inner * (r.top() - m_bounds.top()) / m_bounds.width() + m_top);
        mapped.setBottom(m_top + inner * (r.bottom() - m_bounds.top()) / m_bounds.width());
        m_rects.append(mapped);
    }
    update();
}

void OV_DrawBackgroundWidget::setImagePath(const QString& path)
{
    // A picture of another path being decoded is no longer wanted.
    m_decode.reset();
    m_path = path;
    // No size to fit until the new picture is there.
    m_imageSize = OV2::Coordinates(0.0f, 0.0f);
    // With both flags cleared the next paint calls load for the new path. The old m_image stays in
    // memory but is not drawn.
    m_imageLoaded = false;
    m_loadFailed = false;
    update();
}

void OV_DrawBackgroundWidget::setPosition(int x, int y)
{
    m_position = QPoint(x, y);
    update();
}

void OV_DrawBackgroundWidget::setDimensions(int width, int height)
{
    m_dimensions = QSize(width, height);
    update();
}

namespace {

QThreadPool& previewDecodePool()
{
    // The pool is never deleted, so program exit does not run a pool destructor that would wait
    // for a decode still under way.
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

} // namespace

void OV_DrawBackgroundWidget::load(const QString& path)
{
    m_imageLoaded = false;
    m_loadFailed = false;
    if (OV2::isDefaultBackgroundPath(path)) {
        showPicture(path, OV2::defaultBackgroundImage());
        return;
    }
    // Paints that happen during a decode come back here; the running task is kept instead of being
    // restarted.
    if (m_decode)
        return;
    // At most 2000 pixels a side, never decoded whole.
    m_decode = std::make_unique<OV2::PictureDecodeTask>(
        previewDecodePool(), this,
        [path](const std::atomic<bool>* cancel) { return OV2::decodePictureWithin(path, QSize(2000, 2000), cancel); },
        [this, path](const OV2::DecodedPicture& decoded) {
            // The task ends; the result stays with the call that delivers it.
            m_decode.reset();
            showPicture(path, decoded.image);
        });
}

// Both the immediate and the decoded route end here. The signal is emitted on success as well as
// on failure, so a listener can also clear an earlier error.
void OV_DrawBackgroundWidget::showPicture(const QString& path, QImage image)
{
    if (image.isNull()) {
        qDebug().noquote() << QStringLiteral("error loading ") + path;
        m_loadFailed = true;
    } else {
        // Shrinks to fit the 2000 pixel square without changing proportions: 4000 by 1000 becomes
        // 2000 by 500. File pictures were already bounded by the decoder, so this matters for one
        // handed over directly.
        if (image.width() > 2000 || image.height() > 2000)
            image = image.scaled(2000, 2000, Qt::KeepAspectRatio, Qt::FastTransformation);
        m_image = image;
        if (m_image.isNull()) {
            qWarning() << "error GL_formatted_image";
            m_loadFailed = true;
        } else {
            m_imageSize = OV2::Coordinates(float(m_image.width()), float(m_image.height()));
            m_imageLoaded = true;
            update();
        }
    }
    emit errorOnLoadImage(m_loadFailed);
}

QRect OV_DrawBackgroundWidget::imageRect() const
{
    const double x0 = m_margin;
    const double y0 = m_top;
    const double w = m_scaledWidth;
    const double h = m_scaledHeight;
    const double iw = m_imageSize.x;
    const double ih = m_imageSize.y;
    QPointF tl, br;
    switch (m_fitMode) {
    case 0: {
        // The height is the divisor below, and it is 0 until a picture has been shown.
        if (ih <= 0)
            return QRect();
        // Fills the area's height and centres the width. With an area of 960 by 540 at (40, 80)
        // and a square picture, m is 540 and o is -210, so the picture runs from x = 250 to 790. A
        // wider picture gives a positive o and overflows both sides equally.
        const double m = h * iw / ih;
        const double o = (m - w) / 2.0;
        tl = QPointF(x0 - o, y0);
        br = QPointF(x0 + m - o, y0 + h);
        break;
    }
    case 1: {
        if (iw <= 0)
            return QRect();
        // Fills the width and centres the height: the same square picture gets m = 960 and o =
        // 210, so it runs from y = -130 to 830.
        const double m = w * ih / iw;
        const double o = (m - h) / 2.0;
        tl = QPointF(x0, y0 - o);
        br = QPointF(x0 + w, y0 + m - o);
        break;
    }
    case 2:
        tl = QPointF(x0, y0);
        br = QPointF(x0 + w, y0 + h);
        break;
    case 3: {
        // Position and dimensions are in rendering pixels and are scaled to the miniature. With
        // 960 for a rendering width of 1920, s is 0.5: position (100, 50) and size 800 by 600 give
        // corners (90, 105) and (490, 405).
        const double s = m_renderingWidth > 0 ? w / m_renderingWidth : 0.0;
        tl = QPointF(x0 + m_position.x() * s, y0 + m_position.y() * s);
        br = tl + QPointF(m_dimensions.width() * s, m_dimensions.height() * s);
        break;
    }
    default:
        return QRect(QPoint(0, 0), QPoint(0, 0));
    }
    return QRect(QPoint(int(tl.x()), int(tl.y())), QPoint(int(br.x()), int(br.y())));
}

void OV_DrawBackgroundWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass with its own paintEvent has to draw the style sheet background itself;
    // without this the colour set in the constructor would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QRect& r : m_rects) {
        painter.fillRect(r, QColor(30, 30, 30, 255));
        painter.setPen(QColor(90, 90, 90, 255));
        painter.drawRect(r);
    }
    // Stopping here also prevents a new load attempt on every repaint after a failure;
    // setImagePath clears the flag and allows another try.
    if (m_loadFailed)
        return;
    if (m_imageLoaded) {
        painter.save();
        painter.setOpacity(0.5);
        painter.drawImage(imageRect(), m_image);
        painter.restore();
    } else if (!m_path.isEmpty()) {
        load(m_path);
    } else {
        load(QStringLiteral(":/icones/misc/texture3_Orvane_1920x1080.jpg"));
    }
}
