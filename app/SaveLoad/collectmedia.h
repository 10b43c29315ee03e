#pragma once

// "Collect Media Files & Save...": the question that names the files to be
// copied and their size, the copy into the project's "MediaFiles" folder
// with its progress dialog, then the save.

#include <QString>
#include <QStringList>

#include <functional>

namespace OV2 {

struct DialogChoiceParameters;

struct CollectQuestion
{
    int count = 0;
    qint64 bytes = 0;
    // The source files, sorted.
    QStringList files;
    // "Copy %1 media files (%2 MB) into the project folder?" and the files.
    QString text;
};

// What a collection for the project at projectPath would copy: the files
// not yet up to date in its "MediaFiles" folder when the project file
// exists, else every collectable file.
CollectQuestion collectQuestion(const QString& projectPath);

// Asks the question; on "Collect && Save", once the question has closed,
// settlePath gives the project file to collect for (a Save As for an
// unsaved project, the move into a project folder; empty stops), the files
// are copied off the GUI thread and save(path) writes the project once the
// copy ran to its end (not after a cancel). Without settlePath the project
// path itself is used.
void collectMediaFilesAndSave(const QString& projectPath, std::function<QString()> settlePath,
                              std::function<void(const QString& path)> save);

} // namespace OV2
