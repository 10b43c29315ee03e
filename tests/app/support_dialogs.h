#pragma once

// Records the message dialogs the code under test asks for, without showing
// any of them.

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/usermessages.h"

#include <vector>

namespace OV2::test {

class DialogRecorder
{
public:
    DialogRecorder()
    {
        OV2::setDialogChoiceInterceptor([this](const OV2::DialogChoiceParameters& p) {
            requests.push_back(p);
            return false;
        });
    }
    ~DialogRecorder() { OV2::setDialogChoiceInterceptor({}); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    std::vector<OV2::DialogChoiceParameters> requests;
};

// The session's dialogs (the welcome, the crash report prompt) go to
// showDialogChoice while it lives, as the start-up has them.
class SessionDialogsShown
{
public:
    SessionDialogsShown() { OV2::setSessionDialogPresenter(&OV2::showDialogChoice); }
    ~SessionDialogsShown() { OV2::setSessionDialogPresenter({}); }
    SessionDialogsShown(const SessionDialogsShown&) = delete;
    SessionDialogsShown& operator=(const SessionDialogsShown&) = delete;
};

} // namespace OV2::test
