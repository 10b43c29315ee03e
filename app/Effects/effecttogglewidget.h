#pragma once

// One row of the Group Effects panel: for one effect category, a checkbox
// that switches the category for the selected group, its icon and name, a
// presets button (the category's presets menu) and a randomise button shown
// only in learn mode, so that it can be bound to a controller. A row may
// hold the panel's effect focus. It reports the user's actions through its
// signals and never edits the panel. GUI thread.

#include "app/Effects/effect.h"

#include <QWidget>

class QPushButton;

namespace OV2 {
class LearnablePushButton;
}

class EffectToggleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EffectToggleWidget(QWidget* parent = nullptr);
    ~EffectToggleWidget() override;

    // Names and styles the row for its category; the panel calls it once.
    void setEffectType(OV2::EffectType type);
    OV2::EffectType effectType() const { return m_effectType; }
    bool hasEffectFocus() const { return m_hasEffectFocus; }
    // Shows the switched-on state without emitting anything.
    void setToggled(bool toggled);
    bool isToggled() const;

    // "Border" ... "Structure"; "undefined" outside the categories.
    static QString categoryName(OV2::EffectType type);
    // "Outline", "Filling" or "Transformation"; "undefined" outside.
    static QString categoryGroup(OV2::EffectType type);

    QPushButton* checkbox() const;
    QPushButton* nameButton() const { return m_name; }
    QPushButton* iconButton() const { return m_icon; }
    QPushButton* presetsButton() const { return m_presets; }
    QPushButton* randomButton() const;

signals:
    void effectFocusChanged(bool active);
    void toggledChanged(bool checked);
    void toggledEdited(bool checked);

public slots:
    void setEffectFocus(bool active);

private slots:
    void onClicked();
    void onButtonActivateToggled(bool checked);
    void onButtonActivateClicked(bool checked);
    void onPresetsClicked();
    void onRandomClicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The category's icon sheet.
    void restyle();

    OV2::EffectType m_effectType = OV2::EffectType::Border;
    bool m_hasEffectFocus = false;
    bool m_randomizing = false;
    bool m_iconStyled = false;
    QWidget* m_frame = nullptr;
    OV2::LearnablePushButton* m_toggle = nullptr;
    QPushButton* m_icon = nullptr;
    QPushButton* m_name = nullptr;
    OV2::LearnablePushButton* m_random = nullptr;
    QPushButton* m_presets = nullptr;
};
