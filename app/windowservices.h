#pragma once

// What the floors below the main window may ask of it: the window as a
// widget, its initialisation and its close, and the parts it owns. The main
// window installs its implementation first thing and removes it last, so
// existing() is set exactly while the window is; code below the window asks
// this interface and never names the window's own class.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QMainWindow;
class OV_CanvasDrawWidget;

namespace OV2 {

class GLManager;
class LeftPanel;
class MappingManager;
class MediaController;
class PostshaderListBackend;
class ProjectManager;
class ProjectionManager;
class SequenceDisplayer;
class SequenceDisplayerPrivate;
class TimelineBackend;

// The canvas's snake drawing as the effect pages drive it: the mode, the
// shapes the drawn path went over, and the mode's changes.
class SnakeDrawing
{
public:
    virtual bool isSnakeMode() const = 0;
    virtual void setModeSnake(bool on) = 0;
    // The ids of the shapes of the path drawn in snake mode, in order.
    virtual std::vector<quint32> snakePathShapeIds() const = 0;
    // follow runs each time snake mode starts or ends, until context is
    // destroyed.
    virtual void followSnakeMode(QObject* context, std::function<void(bool)> follow) = 0;

protected:
    ~SnakeDrawing() = default;
};

class WindowServices : public QObject
{
    Q_OBJECT
public:
    ~WindowServices() override;

    // The installed window's services; fails its check when there is none.
    static WindowServices* instance();
    // The installed window's services, or nullptr; never fails.
    static WindowServices* existing();
    // Makes services the ones existing() gives; nullptr removes them.
    static void install(WindowServices* services);

    // The window itself: the parent of dialogs, the frame to place them on.
    virtual QMainWindow* widget() const = 0;
    virtual bool isInitialized() const = 0;
    // True from the accepted close (or the teardown) on.
    virtual bool isClosing() const = 0;
    // Runs fun at once when initialised, else once when initialized() comes.
    virtual void runWhenInitialized(std::function<void()> fun) = 0;

    virtual GLManager* glManager() const = 0;
    virtual ProjectManager* projectManager() const = 0;
    // True while a project file is being read.
    virtual bool isProjectLoading() const = 0;
    // Every output of the show: projection windows and video cards.
    virtual ProjectionManager* projectionManager() const = 0;
    // The playback engine: beat clock and displayed sequence.
    virtual SequenceDisplayerPrivate* playbackEngine() const = 0;
    // Playback for QML and the menus: tempo, auto-pilot, network session.
    virtual SequenceDisplayer* sequenceDisplayer() const = 0;
    virtual TimelineBackend* timeline() const = 0;
    // The post-shaders over every displayed sequence.
    virtual PostshaderListBackend* masterShadersListBackend() const = 0;
    virtual MappingManager* mappingManager() const = 0;
    virtual MediaController* mediaController() const = 0;
    virtual OV_CanvasDrawWidget* canvas() const = 0;
    // The canvas's snake drawing; null when there is no canvas.
    virtual SnakeDrawing* snakeDrawing() const = 0;
    // The layers and properties panels; null when headless.
    virtual LeftPanel* leftPanel() const = 0;

    // The home page, over the window; atStartup as the start-up opens it.
    virtual void openHomePage(bool atStartup) = 0;
    virtual void closeHomePage() = 0;
    // Empties the project, with the default content back when asked; done
    // runs once, when all that is over.
    virtual void clearProject(bool withDefaultContent, std::function<void()> done) = 0;
    // The canvas size, limited by the output set-up; 0 or less is refused.
    virtual void setRenderingResolution(int width, int height) = 0;
    // Opens the project file at path once the operator agrees to leave the
    // unsaved changes ("Open File"); nothing when they do not.
    virtual void openProjectFile(const QString& path) = 0;
    // The warning that a sequence holds no more groups, over the window.
    virtual void warnMaximumGroupsReached() = 0;

signals:
    void initialized();
    void resized(QSize size);
    void moved(QPoint position);
    // The window's teardown begins.
    void aboutToBeDestroyed();

protected:
    WindowServices() = default;

private:
    static WindowServices* s_installed;
};

} // namespace OV2
