#pragma once

// The unique-name rule of grids and cues: the wanted name when no other
// object bears it; otherwise the wanted name without a trailing copy of the
// pattern (" (2)" for " (%1)"), followed by the pattern with 1, 2, ... until
// the name is free. The object being named does not count.

#include <QRegularExpression>
#include <QString>

#include <functional>

namespace OV2 {

// taken(name) tells whether an object other than the one being named bears
// the name (exact, case-sensitive).
inline QString makeUniqueName(const QString& wanted, const std::function<bool(const QString&)>& taken,
                              const QString& pattern)
{
    if (!taken(wanted))
        return wanted;
    // The placeholder is cut out before escaping, which would mangle it.
    const int at = pattern.indexOf(QStringLiteral("%1"));
    const QString expression = at < 0 ? QRegularExpression::escape(pattern)
                                      : QRegularExpression::escape(pattern.left(at)) + QStringLiteral("\\d+")
            + QRegularExpression::escape(pattern.mid(at + 2));
    const QRegularExpression suffix(expression + QStringLiteral("$"));
    QString base = wanted;
    const QRegularExpressionMatch match = suffix.match(base);
    if (match.hasMatch())
        base.truncate(match.capturedStart());
    QString candidate = base;
    for (int counter = 1; taken(candidate); ++counter)
        candidate = base + pattern.arg(counter);
    return candidate;
}

// The same over a collection: nameOf(object) gives an object's name.
template<class Collection, class Object, class NameOf>
QString makeUniqueName(const QString& wanted, const Collection& collection, const Object* self, NameOf nameOf,
                       const QString& pattern)
{
    return makeUniqueName(
        wanted,
        [&](const QString& name) {
            for (const auto& o : collection)
                if (&*o != self && nameOf(*o) == name)
                    return true;
            return false;
        },
        pattern);
}

} // namespace OV2
