#pragma once

// Opens, and later saves, project files. This form checks the file and
// announces it; reading its contents comes with the project reader.

#include <QObject>
#include <QString>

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
    QString currentProjectPath() const { return m_currentProjectPath; }

signals:
    void projectOpened(const QString& path);
    void projectOpeningFailed(const QString& path, const QString& reason);

private:
    bool m_loading = false;
    QString m_currentProjectPath;
};

} // namespace OV2
