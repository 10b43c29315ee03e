#pragma once

// Where an output display sends its image: a screen, a DeckLink card or no
// output at all, with whether that place is available now.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace OV2 {

struct Destination
{
    // The QML constants name the types.
    enum Type : quint32 { normalType = 0, spoutsyphonType = 1, ndiType = 2, noDisplayType = 3, deckLinkType = 4 };

    quint32 type = noDisplayType;
    QString id;
    bool active = false;

    Destination() = default;
    Destination(quint32 t, QString i, bool a) : type(t), id(std::move(i)), active(a) {}

    // {3, "(no display)", true}.
    static Destination noDisplay();
    static QString noDisplayId(); // "(no display)"

    // {"type": int, "id": string, "active": bool}.
    QVariantMap toVariant() const;
    // The three keys from a map; the no-display destination when one lacks.
    static Destination fromVariant(const QVariant& value);

    friend bool operator==(const Destination& a, const Destination& b)
    {
        return a.type == b.type && a.id == b.id && a.active == b.active;
    }
    friend bool operator!=(const Destination& a, const Destination& b) { return !(a == b); }
};

} // namespace OV2

Q_DECLARE_METATYPE(OV2::Destination)
