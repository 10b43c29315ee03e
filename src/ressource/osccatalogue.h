#pragma once

// The OSC manager's door to the fixed address catalogue: every message that
// learning did not take goes to dispatch, and a command's feedback asks it
// for the catalogue's own addresses of that command. The manager works
// without one (nothing is dispatched, no extra address is fed back).

#include "src/ressource/oscpacket.h"

#include <QString>

#include <vector>

namespace OV2 {

class OSCCatalogue
{
public:
    // One OSC message to send: an address and its float. As the argument of
    // feedback, `address` holds the command name.
    struct FeedbackArgs
    {
        QString address;
        float value = 0.0f;
    };

    virtual ~OSCCatalogue() = default;

    // Whether at least one entry matched the message's address.
    virtual bool dispatch(const OSCPacket::Message& message) = 0;
    // The catalogue's messages for the command's new value, in order.
    virtual std::vector<FeedbackArgs> feedback(const FeedbackArgs& command) = 0;
};

} // namespace OV2
