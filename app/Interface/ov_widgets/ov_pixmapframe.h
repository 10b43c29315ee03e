#pragma once

// A frame that shows one picture, fitted inside it less 2 pixels on each
// side with its aspect kept, and centred.

#include <QFrame>
#include <QPixmap>

class OV_PixmapFrame : public QFrame
{
    Q_OBJECT

public:
    explicit OV_PixmapFrame(QWidget* parent = nullptr) : QFrame(parent) {}

    void setPixmap(const QPixmap& pixmap);
    // The picture file at path, decoded at most 2048 pixels a side (more
    // than a frame shows), never whole.
    void setPixmap(const QString& path);
    const QPixmap& pixmap() const { return m_pixmap; }
    // Where the picture's top-left corner is painted.
    QPoint pictureOrigin() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap fitted(const QPixmap& pixmap, const QSize& size) const;

    QPixmap m_pixmap;
};
