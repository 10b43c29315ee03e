#pragma once

// Pages of the Group Effects panel, one tab per effect category: outline
// (Border, Line) and transformation (Rotation, Structure); the filling page
// is a unit of its own (ov_effectgroup_filling). A category with several
// effects (a structure effect) has a mode list on its tab; the page's toggle
// of that category switches the selected mode's effect. Each page
// follows the selected group of the edited sequence: a hidden page only
// marks itself dirty and updates when next shown. GUI thread.

#include "app/Effects/effect.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QTabWidget;

namespace OV2 {

class EffectGroupPage : public QWidget
{
    Q_OBJECT

public:
    struct Mode
    {
        Effect effect;
        const char* label;
    };
    struct Category
    {
        EffectType type;
        const char* title;
        // One entry for a category of one effect.
        std::vector<Mode> modes;
    };

    EffectGroupPage(std::vector<Category> categories, QWidget* parent);

    // Mode lists and tab icons from the selected group; nothing while the
    // page is hidden.
    void updateFromSelectedGroup();
    void markDirty() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    bool isRefreshing() const { return m_refreshing; }
    bool hasCategory(EffectType type) const { return indexOf(type) >= 0; }
    // Shows the category's tab.
    void showCategory(EffectType type);
    EffectType shownCategory() const;
    // Switches the category's selected effect of the selected group, unless
    // the page is refreshing itself.
    void toggleCategory(EffectType type, bool on);
    // The effect the category's mode list has selected.
    Effect selectedEffect(EffectType type) const;
    QComboBox* modeList(EffectType type) const;
    QTabWidget* tabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int indexOf(EffectType type) const;
    void setTabIcon(int index, bool on);
    void onModeChosen(int index);

    std::vector<Category> m_categories;
    std::vector<QComboBox*> m_modeLists;
    QTabWidget* m_tabs = nullptr;
    bool m_dirty = false;
    bool m_refreshing = false;
};

} // namespace OV2

class OV_EffectGroup_Outline : public OV2::EffectGroupPage
{
    Q_OBJECT
public:
    explicit OV_EffectGroup_Outline(QWidget* parent = nullptr);
    void onBorderToggled(bool on) { toggleCategory(OV2::EffectType::Border, on); }
    void onLineToggled(bool on) { toggleCategory(OV2::EffectType::Line, on); }
};
