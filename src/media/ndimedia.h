#pragma once

// An NDI input; NDI reception is not part of this build (see UnavailableMedia).

#include "src/media/unavailablemedia.h"

namespace OV2 {

class NDIMedia : public UnavailableMedia
{
    Q_OBJECT

public:
    NDIMedia();
    ~NDIMedia() override;

    void setSenderName(const QString& name);
    const QString& senderName() const { return m_senderName; }

private:
    QString m_senderName;
};

} // namespace OV2
