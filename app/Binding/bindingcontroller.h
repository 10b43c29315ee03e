#pragma once

// Ties the bindable actions of the user interface to the protocol managers:
// hands out the process-wide action ids and keeps the interface of each,
// binds controller events to actions (learned or saved), removes bindings,
// and sends value changes of bound actions back to MIDI and OSC. In QML the
// singleton "BindingController" drives the learn overlays.
//
// GUI thread, except the binding tasks it posts to the render thread and
// the feedback, which any thread sends where it changed the value. Its lock
// guards the interfaces; when nested, locks are taken in the order sequence
// manager, binding controller, protocol manager, and no wait for the render
// thread happens under it.

#include "src/core/base/threadawaremutex.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/binding.h"
#include "src/ressource/midimessageinfo.h"

#include <QColor>
#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace OV2 {

class ConnectionsManager;
class GLManager;
class RangedSettings;
class Ressource;
enum class LearnProtocol : int;

// The rows that list the actions' bindings, one per action and protocol:
// the bindings dialog's pages, which sit above the controller and install
// themselves here while they exist. GUI thread.
class ActionBindingRows
{
public:
    virtual ~ActionBindingRows() = default;
    // A row for the action's new binding of the protocol of the one part
    // `record` has; range: the action's, or null.
    virtual void addActionRow(int actionId, const QString& command, const Binding& record,
                              const RangedSettings* range) = 0;
    // The action's row of the protocol of record's one part shows it;
    // without a row, nothing happens.
    virtual void updateActionRow(int actionId, const Binding& record) = 0;
    // The action's rows of that protocol go.
    virtual void removeRowsOfAction(LearnProtocol protocol, int actionId) = 0;
    // The rows a saved binding of the command showed while no action had
    // that command go.
    virtual void removeMissingRows(const QString& command) = 0;
};

class BindingController : public QObject, public BindingControllerBase
{
    Q_OBJECT
    Q_PROPERTY(QColor overlayColor READ overlayColor NOTIFY overlayColorChanged)
    Q_PROPERTY(bool learningActive READ learningActive NOTIFY learningActiveChanged)
    Q_PROPERTY(bool hasActiveLearningAction READ hasActiveLearningAction NOTIFY hasActiveLearningActionChanged)

public:
    // Always called once, on the GUI thread: whether the binding is in place.
    using Done = std::function<void(bool bound)>;

    // Created on first use and installed as the binding side; destroyed at exit.
    static BindingController& instance();
    ~BindingController() override;

    // The render side to post to, asked anew at every use (by default the
    // main window's GL manager).
    void setGLManagerSource(std::function<GLManager*()> source);
    // That render side now (null when none).
    GLManager* renderSide() const { return gl(); }
    // The rows the controller keeps in step (null: none, the default);
    // whoever installs them takes them out before they go.
    void setActionBindingRows(ActionBindingRows* rows) { m_rows = rows; }
    ActionBindingRows* actionBindingRows() const { return m_rows; }
    // The protocol managers' learn signals reach the controller; once.
    void connectProtocolManagers();
    // ---- Actions.
    std::vector<int> registerInterface(AssignableInterfaceBase* interface) override;
    void removeInterfaceBindings(AssignableInterfaceBase* interface) override;
    void restorePendingBindings(AssignableInterfaceBase* interface) override;
    bool hasAction(int actionId) const;
    // Every action id held, in ascending order.
    std::vector<int> actionIds() const;
    // Null when the id is not held.
    AssignableAction* assignableAction(int actionId) const;
    Binding getBinding(int actionId) override;
    QString bindingText(int actionId) override;

    // ---- Learning.
    void focusLearning(int actionId) override;
    int activeActionId() const override { return m_activeActionId.load(); }
    void clearActiveLearningAction();
    // The record bound to the action, through its protocol's manager (any
    // record of ControllerProtocolList); the named ones are the same.
    template<class Record>
    void learn(const Record& record, int actionId, Done done);
    void learnKey(const binding::Key& record, int actionId, Done done);
    void learnMidi(const binding::MIDI& record, int actionId, Done done);
    void learnOsc(const binding::OSC& record, int actionId, Done done);
    void learnArtnet(const binding::Artnet& record, int actionId, Done done);
    void removeKeyboardBinding(int actionId);
    void removeMidiBinding(int actionId);
    void removeOscBinding(int actionId);
    void removeArtnetBinding(int actionId);
    // The action's binding of that protocol goes (nothing for a protocol
    // outside the program's list).
    void removeProtocolBinding(LearnProtocol protocol, int actionId);

    // ---- Saved bindings.
    // Every present part of the binding, bound to the action; done(true)
    // once all are in place, done(false) when one could not be.
    void applyBinding(const Binding& binding, int actionId, Done done);
    void applyBindings(std::vector<Binding> bindings, std::function<void(std::vector<Binding> unmatched)> done) override;

    // ---- Feedback, sent on the calling thread (any) with no hop: the
    // action's range and command name are read under the lock, which the
    // sending does not hold. OSC's catalogue messages are made on the GUI
    // thread (queued there from another).
    void feedback(int actionId, const QVariant& value) override;
    void valueFeedback(int actionId, const QVariant& value) override;
    // The value to the action's OSC address alone (a sequence's 0/1 state).
    void oscFeedback(int actionId, const QVariant& value);
    // A LED value (0..127) as it is to the MIDI control bound to the action
    // (a sequence's state, in the colours of its pad).
    void ledFeedback(int actionId, int ledValue);

    // Set when the main window really closes: controller values no longer
    // reach actions. Any thread.
    void setShuttingDown(bool shuttingDown) { m_shuttingDown.store(shuttingDown); }
    bool isShuttingDown() const { return m_shuttingDown.load(); }
    // Whether controller values are dropped now (learn mode or closing).
    bool dropsControllerValues() const;

    QColor overlayColor() const;
    bool learningActive() const;
    bool hasActiveLearningAction() const { return activeActionId() != 0; }
    ConnectionsManager& connectionsManager() { return *m_connections; }

public slots:
    void updateLearningState();

signals:
    void overlayColorChanged();
    void learningActiveChanged();
    void hasActiveLearningActionChanged();

private slots:
    // What each protocol's manager announced for learning, bound to the
    // active action; connectProtocolManagers reaches the same through each
    // protocol's row.
    void onKeyReceived(int key);
    void onMidiMessageReceived(const OV2::MidiMessageInfo& info);
    void onOscAddressReceived(const QString& address);
    void onArtnetChannelReceived(int channel);

private:
    BindingController();
    // Backspace or Delete while learning (the keyboard manager's report).
    void onDeletePressed();
    GLManager* gl() const;
    template<class Record>
    void onLearned(const Record& record);
    template<class T>
    void removeBinding(int actionId);
    template<class T>
    void removeBindingOf(int actionId, AssignableAction* action);
    template<class T>
    void onInputCreated(int actionId, Ressource* ressource, RessourceID ressourceId, const T& record);
    template<class T>
    void onInputUpdated(int actionId, const T& record);
    void notifyBindingText(int actionId);
    template<class Send>
    void sendFeedback(int actionId, Send send);

    std::unique_ptr<ConnectionsManager> m_connections;
    ActionBindingRows* m_rows = nullptr;
    std::map<int, AssignableInterfaceBase*> m_interfaces;
    int m_nextId = 1;
    std::atomic<int> m_activeActionId{0};
    std::atomic<bool> m_shuttingDown{false};
    bool m_protocolsConnected = false;
    std::function<GLManager*()> m_glManager;
    mutable ThreadAwareMutex m_mutex{LockRank::BindingController};
};

} // namespace OV2
