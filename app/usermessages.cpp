/*
 * Takes a dialog request from whichever thread asks to the presenter installed last.
 * showDialogChoice brings the call to the GUI thread, lets the remembered choice and then the
 * interceptor stop it, and only then looks for a presenter. The presenters stand in a vector
 * without a lock, while the interceptor has a mutex because it may be set from another thread.
 */
#include "app/usermessages.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

namespace OV2 {

namespace {

// GUI thread only: requests from other threads are posted there first.
std::vector<UserMessages*>& installedPresenters()
{
    static std::vector<UserMessages*> presenters;
    return presenters;
}

std::mutex s_interceptorMutex;
std::function<bool(const DialogChoiceParameters&)> s_interceptor;

bool interceptorAllows(const DialogChoiceParameters& parameters)
{
    std::function<bool(const DialogChoiceParameters&)> interceptor;
    {
        // Held just for the copy: an interceptor that asks for another dialog or replaces itself
        // would otherwise lock the same mutex twice.
        std::lock_guard<std::mutex> lock(s_interceptorMutex);
        interceptor = s_interceptor;
    }
    return !interceptor || interceptor(parameters);
}

} // namespace

UserMessages::~UserMessages()
{
    remove(this);
}

UserMessages* UserMessages::existing()
{
    const std::vector<UserMessages*>& presenters = installedPresenters();
    return presenters.empty() ? nullptr : presenters.back();
}

void UserMessages::install(UserMessages* presenter)
{
    if (!presenter)
        return;
    // Taken out first, so a presenter stands here once and moves to the end: with A, B installed,
    // installing A again gives B, A.
    remove(presenter);
    installedPresenters().push_back(presenter);
}

void UserMessages::remove(UserMessages* presenter)
{
    std::vector<UserMessages*>& presenters = installedPresenters();
    presenters.erase(std::remove(presenters.begin(), presenters.end(), presenter), presenters.end());
}

void setDialogChoiceInterceptor(std::function<bool(const DialogChoiceParameters&)> interceptor)
{
    std::lock_guard<std::mutex> lock(s_interceptorMutex);
    s_interceptor = std::move(interceptor);
}

bool dialogsAreNonInteractive()
{
    return qgetenv("ORVANE_NO_MODAL_DIALOGS") == "1" || currentSettings().headless();
}

void showDialogChoice(const DialogChoiceParameters& parameters)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        // The record is captured by value, since the caller's may be gone when the posted call
        // runs.
        postToGuiThread([parameters]() { showDialogChoice(parameters); });
        return;
    }

    // A remembered "Don't show this again": nothing is shown and no callback
    // runs; callers apply their remembered choice themselves.
    if (parameters.useDontShowAgain && currentSettings().dontShowAgain(parameters.dontShowAgainKey))
        return;
    if (!interceptorAllows(parameters))
        return;
    UserMessages* presenter = UserMessages::existing();
    if (!presenter) {
        qWarning().noquote() << "Dialog not shown (nothing presents dialogs): " + parameters.title;
        return;
    }
    presenter->present(parameters);
}

} // namespace OV2
