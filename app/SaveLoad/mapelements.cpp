/*
 * Reads and writes the maps of a project as XML, and finds oversized ones before they are built.
 * readMappings and writeMappings walk maps, shapes and warpings in step, sharing the tag names, so
 * a field added to one side needs its match on the other. Each descend is paired with a rise,
 * which goes back to the parent for the next field. mapsBeyondLimits works on the parsed element
 * tree instead, and has to be called before readMappings if its limits are to spare the building.
 */
#include "app/SaveLoad/mapelements.h"

#include "src/geometry/curve.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <cmath>
#include <stdexcept>

namespace OV2 {

namespace {

// These names are the file format: with a changed one, files already written lose those elements
// or fail to read.
const QString mappingsTag = QStringLiteral("mappings");
const QString mappingTag = QStringLiteral("mapping");
const QString shapeTag = QStringLiteral("mappingGeoObject");
const QString warpingTag = QStringLiteral("warping");
const QString centerXTag = QStringLiteral("customCenterXAnimableParameter");
const QString centerYTag = QStringLiteral("customCenterYAnimableParameter");

// Points from a list of x, y pairs; a list that does not hold whole pairs
// comes from a damaged file.
std::vector<Coordinates> readPoints(const QXmlGet& reader)
{
    const QVector<double> v = reader.getDoubleVector();
    if (v.size() % 2 != 0)
        throw std::runtime_error(QStringLiteral("%1 holds %2 values, not whole x, y pairs")
                                     .arg(reader.tagName())
                                     .arg(v.size())
                                     .toStdString());
    std::vector<Coordinates> points;
    points.reserve(std::size_t(v.size() / 2));
    for (int i = 0; i + 1 < v.size(); i += 2) {
        // Coordinates are floats while the text is read as doubles: 1e39 is a valid double but
        // past a float's largest, about 3.4e38.
        const Coordinates c {float(v[i]), float(v[i + 1])};
        // A number past a float's range would be stored as inf and written
        // as a text no reader takes back.
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            throw std::runtime_error(QStringLiteral("%1 holds a value no coordinate can take")
                                         .arg(reader.tagName())
                                         .toStdString());
        points.push_back(c);
    }
    return points;
}

QVector<double> pointsList(const std::vector<Coordinates>& points)
{
    QVector<double> v;
    v.reserve(int(points.size() * 2));
    for (const Coordinates& c : points) {
        v.push_back(double(c.x));
        v.push_back(double(c.y));
    }
    return v;
}

// Ids are unsigned but pass through the text as signed ints: 4294967295 is written as -1 by
// handleIdsList and comes back the same through quint32.
std::vector<HandleID> readHandleIds(const QXmlGet& reader)
{
    std::vector<HandleID> ids;
    for (int v : reader.getIntVector())
        ids.push_back(HandleID(quint32(v)));
    return ids;
}

QVector<int> handleIdsList(const std::vector<HandleID>& ids)
{
    QVector<int> v;
    v.reserve(int(ids.size()));
    for (const HandleID& id : ids)
        v.push_back(int(id.value()));
    return v;
}

// The parameter is filled in a local first, so a read that throws leaves the target as it was. A
// missing tag throws too.
void readCenterParameter(QXmlGet& reader, const QString& tag, std::optional<AnimableParameterBlueprint>& to)
{
    reader.findAndDescendOrThrow(tag);
    AnimableParameterBlueprint parameter;
    AnimableParameterBlueprint::readXml(parameter, reader);
    to = std::move(parameter);
    reader.rise();
}

// A missing parameter is written as a default one, because readShape demands both center tags once
// customCenter is there.
void writeCenterParameter(QXmlPut& put, const QString& tag, const std::optional<AnimableParameterBlueprint>& p)
{
    put.descend(tag);
    AnimableParameterBlueprint::writeXml(p ? *p : AnimableParameterBlueprint(), put.writer());
    put.rise();
}

// The caller has already descended into the warping element and rises afterwards. Only show and
// coordinates are required; another field that is not found keeps the record's own default.
PlayerWarpBlueprint readWarping(QXmlGet& reader)
{
    PlayerWarpBlueprint w;
    reader.findOrThrow(QStringLiteral("show"));
    w.show = reader.getBool(false);
    reader.findOrThrow(QStringLiteral("coordinates"));
    w.coordinates = readPoints(reader);
    // Left unset when the element is absent, so that writeWarping leaves it out again.
    if (reader.find(QStringLiteral("requestedMpids")))
        w.requestedMpids = readHandleIds(reader);
    // A negative count reads as one far past the grid limits, which the
    // record's check refuses.
    if (reader.find(QStringLiteral("nbHandlesX")))
        w.nbHandlesX = quint32(reader.getInt(5));
    if (reader.find(QStringLiteral("nbHandlesY")))
        w.nbHandlesY = quint32(reader.getInt(5));
    if (reader.find(QStringLiteral("displayedTextureArea")))
        w.displayedTextureArea = reader.getRect(QRectF(0.0, 0.0, 1.0, 1.0));
    return w;
}

void writeWarping(QXmlPut& put, const PlayerWarpBlueprint& w)
{
    put.descend(warpingTag);
    put.putBool(QStringLiteral("show"), w.show);
    put.putDoubleVector(QStringLiteral("coordinates"), pointsList(w.coordinates));
    if (w.requestedMpids)
        put.putIntVector(QStringLiteral("requestedMpids"), handleIdsList(*w.requestedMpids));
    put.putInt(QStringLiteral("nbHandlesX"), int(w.nbHandlesX));
    put.putInt(QStringLiteral("nbHandlesY"), int(w.nbHandlesY));
    QXmlStreamWriter& writer = put.writer();
    writer.writeEmptyElement(QStringLiteral("displayedTextureArea"));
    const QRectF& a = w.displayedTextureArea;
    writer.writeAttribute(QStringLiteral("left"), QXmlPut::numberText(a.left()));
    writer.writeAttribute(QStringLiteral("top"), QXmlPut::numberText(a.top()));
    writer.writeAttribute(QStringLiteral("width"), QXmlPut::numberText(a.width()));
    writer.writeAttribute(QStringLiteral("height"), QXmlPut::numberText(a.height()));
    put.rise();
}

// Fields are taken in the order in which writeShape puts them; the type comes early because it
// decides which of the optional flags are read.
std::unique_ptr<MappingGeoObjectBlueprint> readShape(QXmlGet& reader)
{
    auto s = std::make_unique<MappingGeoObjectBlueprint>();
    reader.findOrThrow(QStringLiteral("name"));
    s->name = reader.getString();
    reader.findOrThrow(QStringLiteral("type"));
    const int type = reader.getInt(0);
    // The type is kept in eight bits, so 256 would wrap to 0 and pass for another kind; the range
    // is tested first. A number in range that names no known kind is not refused here.
    if (type < 0 || type > 255)
        throw std::runtime_error(QStringLiteral("unknown shape type %1").arg(type).toStdString());
    s->type = quint8(type);
    s->ellipse = s->type == MappingGeoObjectBlueprint::EllipseFromPoints;
    // clipped is set for this kind alone, false when the file lacks it; usesFastRendering below
    // likewise for curves, but with true.
    if (s->type == MappingGeoObjectBlueprint::PlayerFromCorners)
        s->clipped = reader.find(QStringLiteral("clipped")) ? reader.getBool(false) : false;
    if (s->type == MappingGeoObjectBlueprint::CurveFromBezierPoints)
        s->usesFastRendering = reader.find(QStringLiteral("usesFastRendering")) ? reader.getBool(true) : true;
    reader.findOrThrow(QStringLiteral("pointsCoordinates"));
    s->pointsCoordinates = readPoints(reader);
    if (reader.find(QStringLiteral("requestedMpids")))
        s->requestedMpids = readHandleIds(reader);
    if (reader.find(QStringLiteral("tangentSymmetries"))) {
        std::vector<qint32> modes;
        for (int v : reader.getIntVector())
            modes.push_back(v);
        s->tangentSymmetries = std::move(modes);
    }
    // With a custom center both parameters have to follow, else the read throws; without it all
    // three stay unset. Values after the second are ignored.
    if (reader.find(QStringLiteral("customCenter"))) {
        const QVector<double> c = reader.getDoubleVector();
        if (c.size() < 2)
            throw std::runtime_error("customCenter holds fewer than two values");
        s->customCenter = Coordinates(float(c[0]), float(c[1]));
        readCenterParameter(reader, centerXTag, s->customCenterXAnimableParameter);
        readCenterParameter(reader, centerYTag, s->customCenterYAnimableParameter);
    }
    reader.findOrThrow(QStringLiteral("mask"));
    s->mask = reader.getBool(false);
    reader.findOrThrow(QStringLiteral("locked"));
    s->locked = reader.getBool(false);
    reader.findOrThrow(QStringLiteral("id"));
    s->id = MappingGeoObjectID(quint32(reader.getInt(0)));
    // Descended only when found, so the rise belongs inside the branch; one too many would leave
    // readMappings at the wrong level.
    if (reader.findAndDescend(warpingTag)) {
        s->warping = readWarping(reader);
        reader.rise();
    }
    return s;
}

// Optional fields are written only when set, apart from the flags of the two kinds that have one,
// which fall back to the defaults readShape uses: false for clipped, true for usesFastRendering.
void writeShape(QXmlPut& put, const MappingGeoObjectBlueprint& s)
{
    put.descend(shapeTag);
    put.putString(QStringLiteral("name"), s.name);
    put.putInt(QStringLiteral("type"), int(s.type));
    if (s.type == MappingGeoObjectBlueprint::PlayerFromCorners)
        put.putBool(QStringLiteral("clipped"), s.clipped.value_or(false));
    if (s.type == MappingGeoObjectBlueprint::CurveFromBezierPoints)
        put.putBool(QStringLiteral("usesFastRendering"), s.usesFastRendering.value_or(true));
    put.putDoubleVector(QStringLiteral("pointsCoordinates"), pointsList(s.pointsCoordinates));
    if (s.requestedMpids)
        put.putIntVector(QStringLiteral("requestedMpids"), handleIdsList(*s.requestedMpids));
    if (s.tangentSymmetries)
        put.putIntVector(QStringLiteral("tangentSymmetries"),
                         QVector<int>(s.tangentSymmetries->begin(), s.tangentSymmetries->end()));
    if (s.customCenter) {
        put.putDoubleVector(QStringLiteral("customCenter"), {double(s.customCenter->x), double(s.customCenter->y)});
        writeCenterParameter(put, centerXTag, s.customCenterXAnimableParameter);
        writeCenterParameter(put, centerYTag, s.customCenterYAnimableParameter);
    }
    put.putBool(QStringLiteral("mask"), s.mask);
    put.putBool(QStringLiteral("locked"), s.locked);
    put.putInt(QStringLiteral("id"), int(s.id.value()));
    if (s.warping)
        writeWarping(put, *s.warping);
    put.rise();
}

} // namespace

// A throw from any shape ends the whole read, and no partial list comes back. With readIds false
// the id in the text is passed over and each map keeps the default id of its record.
std::vector<MappingBlueprint> readMappings(QXmlGet& reader, bool readIds)
{
    reader.findAndDescendOrThrow(mappingsTag);
    std::vector<MappingBlueprint> maps;
    while (reader.findNextAndDescend(mappingTag)) {
        MappingBlueprint map;
        reader.findOrThrow(QStringLiteral("name"));
        map.name = reader.getString();
        while (reader.findNextAndDescend(shapeTag)) {
            map.mappingGeoObjects.push_back(readShape(reader));
            reader.rise();
        }
        if (readIds) {
            reader.findOrThrow(QStringLiteral("id"));
            map.id = MappingID(quint32(reader.getInt(0)));
        }
        maps.push_back(std::move(map));
        reader.rise();
    }
    reader.rise();
    return maps;
}

void writeMappings(QXmlPut& put, const std::vector<MappingBlueprint>& mappings)
{
    put.descend(mappingsTag);
    for (const MappingBlueprint& map : mappings) {
        put.descend(mappingTag);
        put.putString(QStringLiteral("name"), map.name);
        for (const auto& shape : map.mappingGeoObjects)
            if (shape)
                writeShape(put, *shape);
        put.putInt(QStringLiteral("id"), int(map.id.value()));
        put.rise();
    }
    put.rise();
}

namespace {

// The anchors a shape's record makes, read from its text before anything
// is built of it (a curve of 10^6 points built a million map points before
// the render side refused it), and the shape's name.
std::size_t recordAnchors(const XmlElement& shape, QString& name)
{
    // -1 stands for a type not found and is counted like the kinds with one point an anchor. The
    // fields are gathered before counting, so their order does not matter.
    int type = -1;
    const QString* coordinates = nullptr;
    for (const XmlElement& field : shape.children) {
        if (field.name == QLatin1String("type"))
            type = field.text.trimmed().toInt();
        else if (field.name == QLatin1String("pointsCoordinates"))
            coordinates = &field.text;
        else if (field.name == QLatin1String("name") && name.isEmpty())
            name = field.text;
    }
    // Counting separators avoids parsing the numbers: a curve of 2 anchors has 6 points, 12
    // numbers and 11 separators, so (11 + 1) / 2 = 6 and 6 / 3 = 2. Four corners with 7 separators
    // give 4.
    if (!coordinates || coordinates->trimmed().isEmpty())
        return 0;
    // Two numbers a point, separated by ";".
    const std::size_t points = (std::size_t(coordinates->count(QLatin1Char(';'))) + 1) / 2;
    // A curve's record holds each anchor with its two tangents; the other
    // kinds, one point an anchor.
    return type == MappingGeoObjectBlueprint::CurveFromBezierPoints ? points / 3 : points;
}

} // namespace

// Returns a message for the first map over a limit, or an empty string when none is. A map or
// shape exactly at the limit passes.
QString mapsBeyondLimits(const XmlElement& root)
{
    for (const XmlElement& block : root.children) {
        if (block.name != mappingsTag)
            continue;
        for (const XmlElement& map : block.children) {
            if (map.name != mappingTag)
                continue;
            // The whole map is walked before judging, since its name may stand after the shapes
            // and the message needs it.
            int shapes = 0;
            QString name;
            QString bigShape;
            std::size_t anchors = 0;
            for (const XmlElement& child : map.children) {
                if (child.name == shapeTag) {
                    ++shapes;
                    QString shapeName;
                    // Once one shape is too big the others are only counted; anchors holds 0 until
                    // then and so keeps that first offender.
                    const std::size_t made = anchors > Curve::maxAnchors ? 0 : recordAnchors(child, shapeName);
                    if (made > Curve::maxAnchors) {
                        anchors = made;
                        bigShape = shapeName;
                    }
                } else if (child.name == QLatin1String("name") && name.isEmpty()) {
                    name = child.text;
                }
            }
            // The number of shapes is judged first, so a map over both limits is reported for its
            // shapes.
            if (shapes > Mapping::maxShapes)
                return QStringLiteral("the map \"%1\" holds %2 shapes, more than the %3 a map can hold")
                    .arg(name)
                    .arg(shapes)
                    .arg(Mapping::maxShapes);
            if (anchors > Curve::maxAnchors)
                return QStringLiteral("the shape \"%1\" of the map \"%2\" has %3 points, more than the %4 a shape can hold")
                    .arg(bigShape, name)
                    .arg(anchors)
                    .arg(Curve::maxAnchors);
        }
    }
    return QString();
}

} // namespace OV2
