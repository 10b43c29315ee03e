#pragma once

// The shared base of the Group Effects panel's pages, one tab per effect
// category. A category with several effects has a mode list on its tab; the
// page's toggle of that category switches the selected mode's effect. The
// outline, filling and transformation pages are units of their own. Each page
// follows the selected group of the edited sequence: a hidden page only
// marks itself dirty and updates when next shown. GUI thread.

#include "app/Effects/effect.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QTabWidget;

namespace OV2 {

// The shared part of a page has no meta-object of its own: a page answers
// as the QWidget subclass it is (the outline page's slots are its own).
class EffectGroupPage : public QWidget
{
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
    virtual void updateFromSelectedGroup();
    virtual void markDirty() { m_dirty = true; }
    virtual bool isDirty() const { return m_dirty; }
    virtual bool isRefreshing() const { return m_refreshing; }
    virtual bool hasCategory(EffectType type) const { return indexOf(type) >= 0; }
    // Shows the category's tab.
    virtual void showCategory(EffectType type);
    virtual EffectType shownCategory() const;
    // Switches the category's selected effect of the selected group, unless
    // the page is refreshing itself.
    virtual void toggleCategory(EffectType type, bool on);
    // The effect the category's mode list has selected.
    virtual Effect selectedEffect(EffectType type) const;
    QComboBox* modeList(EffectType type) const;
    virtual QTabWidget* tabs() const { return m_tabs; }

protected:
    // A page that builds its own form and overrides the calls above.
    explicit EffectGroupPage(QWidget* parent) : QWidget(parent) {}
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

// Stands for controls not made yet: each name waits for a binding that asks
// for it, and each name's OSC address answers, by running make (which makes
// the controls under those names) and passing the value on to the made
// control's own address. owner is set to the new object, no child of
// anything, that holds the names and addresses, before any is registered: a
// binding a loading project keeps for one of the names runs make at once,
// and make finds the owner there. Once make has run, forget the owner's
// deferred names (learnableRegistry().forgetDeferred), then delete it, and
// the made controls' addresses stay.
void standInForUnmadeControls(QObject*& owner, const QStringList& names, std::function<void()> make);

} // namespace OV2
