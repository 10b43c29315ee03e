/*
 * Builds the labels and leaves later updates to the monitor's callback or to showStatus; the
 * dialog, as parent, owns both.
 */
#include "app/controllerdialoglabels.h"

#include <QLabel>
#include <QString>

namespace OV2 {

QLabel* makeLastMessageLabel(QWidget* dialog, ControllerMonitor::Protocol protocol)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("lastMessage"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // follow calls the lambda before it returns, so the label has its text at once. The dialog as
    // context ends the updates with it.
    ControllerMonitor::instance().follow(protocol, dialog, [label](const QString& text) { label->setText(text); });
    return label;
}

QLabel* makeStatusLabel(QWidget* dialog, const QString& objectName)
{
    auto* label = new QLabel(dialog);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

void showStatus(QLabel* status, const QString& text)
{
    status->setText(text);
    status->setVisible(!text.isEmpty());
}

} // namespace OV2
