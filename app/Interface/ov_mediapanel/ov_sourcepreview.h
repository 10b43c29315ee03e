#pragma once

// One tile of a sources bin: the source's name over its picture (the
// missing-media picture for a placeholder). A click asks the bin to select
// it; the widget property "selected" drives the style sheet.

#include "src/core/base/ids.h"

#include <QFrame>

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
    void refresh();

signals:
    void askSelectSource(OV2::MediaID id, bool select, Qt::KeyboardModifier modifier);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    OV_Source* m_source = nullptr;
    QLabel* m_label = nullptr;
    bool m_selected = false;
};
