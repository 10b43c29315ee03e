#pragma once

// Reports a press of Backspace or Delete anywhere in the application (not
// its repeats), once per key press, so that the protocols' learning can be
// cleared or stopped. The listener only watches: every event goes on.

#include "src/ressource/keyeventtrail.h"

#include <QObject>

class KeyListener : public QObject
{
    Q_OBJECT

public:
    // Made on first use, on the GUI thread, and installed as a filter of the
    // application object.
    static KeyListener& instance();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void deleteKeyPressed();

private:
    KeyListener();

    OV2::KeyEventTrail m_trail;
};
