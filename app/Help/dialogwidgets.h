#pragma once

// The widgets the dialogs take from the program's widget library, each made
// by one function here: the dialogs call only these, so that a library
// widget replaces its stand-in in one place.

#include <QString>

class QButtonGroup;
class QFileInfo;
class QPlainTextEdit;
class QTimeEdit;
class QWidget;

namespace OV2 {

// Three exclusive choices 0 (left), 1 (middle), 2 (right) in a row, inside
// the given container; the group's ids are the values.
QButtonGroup* makeThreeChoices(QWidget* container, const QString& left, const QString& middle, const QString& right);

// A time edit that wraps around midnight.
QTimeEdit* makeTimeEdit(QWidget* parent);

// A plain-text editor.
QPlainTextEdit* makePlainTextEdit(QWidget* parent);



// A modal "open one existing file" dialog; empty when cancelled.
QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

} // namespace OV2
