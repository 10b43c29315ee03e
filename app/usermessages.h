#pragma once

// The message and question boxes any floor may ask for. A request is a
// record (DialogChoiceParameters); it passes the remembered "Don't show this
// again" and the interceptor, then goes to the presenter installed last,
// which shows it. The shell installs the presenter; code below the views
// asks through these functions and never names the dialog's class.

#include <functional>

namespace OV2 {

struct DialogChoiceParameters;

class UserMessages
{
public:
    // Removes itself wherever it stands among the installed presenters.
    virtual ~UserMessages();

    // The presenter installed last and not yet removed, or nullptr.
    static UserMessages* existing();
    // Makes presenter the one existing() gives, until it is removed; the one
    // before it comes back then.
    static void install(UserMessages* presenter);
    static void remove(UserMessages* presenter);

    // Shows the dialog the record describes; called on the GUI thread. A
    // modal dialog returns when it is closed.
    virtual void present(const DialogChoiceParameters& parameters) = 0;

protected:
    UserMessages() = default;
};

// Shows the dialog that the record describes. Posts a copy of the record to
// the GUI thread and returns at once when called from another thread; shows
// nothing (and runs no callback) when the record's don't-show-again key is
// already set, or when no presenter is installed (the request is logged).
// A modal dialog returns when it is closed.
void showDialogChoice(const DialogChoiceParameters& parameters);

// When set, every dialog request is handed to the interceptor first; the
// dialog is shown only when it returns true. An empty function removes it.
void setDialogChoiceInterceptor(std::function<bool(const DialogChoiceParameters&)> interceptor);

// True when modal dialogs must not block: the setting "headless" is on or
// ORVANE_NO_MODAL_DIALOGS=1. Such dialogs are then shown without blocking
// and answered at once.
bool dialogsAreNonInteractive();

} // namespace OV2
