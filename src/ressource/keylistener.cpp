/*
 * Watches the application's key events and emits a signal for each new press of Backspace or
 * Delete.
 */
#include "src/ressource/keylistener.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyListener& KeyListener::instance()
{
    static KeyListener listener;
    return listener;
}

KeyListener::KeyListener()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool KeyListener::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The trail is asked first, for releases and other keys too, so that it records every key
        // event and compares with the latest one.
        if (!m_trail.seenAgain(key) && event->type() == QEvent::KeyPress && !key->isAutoRepeat() && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete))
            emit deleteKeyPressed();
    }
    return false;
}
