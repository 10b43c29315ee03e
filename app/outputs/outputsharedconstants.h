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
    Q_PROPERTY(int normalType READ normalType CONSTANT)
    Q_PROPERTY(int spoutsyphonType READ spoutsyphonType CONSTANT)
    Q_PROPERTY(int ndiType READ ndiType CONSTANT)
    Q_PROPERTY(int noDisplayType READ noDisplayType CONSTANT)
    Q_PROPERTY(int deckLinkType READ deckLinkType CONSTANT)

public:
    using QObject::QObject;

    QString noDisplayId() const { return Destination::noDisplayId(); }
    QVariant noDisplayDestination() const { return Destination::noDisplay().toVariant(); }
    int normalType() const { return Destination::normalType; }
    int spoutsyphonType() const { return Destination::spoutsyphonType; }
    int ndiType() const { return Destination::ndiType; }
    int noDisplayType() const { return Destination::noDisplayType; }
    int deckLinkType() const { return Destination::deckLinkType; }
};

} // namespace OV2
