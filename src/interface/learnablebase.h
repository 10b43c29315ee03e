#pragma once

// The part of a widget that lets the operator bind it to a controller by
// clicking it in learn mode. A learnable widget carries one learnable per
// controller protocol (MIDI, keyboard, OSC, Art-Net) sharing its command name;
// each knows the input ressource that belongs to it once connected and
// shows learn mode: an overlay in its protocol's colour over the widget,
// clicks taken by an event filter, the widget disabled.
//
// The registry (static) lists every learnable and maps each command name to
// the learnables of its widget. The application installs the hooks
// that reach the binding controller and the pending bindings of a project.
// GUI thread only; input work is posted to the render thread through the
// GL manager, binding changes come back to the GUI thread.

#include "src/core/base/ids.h"
#include "src/interface/learningoverlaywidget.h"
#include "src/ressource/controllerprotocols.h"
#include "src/ressource/learnmodeswitch.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace OV2 {

class GLManager;
class LearnableBase;
class RangedSettings;

// Intercepts the clicks of a learnable widget in learn mode.
class LearnableFilter : public QObject
{
    Q_OBJECT
public:
    explicit LearnableFilter(LearnableBase* learnable) : m_learnable(learnable) {}
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    LearnableBase* m_learnable;
};

class LearnableBase : public LearnModeSwitch::Member
{
public:
    // The page's connection request: the continuation gets the id of the
    // learnable's input ressource once it is on the render side.
    using ConnectionRequest = std::function<void(std::function<void(RessourceID)>)>;
    using RangedSettingsGetter = std::function<const RangedSettings*()>;
    // The learnables of one widget, one per protocol it has.
    struct LearnableSet
    {
        // The widget's learnable of the protocol, null when it has none.
        LearnableBase* of(LearnProtocol protocol) const
        {
            const int at = int(protocol);
            return at >= 0 && at < MaxLearnProtocols ? members[std::size_t(at)] : nullptr;
        }
        // Takes the learnable as the set's member of its protocol.
        void add(LearnableBase* learnable) { members[std::size_t(int(learnable->protocol()))] = learnable; }
        bool contains(const LearnableBase* learnable) const
        {
            return learnable && std::find(members.begin(), members.end(), learnable) != members.end();
        }
        bool operator==(const LearnableSet& o) const { return members == o.members; }

        std::array<LearnableBase*, MaxLearnProtocols> members{};
    };
    // What the application provides.
    struct Hooks
    {
        // Widget learning and action learning never run at once.
        std::function<void()> clearActiveLearningAction;
        // Applies the binding a loaded project kept for the command.
        std::function<void(const QString& command)> restorePendingBinding;
    };

    LearnableBase(LearnProtocol protocol, QColor color);
    ~LearnableBase() override;

    LearnableBase(const LearnableBase&) = delete;
    LearnableBase& operator=(const LearnableBase&) = delete;

    // A newly allocated range of the widget's values, or null.
    virtual std::unique_ptr<RangedSettings> rangedSettings() const = 0;
    QColor overlayColor() const { return m_color; }
    LearnProtocol protocol() const { return m_protocol; }

    // The connection request, set once ("Callback already set" after).
    void setCallback(ConnectionRequest callback);
    void setRemovedCallback(std::function<void()> callback) { m_removedCallback = std::move(callback); }
    void setCommandChangedCallback(std::function<void(const QString& oldName, const QString& newName)> callback)
    {
        m_commandChangedCallback = std::move(callback);
    }
    void setRangedSettingsGetter(RangedSettingsGetter getter) { m_rangedSettingsGetter = std::move(getter); }
    const RangedSettingsGetter& rangedSettingsGetter() const { return m_rangedSettingsGetter; }
    void commandChanged(const QString& oldName, const QString& newName);
    // The range of the input's binding in the control's units, kept here on
    // the GUI thread: the input's own changes on the render thread. Null
    // until the control's range is given.
    void setInputRange(const RangedSettings* controlRange);
    const RangedSettings* inputBindingRange() const { return m_bindingRange.get(); }

    void setLearning(bool on) override;
    bool isLearning() const override { return m_learning; }
    void setLearnEnabled(bool enabled);
    bool isLearnEnabled() const { return m_learnEnabled; }
    void setDisableWhileLearning(bool disable) { m_disableWhileLearning = disable; }

    QString command() const { return m_command; }
    void setCommandName(const QString& command) { m_command = command; }
    // The overlay's text, empty without overlay.
    QString bindingText() const;
    void showBindingText(const QString& text);
    LearningOverlayWidget* overlay() const { return m_overlay; }
    // The input ressource of this learnable; null until connected.
    RessourceID target() const { return m_target; }
    bool isConnecting() const { return m_connecting; }
    GLManager* glManager() const { return m_glManager; }
    void setGLManager(GLManager* manager) { m_glManager = manager; }
    // The widget this learnable belongs to (null when not a widget).
    QWidget* widget();

    // The click of learn mode: this learnable's input becomes its protocol's
    // learning target, connected first when it is not yet.
    void selectForLearning();

    // ---- Registry.
    static void setHooks(Hooks hooks);
    static void setDefaultGlManager(GLManager* manager);
    static GLManager* defaultGlManager();
    static const std::vector<LearnableBase*>& allLearnables();
    static const QHash<QString, LearnableSet>& learnCommands();
    // "Command already registered : <name>" when taken; the first stays.
    static void registerCommand(const QString& name, const LearnableSet& set);
    // Re-keys the widget's entry; returns the old name (empty when none).
    // A name another widget holds is refused ("Command already registered :
    // <name>"): both entries stay and the result is empty.
    static std::optional<QString> updateCommand(const LearnableSet& set, const QString& newName);
    // A page connected or restored the command's input: the overlays of the
    // command's learnables follow its binding, and the learnable of that
    // protocol takes the input as its own.
    static void attachInput(const QString& command, RessourceID id);
    static void clearAllTargets();
    // The same for the learnables of one protocol.
    static void clearAllTargets(LearnProtocol protocol);
    static void deselectAll();
    static void restorePendingBinding(const QString& command);

protected:
    // Subscribes the overlay to the binding changes of the input.
    void connectToInput();
    // The input becomes the learning target of the protocol's manager.
    void startLearning();

private:
    friend class LearnableFilter;
    void ensureOverlay();
    // Binding changes of input id show their text on this learnable.
    void followInput(RessourceID id);
    void followBindingRange(float minimum, float maximum);

    LearnProtocol m_protocol;
    QColor m_color;
    GLManager* m_glManager = nullptr;
    RangedSettingsGetter m_rangedSettingsGetter;
    std::unique_ptr<RangedSettings> m_actionRange;
    std::unique_ptr<RangedSettings> m_bindingRange;
    ConnectionRequest m_callback;
    RessourceID m_target;
    bool m_connecting = false;
    std::function<void()> m_removedCallback;
    std::function<void(const QString&, const QString&)> m_commandChangedCallback;
    QString m_command;
    std::unique_ptr<LearnableFilter> m_filter;
    QPointer<LearningOverlayWidget> m_overlay;
    bool m_learning = false;
    bool m_disableWhileLearning = true;
    bool m_learnEnabled = true;
    // Binding callbacks posted back find the learnable gone through it.
    std::shared_ptr<LearnableBase*> m_self;
};

// The learnable of the protocol whose binding record is Record: its colour
// and its learn-mode switch, from the protocol's row.
template<class Record>
class ProtocolLearnable : public LearnableBase
{
public:
    static constexpr LearnProtocol Protocol = ProtocolRow<Record>::protocol;
    static_assert(int(Protocol) >= 0 && int(Protocol) < MaxLearnProtocols, "a protocol's value is below MaxLearnProtocols");

    ProtocolLearnable() : LearnableBase(Protocol, QColor(QLatin1String(ProtocolRow<Record>::learnColor)))
    {
        LearnModeSwitch::of(Protocol).addInstance(this);
    }
    ~ProtocolLearnable() override { LearnModeSwitch::of(Protocol).removeInstance(this); }
    static bool isLearningActive() { return LearnModeSwitch::of(Protocol).isLearningActive(); }
    static void setLearningActive(bool on) { LearnModeSwitch::of(Protocol).setLearningActive(on); }
};

} // namespace OV2
