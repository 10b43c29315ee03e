#pragma once

// The widgets the dialogs take from the program's widget library, each made
// by one function here: the dialogs call only these, so that a library
// widget replaces its stand-in in one place.

#include <QString>

class QButtonGroup;
class QCalendarWidget;
class QFileInfo;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace OV2 {

// A settings section's title bar: a flat bar with the title and an arrow
// icon; a release on it toggles the section (released()).
QPushButton* makeSectionTitleBar(QWidget* parent, const QString& title);
// For a non-empty path, the icon drawn at the bar's left; empty hides it.
void setSectionTitleBarIcon(QPushButton* bar, const QString& path);

// Three exclusive choices 0 (left), 1 (middle), 2 (right) in a row, inside
// the given container; the group's ids are the values.
QButtonGroup* makeThreeChoices(QWidget* container, const QString& left, const QString& middle, const QString& right);

// A time edit that wraps around midnight.
QTimeEdit* makeTimeEdit(QWidget* parent);

// A plain-text editor.
QPlainTextEdit* makePlainTextEdit(QWidget* parent);

// The date picker popup: fixed 350 x 240, weeks from Monday, short day
// names, no week numbers; an activated date closes it.
QCalendarWidget* makeCalendarPopup(QWidget* parent);
// Marks today's date (amber, underlined, bold) and clears the earlier mark.
void highlightToday(QCalendarWidget* calendar);

// One entry of the home page's recent projects: the file's base name above
// its folder (shortened for long paths).
QWidget* makeRecentProjectEntry(QWidget* parent, const QFileInfo& file);
QString recentProjectEntryPath(const QWidget* entry);
bool isRecentProjectEntrySelected(const QWidget* entry);
void setRecentProjectEntrySelected(QWidget* entry, bool selected);
// The folder as an entry shows it: a full path over 80 characters whose
// folder has at least 4 parts shows first/.../second-to-last/last.
QString recentProjectFolderText(const QFileInfo& file);

// A modal "open one existing file" dialog; empty when cancelled.
QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

} // namespace OV2
