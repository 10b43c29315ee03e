#pragma once

// Records the message dialogs the code under test asks for, without showing
// any of them.

#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"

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

} // namespace OV2::test
