#pragma once

// The tutorial files: one XML document per guided tutorial in the read-only
// data folder ("data/Tutorials/*.xml" beside the executable), read with the
// project reader's cursor rules. Only read, never written.

#include <QPoint>
#include <QString>
#include <QVector>

#include <vector>

class QXmlGet;

namespace tutorial {

struct Position
{
    // A feature name; empty: the main window is the anchor.
    QString relativeTo;
    // "left": the dialog ends at the point; else it starts there.
    bool alignLeft = true;
    QPoint offset;
};

struct Highlight
{
    // A feature name, or the object name of an item of the left panel's view.
    QString feature;
    // "round", "bounding-box", "arrow-left", "arrow-right", "arrow-up", "arrow-down".
    QString type;
    QPoint offset;
};

struct Step
{
    QString preliminaryOperation;
    Position position;
    QString description;
    QString text;
    bool requiresUserValidation = true;
    QVector<Highlight> highlights;
    QString validation;
    QVector<Step> substeps;
};

struct Operation
{
    enum class AtEnd { None, DoAgain, Revert };
    QString action;
    AtEnd atTutorialEnd = AtEnd::None;
};

struct Tutorial
{
    QString title;
    QString subtitle;
    // File name in the tutorials folder, with the project extension.
    QString templateProject;
    QVector<Operation> operations;
    QVector<Step> steps;
    QString endTitle;
    QString endSubtitle;
};

// Reads one tutorial; throws std::runtime_error("failed to find") when the
// document lacks a required element.
Tutorial readTutorial(QXmlGet& xml);

// The tutorials of the folder's "*.xml" files, by name without regard to
// case; a later file with an earlier title replaces its fields in place.
// A file that cannot be read stops the load: the tutorials read before it
// stay in out, and the result is false with the file and the reason in
// error.
bool loadTutorials(const QString& folder, std::vector<Tutorial>& out, QString* error);

} // namespace tutorial
