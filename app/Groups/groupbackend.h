#pragma once

// The QML face of one group: the layers and properties panels read and write
// the group through its properties, the effects panels reach its effects
// backend through it, and the sequence gathers its bindable actions. It
// owns the effects backend, the post-shader list, the opacity parameter and
// the group's bindable Select action. GUI thread.

#include "app/sharedconstants.h"
#include "src/core/base/guiknowntext.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class AbstractGroupObject;
class AnimableParameterBackend;
class AnimableParameterClientWrapper;
class AssignableAction;
class AssignableInterfaceBase;
struct BindingDescription;
template<class ActionEnum>
class AssignableInterface;
class GroupEffectsBackend;
class PostshaderListBackend;

class GroupBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int order READ order WRITE setOrder NOTIFY orderChanged)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool folded READ folded WRITE setFolded NOTIFY foldedChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool masksFolded READ masksFolded WRITE setMasksFolded NOTIFY masksFoldedChanged)
    Q_PROPERTY(bool masksLocked READ masksLocked WRITE setMasksLocked NOTIFY masksLockedChanged)
    Q_PROPERTY(bool masksVisible READ masksVisible WRITE setMasksVisible NOTIFY masksVisibleChanged)
    Q_PROPERTY(bool shapesFolded READ shapesFolded WRITE setShapesFolded NOTIFY shapesFoldedChanged)
    Q_PROPERTY(bool shapesLocked READ shapesLocked WRITE setShapesLocked NOTIFY shapesLockedChanged)
    Q_PROPERTY(bool shapesVisible READ shapesVisible WRITE setShapesVisible NOTIFY shapesVisibleChanged)
    Q_PROPERTY(bool showSublists READ showSublists NOTIFY showSublistsChanged)
    Q_PROPERTY(int blendMode READ blendMode WRITE setBlendMode NOTIFY blendModeChanged)
    Q_PROPERTY(OV2::AnimableParameterBackend* opacity READ opacity CONSTANT)
    Q_PROPERTY(bool msaaCorrection READ msaaCorrection WRITE editMsaaCorrection NOTIFY msaaCorrectionChanged)
    Q_PROPERTY(bool shadersClipped READ shadersClipped WRITE editShadersClipped NOTIFY shadersClippedChanged)
    Q_PROPERTY(bool effectsClipped READ effectsClipped WRITE editEffectsClipped NOTIFY effectsClippedChanged)
    Q_PROPERTY(OV2::PostshaderListBackend* postshadersListBackend READ postshadersListBackend CONSTANT)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface CONSTANT)

public:
    GroupBackend(OV_GroupContent* group, std::list<AbstractGroupObject*>* shapes);
    ~GroupBackend() override;

    OV_GroupContent* group() const { return m_group; }
    GroupEffectsBackend* groupEffectsBackend() const { return m_effects; }
    // "<sequence name> / <group name>". Off the GUI thread (a controller's
    // feedback names its action on the render thread), the prefix as the GUI
    // thread last made it: the sequence list and both names are the GUI
    // thread's.
    QString learnablePrefix() const;
    // GUI thread: the prefix other threads read, from the sequence's name
    // (given when the group is placed and at each rename of the sequence)
    // and the group's own.
    void setKnownSequenceName(const QString& name);
    void refreshKnownPrefix();

    int order() const;
    void setOrder(int order);
    int id() const;
    // The operator's writes of the name, the colour and the render-group
    // properties below, and the panel's edits of the opacity, are one undo
    // step each.
    QString name() const;
    void setName(const QString& name);
    QColor color() const;
    void setColor(const QColor& color);
    bool folded() const;
    void setFolded(bool folded);
    bool masksFolded() const;
    void setMasksFolded(bool folded);
    bool shapesFolded() const;
    void setShapesFolded(bool folded);

    // Computed from the objects.
    bool locked() const;
    bool masksLocked() const;
    bool shapesLocked() const;
    bool visible() const;
    bool masksVisible() const;
    bool shapesVisible() const;
    // Written through the layers panel's controller.
    void setLocked(bool locked);
    void setMasksLocked(bool locked);
    void setShapesLocked(bool locked);
    void setVisible(bool visible);
    void setMasksVisible(bool visible);
    void setShapesVisible(bool visible);
    bool showSublists() const;

    int blendMode() const;
    void setBlendMode(int mode);
    bool msaaCorrection() const;
    // The three flags' writes are undo steps of the group, applied through
    // its effects; the notify signal comes when the render side has them.
    void editMsaaCorrection(bool on);
    bool shadersClipped() const;
    void editShadersClipped(bool on);
    bool effectsClipped() const;
    void editEffectsClipped(bool on);

    AnimableParameterBackend* opacity() const { return m_opacity; }
    AnimableParameterClientWrapper* opacityParameter() const { return m_opacityWrapper; }
    // The opacity the render group holds; 100 without scene or render group.
    float currentOpacity() const;
    // Made when first asked for (the properties panel, a post-shader added,
    // a record that holds some): most groups never have one.
    PostshaderListBackend* postshadersListBackend() const;
    // The list when it was made, null otherwise: no group asks for it to be.
    PostshaderListBackend* madePostshadersList() const { return m_postshaders; }
    AssignableInterfaceBase* assignableInterface() const;
    // The group's bindable actions: the post-shaders', the opacity's, then
    // the Select action.
    std::vector<BindingDescription> bindingDescriptions() const;

    // The effects backend tells of render-group properties the render side
    // applied: 0 blend mode, 1 MSAA correction, 2 effects clipped, 3 shaders
    // clipped.
    void onRenderGroupPropertyChanged(int property, int value);
    // The Select action's handler, from any thread.
    void triggerSelect();
    // Controls bound to Select light up while the group is the current one
    // of its sequence: the sequence sends 1 when it becomes current, 0 when
    // it stops being so.
    void showCurrent(bool current);

signals:
    void orderChanged(int order);
    void nameChanged(QString name);
    void colorChanged(QColor color);
    void foldedChanged(bool folded);
    void lockedChanged(bool locked);
    void visibleChanged(bool visible);
    void masksFoldedChanged(bool masksFolded);
    void masksLockedChanged(bool masksLocked);
    void masksVisibleChanged(bool masksVisible);
    void shapesFoldedChanged(bool shapesFolded);
    void shapesLockedChanged(bool shapesLocked);
    void shapesVisibleChanged(bool shapesVisible);
    void showSublistsChanged(bool showSublists);
    void blendModeChanged(int blendMode);
    void msaaCorrectionChanged(bool msaaCorrection);
    void shadersClippedChanged(bool clipped);
    void effectsClippedChanged(bool clipped);

public slots:
    void previewBlendMode(int blendMode);
    void openPropertiesPresetsMenuAt(QPoint coords);
    void openGlobalPresetsMenuAt(QPoint coords);

private:
    // "<sequence name> / <group name>" while the group lives, then empty.
    std::function<QString()> learnablePrefixFunction() const;
    // Keeps an action's name in step with the group's.
    std::function<void(AssignableAction*)> renamer() const;

    OV_GroupContent* m_group = nullptr;
    GroupEffectsBackend* m_effects = nullptr;
    mutable PostshaderListBackend* m_postshaders = nullptr;
    AnimableParameterBackend* m_opacity = nullptr;
    AnimableParameterClientWrapper* m_opacityWrapper = nullptr;
    AssignableInterface<SharedConstants::GroupAction>* m_interface = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_knownSequenceName;
    GuiKnownText m_knownPrefix;
};

} // namespace OV2
