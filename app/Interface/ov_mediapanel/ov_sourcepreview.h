#pragma once

// One tile of a sources bin: the media's picture over the source's name (a
// placeholder says the media is missing). Until the media's picture comes,
// and for a media that has none, the tile shows the grey media icon. A click asks the bin to select
// it; the widget property "selected" drives the style sheet.

#include "src/core/base/ids.h"

#include <QFrame>
#include <QPixmap>

class OV_Source;
class QLabel;

class OV_SourcePreview : public QFrame
{
    Q_OBJECT
public:
    OV_SourcePreview(OV_Source* source, QWidget* parent = nullptr);

    OV_Source* source() const { return m_source; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The name again, and a new picture asked of the media.
    void refresh();
    // What the tile shows now; null for a missing media.
    QPixmap picture() const { return m_pixmap; }

signals:
    void askSelectSource(OV2::MediaID id, bool select, Qt::KeyboardModifier modifier);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    OV_Source* m_source = nullptr;
    void showPicture(const QPixmap& pixmap);

    QLabel* m_picture = nullptr;
    QLabel* m_label = nullptr;
    QPixmap m_pixmap;
    bool m_selected = false;
};
