#pragma once

// A protocol's device settings dialog, as the program's start-up and the
// Controllers menu see it. A protocol with device settings names its dialog
// in its page row (BindingPageRow<Record>::SettingsDialog, complete where
// the page row is); the dialog declares, beside its form:
//
//   static constexpr ControllerSettingsNames names;  its menu item and its
//                                  object name (see below)
//   static void startUp(GLManager& manager);  the stored settings handed to
//                                  the render side as the program starts
//   Dialog(GLManager* manager, QWidget* parent); void load();  made once per
//                                  window, and shown again with the stored
//                                  settings
//
// The walks over a protocol list are in controllersettingsdialogs.h.

namespace OV2 {

// The dialog's item of the Controllers menu (text and object name) and the
// dialog's own object name, by which its window finds its one dialog of the
// kind.
struct ControllerSettingsNames
{
    const char* menuText;
    const char* actionName;
    const char* dialogName;
};

} // namespace OV2
