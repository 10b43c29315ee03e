#pragma once

// The interactive tutorial. This form finds the installed tutorial files and
// starts the first one at launch; the guided steps come with the tutorial
// player.

#include <QObject>
#include <QStringList>

namespace tutorial {

class Controller : public QObject
{
    Q_OBJECT
public:
    // The one tutorial controller, created on first use (it loads the
    // tutorials from the read-only data beside the executable).
    static Controller* instance();

    // "<application folder>data/Tutorials/"
    static QString defaultTutorialsFolder();

    // Reads the list of tutorial files ("*.xml", by name) of folder.
    void loadTutorials(const QString& folder);
    QStringList tutorials() const { return m_tutorials; }
    QString tutorialsFolder() const { return m_folder; }

    // Starts the first loaded tutorial; logs when none is installed.
    void startAtLaunch();

signals:
    void tutorialStarted(const QString& path);

private:
    Controller();

    QString m_folder;
    QStringList m_tutorials;
};

} // namespace tutorial
