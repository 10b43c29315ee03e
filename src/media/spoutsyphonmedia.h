#pragma once

// A Spout input; Spout does not exist on this platform (see UnavailableMedia).

#include "src/media/unavailablemedia.h"

namespace OV2 {

class SpoutSyphonMedia : public UnavailableMedia
{
    Q_OBJECT

public:
    SpoutSyphonMedia();
    ~SpoutSyphonMedia() override;

    void setSenderName(const QString& name);
    const QString& senderName() const { return m_senderName; }

private:
    QString m_senderName;
};

} // namespace OV2
