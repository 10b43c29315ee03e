#pragma once

// Value forms of the output set-up element: ";"-separated number lists and
// colours with an optional trailing alpha.

#include <QColor>
#include <QString>
#include <QVector>

namespace OV2::outputxml {

// The text split at ';' into numbers; false (and an empty list) when an item
// is not a number.
bool toInts(const QString& text, QVector<int>& out);
bool toDoubles(const QString& text, QVector<double>& out);
QString fromInts(const QVector<int>& values);
QString fromDoubles(const QVector<double>& values);

// "#rgb", "#rrggbb" (and the longer QColor hash forms or a colour name), with
// an alpha digit on the 4-digit form or two alpha digits on the 8-digit one.
// An invalid colour when the text is none of these.
QColor toColor(const QString& text);
// "#rrggbb", with two alpha digits appended when not opaque.
QString fromColor(const QColor& color);

} // namespace OV2::outputxml
