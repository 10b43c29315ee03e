#pragma once

// The Qt widgets an operator can bind to controllers: each is its Qt class
// plus one learnable per controller protocol, all of one command name. The control knows
// its value range, and sends every change of its value to the MIDI and OSC
// controllers bound to it (feedback). Panels register the controls under a
// learnable name (app/Binding/learnableregistration.h). GUI thread.

#include "src/core/base/ovcheck.h"
#include "src/interface/learnablebase.h"
#include "src/ressource/binding.h"
#include "src/ressource/rangedsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <tuple>

namespace OV2 {

// Sends a control's new value to its controllers, at once from the GUI
// thread: OSC unless it is the address being received, MIDI when the control
// has a MIDI binding.
void sendLearnableFeedback(LearnableBase& midi, LearnableBase& osc, float midiValue, float oscValue);
// The OSC half of it alone.
void sendLearnableOscFeedback(LearnableBase& osc, float value);

// A value v of a control with bounds minimum..maximum, normalised by the
// learnable's binding range when it has one.
float learnableValue(const LearnableBase& learnable, float v, float minimum, float maximum);

// A control's learnables, one per protocol of the list.
template<class List>
class LearnableImpl;

template<class... Records>
class LearnableImpl<ProtocolList<Records...>> : public ProtocolLearnable<Records>...
{
    using First = ProtocolLearnable<std::tuple_element_t<0, std::tuple<Records...>>>;

public:
    using Protocols = ProtocolList<Records...>;

    template<class Record>
    ProtocolLearnable<Record>& learnable()
    {
        return *this;
    }
    // The control's learnable of the protocol; the first one, with a check
    // message, for a protocol the control does not have.
    LearnableBase& learnable(LearnProtocol protocol)
    {
        LearnableBase* found = nullptr;
        forEach([&](LearnableBase& l) {
            if (!found && l.protocol() == protocol)
                found = &l;
        });
        if (!ov_verify(found != nullptr, OV_CHECK_MSG("src/interface/learnablecontrols", "no learnable of that protocol")))
            return static_cast<First&>(*this);
        return *found;
    }
    LearnableBase::LearnableSet learnableSet()
    {
        LearnableBase::LearnableSet set;
        forEach([&set](LearnableBase& l) { set.add(&l); });
        return set;
    }
    QString command() const { return static_cast<const First*>(this)->command(); }
    // The control's range now (null: none), owned by the caller.
    std::unique_ptr<RangedSettings> controlRange() const { return static_cast<const First*>(this)->rangedSettings(); }

    // Names the control's learnables and registers the name.
    void setCommand(const QString& name)
    {
        forEach([&name](LearnableBase& l) { l.setCommandName(name); });
        LearnableBase::registerCommand(name, learnableSet());
    }
    // A new name: re-keyed in the registry and in the pages, then the
    // binding a loaded project kept for it is applied.
    // A name another widget holds is refused: the widget keeps its name.
    void updateCommand(const QString& name)
    {
        const std::optional<QString> renamed = LearnableBase::updateCommand(learnableSet(), name);
        if (!renamed)
            return;
        const QString old = *renamed;
        forEach([&name](LearnableBase& l) { l.setCommandName(name); });
        forEach([&old, &name](LearnableBase& l) { l.commandChanged(old, name); });
        LearnableBase::restorePendingBinding(name);
    }
    // The connection request of the control's learnable of the protocol.
    void setProtocolCallback(LearnProtocol protocol, LearnableBase::ConnectionRequest c)
    {
        learnable(protocol).setCallback(std::move(c));
    }

protected:
    void feedback(float midiValue, float oscValue)
    {
        sendLearnableFeedback(learnable(LearnProtocol::Midi), learnable(LearnProtocol::OSC), midiValue, oscValue);
    }
    // In list order.
    template<class F>
    void forEach(F&& f)
    {
        (f(static_cast<LearnableBase&>(static_cast<ProtocolLearnable<Records>&>(*this))), ...);
    }
};

using LearnableControl = LearnableImpl<ControllerProtocolList>;

// Declares no meta-object of its own: a class derived from it has QWidget's
// meta-object as its super class.
class LearnableQWidget : public QWidget, public LearnableControl
{
public:
    explicit LearnableQWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    std::unique_ptr<RangedSettings> rangedSettings() const override { return nullptr; }
};

class LearnableCheckBox : public QCheckBox, public LearnableControl
{
    Q_OBJECT
public:
    explicit LearnableCheckBox(QWidget* parent = nullptr);
    std::unique_ptr<RangedSettings> rangedSettings() const override { return nullptr; }
};

class LearnablePushButton : public QPushButton, public LearnableControl
{
    Q_OBJECT
public:
    explicit LearnablePushButton(QWidget* parent = nullptr);
    std::unique_ptr<RangedSettings> rangedSettings() const override { return nullptr; }
};

class LearnableComboBox : public QComboBox, public LearnableControl
{
    Q_OBJECT
public:
    explicit LearnableComboBox(QWidget* parent = nullptr);
    // 0 to the item count - 1.
    std::unique_ptr<RangedSettings> rangedSettings() const override;
};

class LearnableSlider : public QSlider, public LearnableControl
{
    Q_OBJECT
public:
    explicit LearnableSlider(QWidget* parent = nullptr);
    explicit LearnableSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    // The slider's minimum to maximum, without decimals.
    std::unique_ptr<RangedSettings> rangedSettings() const override;

private:
    void onValueChanged(int value);
};

} // namespace OV2
