#pragma once

// What the models tell the project being read as they build themselves from
// it: the names under which the project's bindings wait for an object still
// to come (a source whose file was not found, a transition whose shader is
// to be located), and the records they refused and left out, each said in a
// sentence for the operator. The project's loading registry takes them; the
// models name only this.

#include "app/installedlink.h"
#include "src/core/base/ids.h"

#include <QString>

namespace OV2 {

class ProjectLoadNotes : public InstalledLink<ProjectLoadNotes>
{
public:

    // Records "<name> <media id>", once.
    virtual void addSourceName(MediaID id, const QString& name) = 0;
    // Another name the loaders record (post-shaders, sequences), once.
    virtual void addName(const QString& name) = 0;
    virtual void addLeftOut(const QString& what) = 0;

protected:
    ~ProjectLoadNotes() = default;
};

} // namespace OV2
