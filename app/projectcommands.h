#pragma once

// The project commands a page in front of the window starts: new, open and
// open recent, each with its question about the unsaved changes first. The
// project manager carries them out; the shell hands it to the home page.

class QString;

namespace OV2 {

class ProjectCommands
{
public:
    // The Open Recent command: the question, then the open.
    virtual void openRecentProject(const QString& path) = 0;
    // The Open command: the question, the file dialog, the open.
    virtual void openExistingProject() = 0;
    // The New command; askUser asks about the unsaved changes first.
    virtual void newProject(bool askUser) = 0;

protected:
    ~ProjectCommands() = default;
};

} // namespace OV2
