#pragma once

// Escape in the main window hides the screen identification of the output
// set-up while it is shown; any other key goes on as usual.

#include <QObject>

namespace OV2 {

class DisplayIdentificatorCloser : public QObject
{
    Q_OBJECT
public:
    // The one closer, made on first use.
    static DisplayIdentificatorCloser* instance();

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace OV2
