#include "app/tutorial/tutorialcontroller.h"

#include "app/Help/ov_orvane.h"

#include <QDebug>
#include <QDir>

namespace tutorial {

Controller::Controller()
{
    loadTutorials(defaultTutorialsFolder());
}

Controller* Controller::instance()
{
    static Controller controller;
    return &controller;
}

QString Controller::defaultTutorialsFolder()
{
    return OV2::applicationFolderPath() + QStringLiteral("data/Tutorials/");
}

void Controller::loadTutorials(const QString& folder)
{
    m_folder = folder;
    m_tutorials.clear();
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names)
        m_tutorials.append(dir.absoluteFilePath(name));
}

void Controller::startAtLaunch()
{
    if (m_tutorials.isEmpty()) {
        qInfo().noquote() << "No tutorial files are installed in" << m_folder;
        return;
    }
    emit tutorialStarted(m_tutorials.first());
}

} // namespace tutorial
