#pragma once

// The palette of the random colour filling: a foldable section "Colors &
// Weights" of 2 to 10 rows, each a colour and its weight. The + of the title
// row adds a row with a random colour; rows can be removed while more than
// 2 remain. Every signal about a row carries its index, its position counted
// from 0 in display order.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"
// Complete, so that the meta-object registers the item pointer its slots take.
#include "app/Interface/ov_widgets/ov_widget_randomcoloritem.h"

#include <QColor>

#include <glm/fwd.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <vector>

class QFrame;
class QPushButton;
class QVBoxLayout;
class OV_SettingsSectionTitleBar;


class OV_Widget_RandomColor : public OV_EffectSubGroupProperties
{
    Q_OBJECT
public:
    static constexpr int kMaximumRows = 10;
    static constexpr int kMinimumRows = 2;

    explicit OV_Widget_RandomColor(QWidget* parent = nullptr);

    // Removes every row at once, without a signal (before a rebuild).
    void clearColors();
    std::list<int> values() override { return {}; }

    const std::vector<OV_Widget_RandomColorItem*>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_addColor; }
    OV_SettingsSectionTitleBar* titleBar() const { return m_titleBar; }
    QWidget* rowsSection() const { return m_settingsToHide; }

public slots:
    // A row with a random colour and weight 5; nullptr when the list is full.
    OV_Widget_RandomColorItem* addColorButton(bool notify);
    // A row with that colour and weight (opacity is carried by the colour).
    void addColorButton(QColor color, bool notify, int weight, int opacity);
    // Without an item (the argument-less form), removes the last row.
    void deleteColorButton(OV_Widget_RandomColorItem* item = nullptr);
    void sendParameters() { emit valueChanged(); }
    void hideOrShowColorSettings();

signals:
    void toggled(bool state);
    void onColorAdd(glm::fvec4 color);
    void onColorRemove(size_t index);
    void onColorChanged(size_t index, glm::fvec4 color);
    void onColorWeightChanged(size_t index, int weight);
    void colorEdited(size_t index, glm::fvec4 oldColor, glm::fvec4 newColor);
    void colorWeightEdited(size_t index, int oldWeight, int newWeight);

private slots:
    void on_pb_addColor_released();
    void colorChanged();
    void colorWeightChanged(int weight);

private:
    size_t indexOf(const OV_Widget_RandomColorItem* item) const;
    void updateDeleteButtons();

    OV_SettingsSectionTitleBar* m_titleBar = nullptr;
    QPushButton* m_addColor = nullptr;
    QWidget* m_settingsToHide = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<OV_Widget_RandomColorItem*> m_rows;
};
