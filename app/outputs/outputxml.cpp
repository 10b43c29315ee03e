/*
 * Converts lists of numbers and colours to the text stored in XML and back. Failed reads leave no
 * partial result: a bad list comes back empty with false, a bad colour as an invalid QColor.
 */
#include "app/outputs/outputxml.h"

#include "src/ressource/qxmlputget.h"

#include <QStringList>

namespace OV2::outputxml {

namespace {

// The list's items, split at ';' and read by convert; false, out emptied,
// when one is not a number. Empty text is the empty list.
template <typename T, typename Convert>
bool toNumbers(const QString& text, QVector<T>& out, Convert convert)
{
    out.clear();
    if (text.trimmed().isEmpty())
        return true;
    const QStringList items = text.split(QLatin1Char(';'));
    for (const QString& item : items) {
        bool ok = false;
        // Spaces around an item are allowed, so "1; 2;3" gives 1, 2, 3. An empty item is not a
        // number: "1;;3" and "1;2;" both fail.
        const T value = convert(item.trimmed(), &ok);
        if (!ok) {
            out.clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

} // namespace

bool toInts(const QString& text, QVector<int>& out)
{
    return toNumbers(text, out, [](const QString& item, bool* ok) { return item.toInt(ok, 10); });
}

bool toDoubles(const QString& text, QVector<double>& out)
{
    return toNumbers(text, out, [](const QString& item, bool* ok) { return item.toDouble(ok); });
}

QString fromInts(const QVector<int>& values)
{
    QStringList items;
    for (int v : values)
        items << QString::number(v, 10);
    return items.join(QLatin1Char(';'));
}

QString fromDoubles(const QVector<double>& values)
{
    QStringList items;
    for (double v : values)
        items << QXmlPut::numberText(v);
    return items.join(QLatin1Char(';'));
}

QColor toColor(const QString& input)
{
    QString text = input.trimmed();
    int alpha = 255;
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = true;
        // Alpha stands last here, while QColor expects it first in "#AARRGGBB", so it is cut off
        // before QColor reads the rest. A single digit is doubled by the factor 17: "#f008" gives
        // 8 * 17 = 136, which is 0x88.
        if (text.size() == 5) {
            alpha = text.right(1).toInt(&ok, 16) * 17;
            text.chop(1);
        } else if (text.size() == 9) {
            alpha = text.right(2).toInt(&ok, 16);
            text.chop(2);
        }
        if (!ok)
            return QColor();
    }
    QColor color(text);
    if (!color.isValid())
        return QColor();
    if (alpha < 255)
        color.setAlpha(alpha);
    return color;
}

QString fromColor(const QColor& color)
{
    if (!color.isValid())
        return QString();
    QString text = color.name(QColor::HexRgb);
    // Padded to two digits, as toColor expects: red with alpha 8 becomes "#ff000008". An opaque
    // colour has no alpha part.
    if (color.alpha() < 255)
        text += QStringLiteral("%1").arg(color.alpha(), 2, 16, QLatin1Char('0'));
    return text;
}

} // namespace OV2::outputxml
