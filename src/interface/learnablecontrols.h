#pragma once

// The Qt widgets an operator can bind to controllers: each is its Qt class
// plus the four protocol learnables of one command name. The control knows
// its value range, and sends every change of its value to the MIDI and OSC
// controllers bound to it (feedback). Panels register the controls under a
// learnable name (app/Binding/learnableregistration.h). GUI thread.

#include "src/interface/learnablebase.h"
#include "src/ressource/rangedsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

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

template<class M, class K, class O, class A>
class LearnableImpl : public M, public K, public O, public A
{
public:
    M& midiLearnable() { return *this; }
    K& keyboardLearnable() { return *this; }
    O& oscLearnable() { return *this; }
    A& artnetLearnable() { return *this; }
    LearnableBase::LearnableSet learnableSet()
    {
        return {static_cast<M*>(this), static_cast<K*>(this), static_cast<O*>(this), static_cast<A*>(this)};
    }
    QString command() const { return M::command(); }
    // The control's range now (null: none), owned by the caller.
    std::unique_ptr<RangedSettings> controlRange() const { return static_cast<const M*>(this)->rangedSettings(); }

    // Names the four learnables and registers the name.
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
    void setMidiCallback(LearnableBase::ConnectionRequest c) { M::setCallback(std::move(c)); }
    void setKeyboardCallback(LearnableBase::ConnectionRequest c) { K::setCallback(std::move(c)); }
    void setOscCallback(LearnableBase::ConnectionRequest c) { O::setCallback(std::move(c)); }
    void setArtnetCallback(LearnableBase::ConnectionRequest c) { A::setCallback(std::move(c)); }
    LearnableBase& learnable(LearnProtocol protocol)
    {
        switch (protocol) {
        case LearnProtocol::Midi:
            return static_cast<M&>(*this);
        case LearnProtocol::Keyboard:
            return static_cast<K&>(*this);
        case LearnProtocol::OSC:
            return static_cast<O&>(*this);
        case LearnProtocol::Artnet:
            break;
        }
        return static_cast<A&>(*this);
    }

protected:
    void feedback(float midiValue, float oscValue)
    {
        sendLearnableFeedback(static_cast<M&>(*this), static_cast<O&>(*this), midiValue, oscValue);
    }
    // MIDI, keyboard, OSC, Art-Net.
    template<class F>
    void forEach(F&& f)
    {
        f(static_cast<M&>(*this));
        f(static_cast<K&>(*this));
        f(static_cast<O&>(*this));
        f(static_cast<A&>(*this));
    }
};

using LearnableControl = LearnableImpl<MidiLearnable, KeyboardLearnable, OSCLearnable, ArtnetLearnable>;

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
