#pragma once

// The label over the canvas that shows the rendering resolution.

#include <QWidget>

class QLabel;

class OV_CanvasSizeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OV_CanvasSizeWidget(QWidget* parent = nullptr);
    // Shows "<width> x <height>".
    void setResolution(int width, int height);
    QString text() const;

private:
    QLabel* m_label = nullptr;
};
