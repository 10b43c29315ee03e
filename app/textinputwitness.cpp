/*
 * Follows the application's focus object and publishes one flag that says whether typed keys
 * belong to it. Each focus change is judged by `takesTyping()`, which asks the object itself
 * first, then its focus proxy, then looks at the kind of widget and window.
 */
#include "app/textinputwitness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>

namespace OV2 {

namespace {

bool takesText(QObject* object)
{
    // An object that does not answer leaves the value invalid, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(object, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool searchesAsTyped(const QWidget* widget)
{
    if (qobject_cast<const QAbstractItemView*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    // An editable combo box is not counted here, since it already answers the input method query.
    return combo && !combo->isEditable();
}

bool inDialogOrPopup(const QWidget* widget)
{
    const Qt::WindowType type = widget->window()->windowType();
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup;
}

} // namespace

TextInputWitness::TextInputWitness()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The signal reports later changes only, so the present focus is read once. Without a GUI
        // application the flag stays false until someone sets it.
        setTextInputActive(takesTyping(QGuiApplication::focusObject()));
        connect(app, &QGuiApplication::focusObjectChanged, this,
                [this](QObject* focus) { setTextInputActive(takesTyping(focus)); });
    }
    markAsInitialized();
}

void TextInputWitness::setTextInputActive(bool active)
{
    if (m_isTextInputActive == active)
        return;
    m_isTextInputActive = active;
    emit isTextInputActiveChanged();
}

bool TextInputWitness::takesTyping(QObject* focusObject)
{
    if (!focusObject)
        return false;
    if (takesText(focusObject))
        return true;
    const auto* widget = qobject_cast<const QWidget*>(focusObject);
    if (!widget)
        return false;
    // A completer's list is a popup window of its own whose focus proxy is
    // its field: the focus object while it is open.
    if (QWidget* field = widget->focusProxy(); field && takesTyping(field))
        return true;
    return searchesAsTyped(widget) && inDialogOrPopup(widget);
}

} // namespace OV2
