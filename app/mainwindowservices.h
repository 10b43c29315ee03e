#pragma once

// The main window's side of WindowServices: each question goes to the
// window, and the window's signals come out as the services' own. The
// window makes it with MainWindow::makeServices, defined beside it: the
// window itself knows only WindowServices.

#include "app/windowservices.h"

class MainWindow;

namespace OV2 {

class MainWindowServices : public WindowServices
{
    Q_OBJECT
public:
    explicit MainWindowServices(MainWindow& window);

    QMainWindow* widget() const override;
    bool isInitialized() const override;
    bool isClosing() const override;
    void runWhenInitialized(std::function<void()> fun) override;

    GLManager* glManager() const override;
    ProjectManager* projectManager() const override;
    bool isProjectLoading() const override;
    ProjectionManager* projectionManager() const override;
    SequenceDisplayerPrivate* playbackEngine() const override;
    SequenceDisplayer* sequenceDisplayer() const override;
    TimelineBackend* timeline() const override;
    PostshaderListBackend* masterShadersListBackend() const override;
    MappingManager* mappingManager() const override;
    MediaController* mediaController() const override;
    OV_CanvasDrawWidget* canvas() const override;
    SnakeDrawing* snakeDrawing() const override;
    LeftPanel* leftPanel() const override;

    void openHomePage(bool atStartup) override;
    void closeHomePage() override;
    void clearProject(bool withDefaultContent, std::function<void()> done) override;
    void setRenderingResolution(int width, int height) override;
    void openProjectFile(const QString& path) override;
    void warnMaximumGroupsReached() override;

private:
    MainWindow& m_window;
};

} // namespace OV2
