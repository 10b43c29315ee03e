/*
 * Answers each request by calling the one MainWindow it holds by reference. It caches nothing, so
 * a getter returns what the window has at that moment, null included where the window has none
 * yet. Signals travel the other way, relayed from the window through connections made in the
 * constructor. Two methods go one step further, through the window's project manager: the loading
 * query and the opening of a project file, and both handle its absence.
 */
#include "app/mainwindowservices.h"

#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/mainwindow.h"
#include "app/SaveLoad/projectmanager.h"
#include "src/core/base/ovcheck.h"

#include <memory>

namespace OV2 {

MainWindowServices::MainWindowServices(MainWindow& window) : m_window(window)
{
    // Signal to signal: whoever listens to the services needs no MainWindow type. Qt drops these
    // connections when either end is destroyed.
    connect(&window, &MainWindow::initialized, this, &WindowServices::initialized);
    connect(&window, &MainWindow::resized, this, &WindowServices::resized);
    connect(&window, &MainWindow::moved, this, &WindowServices::moved);
    connect(&window, &MainWindow::aboutToBeDestroyed, this, &WindowServices::aboutToBeDestroyed);
}

QMainWindow* MainWindowServices::widget() const { return &m_window; }
bool MainWindowServices::isInitialized() const { return m_window.isInitialized(); }
bool MainWindowServices::isClosing() const { return m_window.isClosing(); }
void MainWindowServices::runWhenInitialized(std::function<void()> fun) { m_window.runWhenInitialized(std::move(fun)); }

GLManager* MainWindowServices::glManager() const { return m_window.glManager(); }
ProjectManager* MainWindowServices::projectManager() const { return m_window.projectManager(); }
bool MainWindowServices::isProjectLoading() const
{
    // No project manager counts as not loading.
    const ProjectManager* projects = m_window.projectManager();
    return projects && projects->isLoading();
}
ProjectionManager* MainWindowServices::projectionManager() const { return m_window.projectionManager(); }
SequenceDisplayerPrivate* MainWindowServices::playbackEngine() const { return m_window.playbackEngine(); }
SequenceDisplayer* MainWindowServices::sequenceDisplayer() const { return m_window.sequenceDisplayer(); }
TimelineBackend* MainWindowServices::timeline() const { return m_window.timeline(); }
PostshaderListBackend* MainWindowServices::masterShadersListBackend() const { return m_window.masterShadersListBackend(); }
MappingManager* MainWindowServices::mappingManager() const { return m_window.mappingManager(); }
MediaController* MainWindowServices::mediaController() const { return m_window.mediaController(); }
OV_CanvasDrawWidget* MainWindowServices::canvas() const { return m_window.canvas(); }
// The canvas again, seen through its SnakeDrawing base; a null canvas stays null in the
// conversion.
SnakeDrawing* MainWindowServices::snakeDrawing() const { return m_window.canvas(); }
LeftPanel* MainWindowServices::leftPanel() const { return m_window.leftPanel(); }

void MainWindowServices::openHomePage(bool atStartup) { m_window.openHomePage(atStartup); }
void MainWindowServices::warnMaximumGroupsReached() { m_window.warningMaxGroups(); }
void MainWindowServices::closeHomePage() { m_window.closeHomePage(); }
void MainWindowServices::clearProject(bool withDefaultContent, std::function<void()> done)
{
    // done can run before this call returns, for example with neither a bindings dialog nor a
    // sequence manager, so the caller must be ready for it beforehand.
    m_window.clearProject(withDefaultContent, std::move(done));
}
void MainWindowServices::setRenderingResolution(int width, int height) { m_window.setRenderingResolution(width, height); }

void MainWindowServices::openProjectFile(const QString& path)
{
    ProjectManager* manager = m_window.projectManager();
    if (!manager) {
        ov_verify(false, OV_CHECK_MSG("app/mainwindowservices", "No project manager to open " + path));
        return;
    }
    // Asked before the open starts: on a refusal nothing is called and the current project stays
    // as it is.
    if (manager->confirmUnsavedModifications(QStringLiteral("Open File")))
        manager->openProject(path, {});
}

} // namespace OV2

// The result refers to window without owning it, so it must not be used once the window is gone.
std::unique_ptr<OV2::WindowServices> MainWindow::makeServices(MainWindow& window)
{
    return std::make_unique<OV2::MainWindowServices>(window);
}
