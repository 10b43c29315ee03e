#pragma once

// Opens, and later saves, project files. This form checks the file and
// announces it; reading its contents comes with the project reader.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace OV2 {

class ProjectManager : public QObject
{
    Q_OBJECT
public:
    explicit ProjectManager(QObject* parent = nullptr);
    ~ProjectManager() override;

    // Opens the project at path. completion runs exactly once, whether the
    // project opened or not; the result says which. A call made while a
    // project is being opened (also from a listener of its outcome) is
    // refused.
    bool openProject(const QString& path, std::function<void()> completion);

    bool isLoading() const { return m_loading; }

    // Marks the project modified, unless a project is being loaded or the
    // main window is closing. Safe from any thread: the flag and the
    // window's mark are set on the GUI thread.
    void markModified();
    bool isModified() const { return m_modified.load(); }
    // Sets or clears the modified mark at once (GUI thread).
    void setModified(bool modified);
    QString currentProjectPath() const { return m_currentProjectPath; }

signals:
    void modifiedChanged(bool modified);
    void projectOpened(const QString& path);
    // A load begins (per-project tables are cleared) and has ended, after
    // its last stage.
    void projectLoadingStarted();
    void projectLoaded();
    void projectOpeningFailed(const QString& path, const QString& reason);

private:
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_modified{false};
    QString m_currentProjectPath;
};

} // namespace OV2
