#pragma once

// The controller of the project's sources as a source sees it: the GL
// manager its media lives in, the other sources, the displayed sequence,
// and the group objects of the players that show it. The media controller
// is the host of the sources it makes and hands itself to each; a source
// made without a host reaches no other source and no player. GUI thread.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"
#include "app/lifetimetoken.h"
#include "src/core/base/ids.h"
#include "src/core/glshadereffectid.h"

#include <QString>

#include <functional>
#include <list>
#include <memory>

class OV_Source;
class QObject;

namespace OV2 {

class GLManager;
class GroupObject;

class SourceHost : public LifetimeToken
{
public:
    // What a source reads of a player's group object.
    struct PlayerObject
    {
        // Null when there is none; the source follows its life through it.
        QObject* object = nullptr;
        // The same object as the group object it is, which the source
        // matches when it goes.
        const GroupObject* groupObject = nullptr;
        // 3 for the shape of a player.
        int kind = 0;
        QString name;
        bool visible = true;
        // A player group object, whose texture look shows the picture.
        bool showsPicture = false;
        GLAppearanceID texture;
    };

    virtual GLManager* glManager() const = 0;
    // A shader source's effect, with the file's base name; null for another
    // kind of source.
    virtual GLShaderEffectId shaderEffectOf(MediaID id, QString* name = nullptr) const = 0;
    virtual const std::list<OV_Source*>& sources() const = 0;
    virtual OV_Source* sourceById(MediaID id) const = 0;
    // Calls f with the source of that identifier; false when there is none.
    virtual bool hasSource(MediaID id, const std::function<void(OV_Source&)>& f) const = 0;
    // The sequence shown on the outputs, as last reported.
    virtual SceneID displayedSequence() const = 0;
    virtual bool sequenceExists(SceneID scene) const = 0;
    // Whether the sequence's scene runs a transition its settings define.
    virtual bool transitionRunning(SceneID scene) const = 0;

    virtual bool playerExists(const ConnectedPlayer& player) const = 0;
    // The group object of a player; its object is null when there is none.
    virtual PlayerObject playerObject(const ConnectedPlayer& player) const = 0;
    // What a player's group object (one playerObject gave) reads now.
    virtual PlayerObject readPlayerObject(QObject* object) const = 0;
    // While context lives: going runs once when the group object is about to
    // be deleted, visibilityChanged each time it is shown or hidden.
    virtual void followPlayerObject(QObject* object, QObject* context,
                                    std::function<void(const GroupObject&)> going,
                                    std::function<void()> visibilityChanged) const = 0;

protected:
    SourceHost() = default;
    SourceHost(const SourceHost&) = delete;
    SourceHost& operator=(const SourceHost&) = delete;
    ~SourceHost() = default;

};

} // namespace OV2
