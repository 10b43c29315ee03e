#pragma once

// Constants the output set-up's views share ("OutputSharedConstants" in QML).

#include "app/outputs/destination.h"

#include <QObject>
#include <QVariant>

namespace OV2 {

class OutputSharedConstants : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString noDisplayId READ noDisplayId CONSTANT)
    Q_PROPERTY(QVariant noDisplayDestination READ noDisplayDestination CONSTANT)

public:
    using QObject::QObject;

    QString noDisplayId() const { return Destination::noDisplayId(); }
    QVariant noDisplayDestination() const { return Destination::noDisplay().toVariant(); }
};

} // namespace OV2
