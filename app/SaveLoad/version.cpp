/*
 * Turns a version text into three numbers and back.
 */
#include "app/SaveLoad/version.h"

#include <QRegularExpression>

namespace OV2 {

Version Version::parse(const QString& text)
{
    // Anything may follow the third number, line breaks included: "2.9.1-beta" gives 2, 9 and 1,
    // while "2.9" does not match and gives 0.0.0.
    static const QRegularExpression form(QStringLiteral("\\A(\\d+)\\.(\\d+)\\.(\\d+).*\\z"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    // A number that does not fit gives 0, as toUInt does.
    return Version(match.captured(1).toUInt(), match.captured(2).toUInt(), match.captured(3).toUInt());
}

QString Version::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

} // namespace OV2
