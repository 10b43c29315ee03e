/*
 * Turns a display's set-up record into XML and back, and compares two records. Reading asks for
 * the children in the same order in which writing puts them, so a new field has to go at the same
 * place in both methods, and into the comparison as well. Overlaps and curves are stored as lists
 * in allEdgeSides order, while the blending flags are named children with an order of their own.
 * Number lists of a wrong length end the reading with std::runtime_error. The comparison allows a
 * small distance between handle positions but wants exact equality for the other numbers.
 */
#include "app/outputs/outputdisplayblueprint.h"

#include "app/outputs/outputxml.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <glm/geometric.hpp>

#include <stdexcept>

namespace OV2 {

namespace {

// Does not return, so the callers can index their list right after the length check. A geometry
// with three numbers gives the message: outputDisplayBackend: "geometry" needs four integers.
[[noreturn]] void wrongLength(const char* child, const char* expected)
{
    throw std::runtime_error(std::string("outputDisplayBackend: \"") + child + "\" needs " + expected);
}

// Does no checking of its own: text that yields too few numbers shows up only in the caller's
// length check, so a caller must make that check before it indexes the result.
QVector<int> intsOf(const QXmlGet& reader)
{
    QVector<int> values;
    outputxml::toInts(reader.getString(), values);
    return values;
}

QVector<double> doublesOf(const QXmlGet& reader)
{
    QVector<double> values;
    outputxml::toDoubles(reader.getString(), values);
    return values;
}

// The children of "blendingEnabledAlongDirs", each searched after the one
// found last; a missing one reads true and the search starts over.
void readBlendingFlags(const XmlElement& element, EdgeSideMap<bool>& flags)
{
    // Has to match the order used in writeXml, because the search only moves forward after a hit.
    // With children stored as bottom, top, left, right, "top" is found at index 1, "bottom" is
    // then sought from index 2 and missed, so it reads true whatever it holds; the search restarts
    // and finds "left" at 2 and "right" at 3.
    const std::pair<const char*, EdgeSide> order[] = {
        {"top", EdgeSide::Top}, {"bottom", EdgeSide::Bottom}, {"left", EdgeSide::Left}, {"right", EdgeSide::Right}};
    int last = -1;
    for (const auto& [tag, side] : order) {
        int found = -1;
        for (int k = last + 1; k < int(element.children.size()); ++k) {
            if (element.children[std::size_t(k)].name == QLatin1String(tag)) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            flags[side] = true;
            // With -1 the next search begins at index 0 again, so one missing child does not hide
            // the ones after it.
            last = -1;
            continue;
        }
        // QXmlGet looks up children of an element by name, so the child is copied into a parent
        // that holds nothing else. This makes sure that the value comes from the child at the
        // index found and not from another one with the same tag.
        XmlElement holder;
        holder.children.push_back(element.children[std::size_t(found)]);
        QXmlGet child(holder);
        child.find(QLatin1String(tag));
        flags[side] = child.getBool(false);
        last = found;
    }
}

// A side a map lacks reads as the default value (a default record has
// empty maps).
template<class T>
T sideOf(const EdgeSideMap<T>& map, EdgeSide side)
{
    // Uses find rather than operator[], which would insert the missing side and does not work on a
    // const map. A missing side thus compares equal to a stored 0 or false.
    auto it = map.find(side);
    return it == map.end() ? T() : it->second;
}

bool near(const glm::vec2& a, const glm::vec2& b)
{
    // The limit is absolute and strict: 0.5 and 0.50005 on one axis count as the same place, 0.5
    // and 0.5002 do not. A NaN coordinate is near nothing, not even itself.
    return glm::distance(a, b) < 0.0001f;
}

} // namespace

OutputDisplayBlueprint OutputDisplayBlueprint::readXml(QXmlGet& reader)
{
    // The record is filled in a local object, so when a step below throws, the caller does not
    // receive a half-read one. The reader has moved on by then, though.
    OutputDisplayBlueprint b;
    reader.findNextOrThrow(QStringLiteral("projectionID"));
    // The id is unsigned but is written as an int, and the cast undoes that: an id of 4294967295
    // is written as -1 and becomes 4294967295 again here.
    b.projectionID = static_cast<quint32>(reader.getInt(0));

    reader.findNextOrThrow(QStringLiteral("geometry"));
    const QVector<int> geometry = intsOf(reader);
    // Only a shortage is refused; numbers after the fourth are ignored. The same holds for the
    // overlaps and curves, and for corners after the eighth number.
    if (geometry.size() < 4)
        wrongLength("geometry", "four integers");
    // The last two numbers are width and height, not the right and bottom edges: 100, 0, 1920,
    // 1080 covers x from 100 to 2019.
    b.geometry = QRect(geometry[0], geometry[1], geometry[2], geometry[3]);

    reader.findNextOrThrow(QStringLiteral("name"));
    b.name = reader.getString();
    reader.findNextOrThrow(QStringLiteral("destinationType"));
    b.destinationType = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("destinationUniqueName"));
    b.destinationUniqueName = reader.getString();
    reader.findNextOrThrow(QStringLiteral("warpingColumnsNumber"));
    b.warpingColumnsNumber = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("warpingRowsNumber"));
    b.warpingRowsNumber = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("softEdgeToggled"));
    b.softEdgeToggled = reader.getBool(false);

    reader.findNextOrThrow(QStringLiteral("overlappingAlongDirs"));
    const QVector<int> overlaps = intsOf(reader);
    if (overlaps.size() < 4)
        wrongLength("overlappingAlongDirs", "four integers");
    // The position in the list decides the side, so changing the order of allEdgeSides would
    // change the meaning of files already saved.
    for (int k = 0; k < 4; ++k)
        b.overlappingAlongDirs[allEdgeSides[std::size_t(k)]] = overlaps[k];

    reader.findOrThrow(QStringLiteral("blendingEnabledAlongDirs"));
    // The element itself is passed on instead of the reader, because the flags need their own
    // search over its children.
    readBlendingFlags(*reader.current(), b.blendingEnabledAlongDirs);

    reader.findNextOrThrow(QStringLiteral("blendingCurvesAlongDirs"));
    const QVector<double> curves = doublesOf(reader);
    if (curves.size() < 4)
        wrongLength("blendingCurvesAlongDirs", "four numbers");
    for (int k = 0; k < 4; ++k)
        b.blendingCurvesAlongDirs[allEdgeSides[std::size_t(k)]] = float(curves[k]);

    reader.findNextOrThrow(QStringLiteral("orientationAngle"));
    b.orientationAngle = reader.getInt(0);
    reader.findNextOrThrow(QStringLiteral("testGridColor"));
    b.testGridColor = outputxml::toColor(reader.getString());
    reader.findNextOrThrow(QStringLiteral("gammaCorrection"));
    b.gammaCorrection = float(reader.getDouble(0.0));

    reader.findNextOrThrow(QStringLiteral("cornerHandles"));
    const QVector<double> corners = doublesOf(reader);
    if (corners.size() < 8)
        wrongLength("cornerHandles", "eight numbers");
    // The numbers alternate x and y: corner 2 takes entries 4 and 5.
    for (int k = 0; k < 4; ++k)
        b.cornerHandles[std::size_t(k)] = glm::vec2(float(corners[2 * k]), float(corners[2 * k + 1]));

    reader.findNextOrThrow(QStringLiteral("warpingHandles"));
    const QVector<double> handles = doublesOf(reader);
    // An empty list passes, as zero is even, and gives a record without warping handles. An odd
    // count would leave an x without its y, so it is refused rather than cut short.
    if (handles.size() % 2 != 0)
        wrongLength("warpingHandles", "an even count of numbers");
    for (int k = 0; k + 1 < handles.size(); k += 2)
        b.warpingHandles.emplace_back(float(handles[k]), float(handles[k + 1]));
    return b;
}

void OutputDisplayBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    // Makes a list of one value for each side, in allEdgeSides order. The reader needs all four
    // entries, so a side missing from the map is written as zero instead of being left out. The
    // map.at inside decltype is never run, it only supplies the element type, so an empty map does
    // not throw.
    auto sides = [](const auto& map, auto convert) {
        QVector<decltype(convert(map.at(EdgeSide::Top)))> values;
        for (EdgeSide side : allEdgeSides) {
            auto it = map.find(side);
            values.push_back(it == map.end() ? convert({}) : convert(it->second));
        }
        return values;
    };
    // The element is opened and closed here, so the caller only has to have a writer placed inside
    // a suitable parent. readXml, in contrast, looks up the children and leaves finding this
    // element to its caller.
    writer.writeStartElement(QStringLiteral("outputDisplayBackend"));
    QXmlPut::putInt(writer, QStringLiteral("projectionID"), int(projectionID));
    QXmlPut::putString(writer, QStringLiteral("geometry"),
                      outputxml::fromInts({geometry.x(), geometry.y(), geometry.width(), geometry.height()}));
    QXmlPut::putString(writer, QStringLiteral("name"), name);
    QXmlPut::putInt(writer, QStringLiteral("destinationType"), destinationType);
    QXmlPut::putString(writer, QStringLiteral("destinationUniqueName"), destinationUniqueName);
    QXmlPut::putInt(writer, QStringLiteral("warpingColumnsNumber"), warpingColumnsNumber);
    QXmlPut::putInt(writer, QStringLiteral("warpingRowsNumber"), warpingRowsNumber);
    QXmlPut::putString(writer, QStringLiteral("softEdgeToggled"), softEdgeToggled ? "true" : "false");
    QXmlPut::putString(writer, QStringLiteral("overlappingAlongDirs"),
                      outputxml::fromInts(sides(overlappingAlongDirs, [](qint32 v) { return int(v); })));
    writer.writeStartElement(QStringLiteral("blendingEnabledAlongDirs"));
    const std::pair<const char*, EdgeSide> order[] = {
        {"top", EdgeSide::Top}, {"bottom", EdgeSide::Bottom}, {"left", EdgeSide::Left}, {"right", EdgeSide::Right}};
    for (const auto& [tag, side] : order) {
        auto it = blendingEnabledAlongDirs.find(side);
        // A missing flag is written as true, the same value the reader gives to a missing child.
        const bool on = it == blendingEnabledAlongDirs.end() ? true : it->second;
        QXmlPut::putString(writer, QLatin1String(tag), on ? "true" : "false");
    }
    writer.writeEndElement();
    QXmlPut::putString(writer, QStringLiteral("blendingCurvesAlongDirs"),
                      outputxml::fromDoubles(sides(blendingCurvesAlongDirs, [](float v) { return double(v); })));
    QXmlPut::putInt(writer, QStringLiteral("orientationAngle"), orientationAngle);
    QXmlPut::putString(writer, QStringLiteral("testGridColor"), outputxml::fromColor(testGridColor));
    QXmlPut::putDouble(writer, QStringLiteral("gammaCorrection"), double(gammaCorrection));
    QVector<double> corners;
    for (const glm::vec2& c : cornerHandles)
        corners << double(c.x) << double(c.y);
    QXmlPut::putString(writer, QStringLiteral("cornerHandles"), outputxml::fromDoubles(corners));
    QVector<double> handles;
    // Flattened as x, y, x, y, so the count is always even, as the reader demands. Two handles (0,
    // 0) and (0.5, 1) become 0, 0, 0.5, 1.
    for (const glm::vec2& h : warpingHandles)
        handles << double(h.x) << double(h.y);
    QXmlPut::putString(writer, QStringLiteral("warpingHandles"), outputxml::fromDoubles(handles));
    writer.writeEndElement();
}

bool operator==(const OutputDisplayBlueprint& a, const OutputDisplayBlueprint& b)
{
    if (a.projectionID != b.projectionID || a.geometry.x() != b.geometry.x() || a.geometry.y() != b.geometry.y()
        || a.geometry.width() != b.geometry.width() || a.geometry.height() != b.geometry.height()
        || a.name != b.name || a.destinationType != b.destinationType
        || a.destinationUniqueName != b.destinationUniqueName || a.warpingColumnsNumber != b.warpingColumnsNumber
        || a.warpingRowsNumber != b.warpingRowsNumber || a.softEdgeToggled != b.softEdgeToggled)
        return false;
    // Goes through sideOf instead of comparing the maps directly, so a side that is absent in one
    // record and zero in the other does not make them differ.
    for (EdgeSide side : allEdgeSides) {
        if (sideOf(a.overlappingAlongDirs, side) != sideOf(b.overlappingAlongDirs, side)
            || sideOf(a.blendingEnabledAlongDirs, side) != sideOf(b.blendingEnabledAlongDirs, side)
            || sideOf(a.blendingCurvesAlongDirs, side) != sideOf(b.blendingCurvesAlongDirs, side))
            return false;
    }
    // The gamma value is compared exactly, like the curves above; only the handle positions below
    // have a tolerance.
    if (a.orientationAngle != b.orientationAngle || a.testGridColor != b.testGridColor
        || a.gammaCorrection != b.gammaCorrection)
        return false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!near(a.cornerHandles[k], b.cornerHandles[k]))
            return false;
    }
    // The sizes have to be compared first, since the loop below indexes both lists by the length
    // of the first. Handles are matched by position, so the same points in another order count as
    // different.
    if (a.warpingHandles.size() != b.warpingHandles.size())
        return false;
    for (std::size_t k = 0; k < a.warpingHandles.size(); ++k) {
        if (!near(a.warpingHandles[k], b.warpingHandles[k]))
            return false;
    }
    return true;
}

} // namespace OV2
