#include "app/exports/exportnames.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/windowservices.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace OV2 {

namespace {

std::mutex& sourceMutex()
{
    static std::mutex m;
    return m;
}

std::function<QDateTime()>& exportClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

std::function<QString()>& projectPathSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

QString exportFolderPath()
{
    return documentsFolderPath() + QStringLiteral("Export/");
}

void ensureExportFolder()
{
    QDir().mkpath(exportFolderPath());
}

QString exportStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString exportFilePathIn(const QString& folder, const QString& projectPath, const QDateTime& when,
                         const QString& extension)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString project = projectPath.isEmpty() ? QString() : QFileInfo(projectPath).completeBaseName();
    return uniqueFilePath(base + project + QLatin1Char('_') + exportStamp(when) + QLatin1Char('.') + extension);
}

QString exportFilePath(const QString& extension)
{
    const std::function<QDateTime()>& clock = exportClock();
    return exportFilePathIn(exportFolderPath(), exportProjectPath(), clock ? clock() : QDateTime::currentDateTime(),
                            extension);
}

QString uniqueFilePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot);
    const QString folder = path.left(path.size() - fileName.size());
    for (int n = 1;; ++n) {
        const QString candidate = folder + stem + QStringLiteral(" (%1)").arg(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void setExportClock(std::function<QDateTime()> clock)
{
    exportClock() = std::move(clock);
}

void setExportProjectPathSource(std::function<QString()> source)
{
    std::lock_guard<std::mutex> guard(sourceMutex());
    projectPathSource() = std::move(source);
}

QString exportProjectPath()
{
    std::function<QString()> source;
    {
        std::lock_guard<std::mutex> guard(sourceMutex());
        source = projectPathSource();
    }
    if (source)
        return source();
    OV_Orvane* app = OV_Orvane::instance();
    OV2::WindowServices* window = app ? app->mainWindow() : nullptr;
    ProjectManager* projects = window ? window->projectManager() : nullptr;
    return projects ? projects->currentProjectPath() : QString();
}

} // namespace OV2
