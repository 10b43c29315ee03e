#pragma once

// The bar at the top of the canvas: how many shapes the active map has and
// how many are selected, zoom out, the zoom field in percent, zoom in, zoom
// to fit and the move tool. The field shows round(zoom x 100) + 40, so the
// canvas's reset zoom 0.6 reads 100 %.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace OV2 {
class OV_CustomSpinBox;
}

class OV_ShapesZoomWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OV_ShapesZoomWidget(QWidget* parent = nullptr);

    void setZoomPercent(int percent);
    void setShapeCount(unsigned count);
    void setSelectedCount(unsigned count);

    OV2::OV_CustomSpinBox* zoomField() const { return m_zoom; }
    QPushButton* moveButton() const { return m_move; }
    QString shapeCountText() const;
    QString selectedCountText() const;

signals:
    void requestIncreaseZoom();
    void requestDecreaseZoom();
    void requestSetZoom(float zoom);
    void resetView();
    // The operator switched the move button (not a change from outside).
    void modeMoveCanvasChanged(bool);

private slots:
    void on_pb_plusZoom_clicked();
    void on_pb_minusZoom_clicked();
    void on_pb_plusZoom_2_clicked();
    void on_pb_moveCanvas_toggled(bool checked);
    void onMoveModeToggledOutside(bool toggled);
    void on_lb_zoom_editingFinished();

private:
    QLabel* m_shapes = nullptr;
    QLabel* m_selected = nullptr;
    OV2::OV_CustomSpinBox* m_zoom = nullptr;
    QPushButton* m_move = nullptr;
    bool m_updatingFromOutside = false;
};
