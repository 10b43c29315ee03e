#pragma once

// A computer key bound to an action: a Qt key code, -1 for none.

#include "src/ressource/protocolrow.h"

#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace OV2 {
namespace binding {

struct Key
{
    float min = 0.0f;
    float max = 1.0f;
    bool forceToggle = true;
    int key = -1;

    Key() = default;
    // The protocol data alone, with the protocol's default range and toggle.
    explicit Key(int data) : key(std::move(data)) {}
    // Learned again: range and toggle kept from the existing record.
    Key(const Key& from, int data) : min(from.min), max(from.max), forceToggle(from.forceToggle), key(std::move(data)) {}
    Key(const Key&) = default;
    Key& operator=(const Key&) = default;

    bool operator==(const Key& o) const
    {
        return min == o.min && max == o.max && forceToggle == o.forceToggle && key == o.key;
    }
    bool operator!=(const Key& o) const { return !(*this == o); }

    // What the binding overlays and the bindings dialog show.
    QString text() const
    {
        if (*this == Key())
            return QString();
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
};

} // namespace binding

class KeyboardInput;
struct KeyboardInputTraits;
class KeyboardManager;

// The record's part of a saved binding.
struct KeyBindingPart
{
    std::optional<binding::Key> key;
};

template<>
struct ProtocolRow<binding::Key>
{
    using Slot = KeyBindingPart;
    using Input = KeyboardInput;
    using Traits = KeyboardInputTraits;
    using Manager = KeyboardManager;
    static void endOtherLearning();
    static void stopLearning();
    static void connectLearned(QObject* context, std::function<void(const binding::Key&)> learned);
    static constexpr ControllerDoorNames doors = {"GLManager::addKeyboardInputCallback", "GLManager::startKeyboardLearning",
                                                         "GLManager::setKeyboardBinding", "GLManager::resetKeyboardBinding", true, true};
    static constexpr auto part = &Slot::key;
    static constexpr LearnProtocol protocol = LearnProtocol::Keyboard;
    static constexpr const char* learnColor = "#0099ff";
    static constexpr const char* xmlProperties = "bindingPropertiesKeyboard";
    template<class Get>
    static bool readXml(Get& reader, binding::Key& record)
    {
        if (!reader.find(QStringLiteral("key")))
            return false;
        record.key = reader.getInt(0);
        return true;
    }
    template<class Put>
    static void writeXml(Put& put, const binding::Key& record)
    {
        put.putInt(QStringLiteral("key"), record.key);
    }
};

} // namespace OV2
