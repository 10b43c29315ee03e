#pragma once

// The welcome window in front of the main window: new project, open a file,
// reopen one of the four newest recent projects that still exist, links to
// the online guide and the community pages, and whether it opens at
// start-up ("showWelcomeWindowAtStartup"). Each project action hides the
// page first, then hands over to the project commands it was given.

#include <QDialog>

#include <vector>

class OV_DialogTitleBar;
class OV_WidgetRecentFile;
class QCheckBox;
class QTabWidget;
class QVBoxLayout;

namespace OV2 {
class ProjectCommands;
}

class OV_HomePage : public QDialog
{
    Q_OBJECT
public:
    // Without project commands the project actions only hide the page.
    explicit OV_HomePage(QWidget* parent, OV2::ProjectCommands* projects = nullptr);
    ~OV_HomePage() override;

    // Rebuilds the Recent tab, then shows the page.
    void refreshAndShow();
    void updateRecentProjects();

    const std::vector<OV_WidgetRecentFile*>& recentProjectWidgets() const { return m_recentProjectWidgets; }
    QTabWidget* tabWidget() const { return m_tabs; }
    QCheckBox* showAtStartupBox() const { return m_showAtStartup; }
    OV_DialogTitleBar* titleBar() const { return m_titleBar; }

public slots:
    void openLinkUserManual();
    void openLinkFacebookEN();
    void openLinkFacebookFR();
    void openLinkForum();
    void selectRecentProject(OV_WidgetRecentFile& recentProjectWidget);
    void openProject(QString path);
    void openSelectedProject();
    void openExistingProject();
    void newProject();

private slots:
    void onShowAtStartupChanged(bool shouldShow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    OV2::ProjectCommands* m_projects = nullptr;
    OV_DialogTitleBar* m_titleBar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_tabRecent = nullptr;
    QVBoxLayout* m_recentLayout = nullptr;
    QCheckBox* m_showAtStartup = nullptr;
    std::vector<OV_WidgetRecentFile*> m_recentProjectWidgets;
};
