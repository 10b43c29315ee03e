#pragma once

// One row of the random colours editor: a colour swatch and its weight
// 0..10 (a slider and a spin box that follow each other), with a remove
// button. A slider drag, a typed weight and a picker opening that changed
// the colour are each one edit.

#include <QWidget>

#include <glm/fwd.hpp>
#include <glm/vec4.hpp>

class QPushButton;
class QSlider;
class OV_Widget_ColorDisplay;

namespace OV2 {
class OV_CustomSpinBox;
} // namespace OV2

class OV_Widget_RandomColorItem : public QWidget
{
    Q_OBJECT
public:
    explicit OV_Widget_RandomColorItem(QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);
    int weight() const;
    void setWeight(int weight);

    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* deleteButton() const { return m_delete; }
    OV_Widget_ColorDisplay* swatch() const { return m_color; }
    QSlider* slider() const { return m_slider; }
    OV2::OV_CustomSpinBox* spinBox() const { return m_box; }

public slots:
    void deleteColor() { emit colorToDelete(this); }
    void parameterChanged() { emit changeParameters(); }
    void onWeightChanged(int weight);
    void showDeleteButton(bool show);

signals:
    void colorToDelete(OV_Widget_RandomColorItem* itemColor);
    void changeParameters();
    void weightChanged(int weight);
    void colorEdited(glm::fvec4 oldColor, glm::fvec4 newColor);
    void colorWeightEdited(int oldWeight, int newWeight);

private:
    QPushButton* m_delete = nullptr;
    OV_Widget_ColorDisplay* m_color = nullptr;
    QSlider* m_slider = nullptr;
    OV2::OV_CustomSpinBox* m_box = nullptr;
    glm::vec4 m_colorBeforeEdit {0.f};
    // The weight last reported; a drag is measured from it.
    int m_lastWeight = 0;
    int m_weightBeforeDrag = 0;
};
