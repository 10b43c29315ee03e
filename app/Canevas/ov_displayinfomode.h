#pragma once

// The banner over the canvas that shows the current tool mode's help text.
// It never takes the mouse: the canvas under it still gets the clicks.

#include <QWidget>

class QLabel;

class OV_DisplayInfoMode : public QWidget
{
    Q_OBJECT
public:
    explicit OV_DisplayInfoMode(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label = nullptr;
};
