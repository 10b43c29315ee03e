#include "app/SaveLoad/projectmanager.h"

#include "app/SaveLoad/projectloadingregistry.h"

#include "app/mainwindow.h"

#include <QDebug>
#include <QMetaObject>
#include <QFileInfo>

namespace OV2 {

ProjectManager::ProjectManager(QObject* parent)
    : QObject(parent)
{
}

ProjectManager::~ProjectManager() = default;

void ProjectManager::markModified()
{
    if (m_loading.load())
        return;
    // Queued on the manager's own (GUI) thread, even from there; the
    // manager as context drops the call if it is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const MainWindow* window = MainWindow::existing();
            if (m_loading.load() || (window && window->isClosing()))
                return;
            const bool changed = !m_modified.exchange(true);
            if (MainWindow* target = MainWindow::existing())
                target->setWindowModified(true);
            if (changed)
                emit modifiedChanged(true);
        },
        Qt::QueuedConnection);
}

void ProjectManager::setModified(bool modified)
{
    if (modified) {
        markModified();
        return;
    }
    const bool changed = m_modified.exchange(false);
    if (MainWindow* target = MainWindow::existing())
        target->setWindowModified(false);
    if (changed)
        emit modifiedChanged(false);
}

bool ProjectManager::openProject(const QString& path, std::function<void()> completion)
{
    // Whatever happens below, the caller hears back exactly once.
    struct CompleteOnExit
    {
        std::function<void()> fun;
        ~CompleteOnExit()
        {
            if (fun)
                fun();
        }
    } complete{std::move(completion)};

    if (m_loading) {
        qWarning().noquote() << "A project is already being opened, ignoring:" << path;
        return false;
    }

    m_loading = true;
    // What an earlier project waited for does not carry over.
    projectLoadingRegistry().clear();
    QString reason;
    const QFileInfo file(path);
    if (path.isEmpty())
        reason = QStringLiteral("no file was given");
    else if (!file.exists())
        reason = QStringLiteral("the file does not exist");
    else if (!file.isFile())
        reason = QStringLiteral("the path is not a file");
    else if (!file.isReadable())
        reason = QStringLiteral("the file cannot be read");

    // The load lasts until its listeners have heard the outcome; an opening
    // asked for from one of them is refused. The completion comes after.
    if (!reason.isEmpty()) {
        qWarning().noquote() << "Project loading error:" << path << "-" << reason;
        emit projectOpeningFailed(path, reason);
        m_loading = false;
        return false;
    }

    qInfo().noquote() << "Opening project: " + path;
    m_currentProjectPath = file.absoluteFilePath();
    emit projectLoadingStarted();
    emit projectOpened(m_currentProjectPath);
    m_loading = false;
    emit projectLoaded();
    return true;
}

} // namespace OV2
