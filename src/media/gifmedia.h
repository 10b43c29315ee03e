#pragma once

// An animated GIF source; not playable in this build (see UnavailableMedia).

#include "src/media/unavailablemedia.h"

#include <string>

namespace OV2 {

class GifMedia : public UnavailableMedia
{
    Q_OBJECT

public:
    GifMedia();
    ~GifMedia() override;

    void load(const std::string& path);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace OV2
