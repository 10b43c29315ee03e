#pragma once

// The device settings dialogs of the protocols of a list (ProtocolList), as
// their page rows name them (see controllersettingsrow.h), in list order:
// what the program's start-up applies and what the Controllers menu offers.

#include "app/Binding/bindinginterface.h"
#include "app/controllersettingsrow.h"
#include "src/ressource/protocolrow.h"

#include <QString>

#include <functional>
#include <type_traits>

class QDialog;
class QMenu;
class QWidget;

namespace OV2 {

class GLManager;

namespace detail {
template<class Row, class = void>
struct SettingsDialogOf
{
    using type = void;
};
template<class Row>
struct SettingsDialogOf<Row, std::void_t<typename Row::SettingsDialog>>
{
    using type = typename Row::SettingsDialog;
};
} // namespace detail

// The protocol's device settings dialog; void when it has none.
template<class Record>
using SettingsDialogOf = typename detail::SettingsDialogOf<BindingPageRow<Record>>::type;

// f(ProtocolTag<Record>(), static_cast<Dialog*>(nullptr)) for each protocol
// of List with a settings dialog, in list order.
template<class List, class F>
void forEachSettingsDialog(F&& f)
{
    List::forEach([&f](auto tag) {
        using Dialog = SettingsDialogOf<typename decltype(tag)::type>;
        if constexpr (!std::is_void_v<Dialog>)
            f(tag, static_cast<Dialog*>(nullptr));
    });
}

// Each protocol's stored device settings handed to the render side.
template<class List>
void startControllerSettings(GLManager& manager)
{
    forEachSettingsDialog<List>([&manager](auto, auto* dialog) {
        std::remove_pointer_t<decltype(dialog)>::startUp(manager);
    });
}

// A menu item opening a protocol's settings: the protocol's page of the
// Controls window when there is one, else the window's one dialog named
// names.dialogName, made by make on first use and shown again after load.
struct ControllerSettingsAction
{
    ControllerSettingsNames names;
    LearnProtocol protocol;
    std::function<QDialog*(GLManager* manager, QWidget* window)> make;
    std::function<void(QDialog* dialog)> load;
};
void addControllerSettingsAction(QMenu* menu, QWidget* window, GLManager* manager,
                                 const ControllerSettingsAction& action);

// Each protocol's settings item, in list order.
template<class List>
void addControllerSettingsActions(QMenu* menu, QWidget* window, GLManager* manager)
{
    forEachSettingsDialog<List>([=](auto tag, auto* dialog) {
        using Dialog = std::remove_pointer_t<decltype(dialog)>;
        addControllerSettingsAction(
            menu, window, manager,
            {Dialog::names, ProtocolRow<typename decltype(tag)::type>::protocol,
             [](GLManager* gl, QWidget* parent) -> QDialog* { return new Dialog(gl, parent); },
             [](QDialog* shown) { static_cast<Dialog*>(shown)->load(); }});
    });
}

} // namespace OV2
