#pragma once

// Where exported images and videos go: one export folder under the user's
// documents ("<documents>/Orvane/Export/"), each file named after the
// project and the moment of the export, made unique with " (n)".

#include <QDateTime>
#include <QString>

#include <functional>

namespace OV2 {

// With a trailing "/".
QString exportFolderPath();
// Creates the export folder when it does not exist.
void ensureExportFolder();

// "YYYY-MM-DD_hh-mm-ss", two digits everywhere.
QString exportStamp(const QDateTime& when);
// folder + project base name + "_" + stamp + "." + extension, made unique.
// The project base name is empty for a project without a file, so such a
// name begins with the underscore. Paths keep "/" as separator: the file
// system and ffmpeg take them as they are.
QString exportFilePathIn(const QString& folder, const QString& projectPath, const QDateTime& when,
                         const QString& extension);
// A new, not yet existing path in the export folder for the current project
// and the current local time. Creates no folder.
QString exportFilePath(const QString& extension);
// path when nothing exists there, else the first "<base> (n).<suffix>" with
// n = 1, 2, ... under which nothing exists.
QString uniqueFilePath(const QString& path);

// The current project's file path; the main window's project manager unless
// another source is installed (an empty function restores that).
void setExportProjectPathSource(std::function<QString()> source);
// The clock export names read; the local time unless another is installed
// (an empty function restores it).
void setExportClock(std::function<QDateTime()> clock);
QString exportProjectPath();

} // namespace OV2
