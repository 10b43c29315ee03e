/*
 * Numbers a name until the caller's test finds it free, and folds names into lookup keys.
 */
#include "src/core/base/uniquename.h"

namespace OV2 {

QString uniqueCountedName(const QString& requested, const std::function<bool(const QString&)>& taken)
{
    if (!taken(requested))
        return requested;
    // A trailing " (n)" of the request is not part of its base.
    QString base = requested;
    const int open = requested.lastIndexOf(QLatin1String(" ("));
    // More than 3 means at least one character between the brackets, so "Cue ()" keeps its whole
    // text as base.
    if (open >= 0 && requested.endsWith(QLatin1Char(')')) && requested.size() - open > 3) {
        bool digits = true;
        for (int i = open + 2; i < requested.size() - 1 && digits; ++i)
            digits = requested.at(i).isDigit();
        if (digits)
            base.truncate(open);
    }
    // With "Cue (2)" taken, "Cue" is tried first, then "Cue (1)".
    QString candidate = base;
    int i = 0;
    while (taken(candidate))
        candidate = base + QStringLiteral(" (%1)").arg(++i);
    return candidate;
}

QString nameLookupKey(const QString& name)
{
    QString key = name.toLower();
    key.remove(QLatin1Char(' '));
    return key;
}

} // namespace OV2
