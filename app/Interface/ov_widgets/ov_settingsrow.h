#pragma once

// The one-line rows of the small editors: the editor's box layout around a
// column holding "widget_settingsToHide" (22 pixels high) whose row starts
// with the subtitle label, and the checkable choice buttons of those rows.

#include <QIcon>
#include <QSize>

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

} // namespace OV2
