#include "app/textinputwitness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>

namespace OV2 {

TextInputWitness::TextInputWitness()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        setIsTextInputActive(takesText(QGuiApplication::focusObject()));
        connect(app, &QGuiApplication::focusObjectChanged, this,
                [this](QObject* focus) { setIsTextInputActive(takesText(focus)); });
    }
    markAsInitialized();
}

void TextInputWitness::setIsTextInputActive(bool active)
{
    if (m_isTextInputActive == active)
        return;
    m_isTextInputActive = active;
    emit isTextInputActiveChanged();
}

bool TextInputWitness::takesText(QObject* focusObject)
{
    if (!focusObject)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focusObject, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace OV2
