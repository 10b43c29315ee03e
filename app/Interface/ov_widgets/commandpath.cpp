#include "app/Interface/ov_widgets/commandpath.h"

#include "app/Effects/effect.h"

namespace OV2 {

namespace {

// Display fragments whose address differs from their wording, applied in
// this order, then those of the effects' rows. Plain text: none holds a
// character with a meaning of its own.
struct Rewrite
{
    const char* fragment;
    const char* path;
};

const Rewrite rewrites[] = {
    {"SelectedSeq / SelectedGroup ", "sequences/edited/groups/selected"},
    {"LFO Min", "lfo/min"},
    {"LFO Max", "lfo/max"},
    {"LFO Phase", "lfo/phase"},
    {"LFO Tempo", "lfo/tempo"},
    {"LFO Speed", "lfo/speed"},
    {"LFO Mode", "lfo/mode"},
    {"Line / Basic", "border/basic"},
    {"Line / Half", "border/half"},
    {"Line / Quarter", "border/quarter"},
    {"Line / Blinking", "border/blinking"},
    {"Filling / Snake / Double Stripes", "filling/special/doublestripes"},
};

// Pattern characters of OSC addresses, and the type-tag separator.
bool reservedInAddress(QChar c)
{
    switch (c.unicode()) {
    case '#': case '*': case '?': case '[': case ']': case '{': case '}': case ',':
        return true;
    default:
        return false;
    }
}

} // namespace

QString commandPathFromDisplayName(const QString& name)
{
    QString path = name;
    for (const Rewrite& rewrite : rewrites)
        path.replace(QLatin1String(rewrite.fragment), QLatin1String(rewrite.path), Qt::CaseSensitive);
    for (const EffectKind& kind : effectKinds)
        if (kind.displayPath)
            path.replace(QLatin1String(kind.displayPath), QLatin1String(kind.commandPath), Qt::CaseSensitive);
    path.remove(QLatin1Char(' '), Qt::CaseSensitive);
    QString address;
    address.reserve(path.size() + 1);
    for (const QChar c : path)
        if (!reservedInAddress(c))
            address.append(c);
    path = address.toLower();
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

} // namespace OV2
