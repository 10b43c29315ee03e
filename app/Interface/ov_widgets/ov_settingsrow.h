#pragma once

// The one-line rows of the small editors: the editor's box layout around a
// column holding "widget_settingsToHide" (22 pixels high) whose row starts
// with the subtitle label, and the checkable choice buttons of those rows.

#include <QAbstractButton>
#include <QIcon>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <memory>

class QHBoxLayout;
class QLabel;
class QString;
class QWidget;

namespace OV2 {

class LearnablePushButton;

struct SettingsRow
{
    QWidget* settings = nullptr;
    QHBoxLayout* row = nullptr;
    QLabel* label = nullptr;
};

// outerSpacing and rowSpacing: -1 leaves the style's. The label is made,
// not yet placed in the row.
SettingsRow buildSettingsRow(QWidget* editor, const char* columnName, int outerSpacing, int rowSpacing,
                             const QString& labelText);

// A choice button: fixed size, no keyboard focus, checkable; auto-exclusive
// buttons of one parent keep exactly one checked.
LearnablePushButton* choiceButton(QWidget* parent, const char* name, QSize size, bool autoExclusive, bool checked);

// The check box pictures of the buttons that work as check boxes.
QIcon checkBoxIcon();

// The frame of a one-line editor: its object name (when it has none), 270
// wide at most, `height` high at first and between the two heights,
// expanding across; the window title "Form" and its style sheet.
void setUpRowEditor(QWidget* editor, const char* name, int height, int minimumHeight, int maximumHeight,
                    const QString& styleSheet);

// The rules of a row of choice buttons: grey on dark with a 1-pixel
// #111111 border, the accent when checked, greyed when disabled, the left
// button "pb_left" rounded on its left; the editor adds its other ends.
extern const char* const kChoiceButtonsStyle;

// Reports the operator's choices in a row of exclusive buttons: `read`
// gives the choice shown, and a click that changed it calls
// `edited(old, new)` once. A click on the button already checked changes
// nothing and is no edit (it would record an undo step setting the other
// choice).
template<class T>
void watchChoiceEdits(QObject* owner, std::initializer_list<QAbstractButton*> buttons, std::function<T()> read,
                      std::function<void(T, T)> edited)
{
    auto atPress = std::make_shared<T>(read());
    for (QAbstractButton* button : buttons) {
        QObject::connect(button, &QAbstractButton::pressed, owner, [atPress, read] { *atPress = read(); });
        QObject::connect(button, &QAbstractButton::clicked, owner, [atPress, read, edited] {
            const T now = read();
            if (now != *atPress)
                edited(*atPress, now);
        });
    }
}

} // namespace OV2
