/*
 * Turns the tutorial XML files of a folder into Tutorial values. loadTutorials() takes the files
 * in name order and hands each to readTutorial(), which reads the operations and steps, with
 * readStep() calling itself for substeps. They share one QXmlGet cursor, so each successful
 * descend needs its rise() before the next sibling is read. Missing required elements leave by
 * exception, and loadTutorials() turns that into its error text.
 */
#include "app/tutorial/tutorialfile.h"

#include "app/Help/ov_orvane.h"
#include "src/ressource/qxmlputget.h"

#include <QDir>

#include <stdexcept>

namespace tutorial {

namespace {

// An exception from here skips any pending rise(), so the reader must not be used afterwards;
// loadTutorials() drops it together with the file.
QString requiredText(QXmlGet& xml, const QString& tag)
{
    xml.findNextOrThrow(tag);
    return xml.getString();
}

bool hasChildNodes(const QXmlGet& xml)
{
    const OV2::XmlElement* e = xml.current();
    return e && (!e->children.empty() || !e->text.isEmpty());
}

bool hasChildElements(const QXmlGet& xml)
{
    const OV2::XmlElement* e = xml.current();
    return e && !e->children.empty();
}

QPoint offsetOf(const QXmlGet& xml) { return {xml.getAttributeInt(QStringLiteral("x"), 0), xml.getAttributeInt(QStringLiteral("y"), 0)}; }

// Each part is optional, and an absent one keeps the default of Position: the main window as
// anchor, left alignment and an offset of (0, 0).
Position readPosition(QXmlGet& xml)
{
    Position p;
    if (xml.find(QStringLiteral("relativeTo")))
        p.relativeTo = xml.getString();
    // The comparison is exact, so an element holding "Left" or nothing gives false, while a
    // missing element leaves true.
    if (xml.find(QStringLiteral("alignment")))
        p.alignLeft = xml.getString() == QLatin1String("left");
    if (xml.find(QStringLiteral("offset")))
        p.offset = offsetOf(xml);
    return p;
}

Highlight readHighlight(QXmlGet& xml)
{
    Highlight h;
    h.feature = requiredText(xml, QStringLiteral("feature"));
    h.type = requiredText(xml, QStringLiteral("type"));
    xml.findNextOrThrow(QStringLiteral("offset"));
    if (hasChildNodes(xml)) {
        // The per-platform form: the offset sits on its "windows" child.
        const OV2::XmlElement* offset = xml.current();
        // The first "windows" child wins. Without one the offset stays (0, 0), and attributes on
        // the offset element itself are not read in this form.
        for (const OV2::XmlElement& child : offset->children)
            if (child.name == QLatin1String("windows")) {
                // A second reader on the child leaves the main cursor on the offset element, so
                // the caller's rise() still matches its descend.
                QXmlGet windows(child);
                h.offset = offsetOf(windows);
                break;
            }
    } else {
        h.offset = offsetOf(xml);
    }
    return h;
}

Step readStep(QXmlGet& xml)
{
    // The reader stands on the step element itself.
    Step s;
    s.description = xml.getAttributeString(QStringLiteral("description"));
    if (xml.find(QStringLiteral("preliminaryOperation")))
        s.preliminaryOperation = xml.getString();
    if (xml.findNextAndDescend(QStringLiteral("position"))) {
        s.position = readPosition(xml);
        xml.rise();
    }
    if (xml.findNext(QStringLiteral("text")))
        s.text = xml.getString();
    // Without the element the step keeps its default of true; the false passed to getBool()
    // matters only when the element is present.
    if (xml.findNext(QStringLiteral("requiresUserValidation")))
        s.requiresUserValidation = xml.getBool(false);
    if (xml.findNextAndDescend(QStringLiteral("highlights"))) {
        // An empty list skips the loop but still needs the rise() below, because the descend has
        // already happened.
        if (hasChildElements(xml))
            while (xml.findNextAndDescend(QStringLiteral("highlight"))) {
                s.highlights.append(readHighlight(xml));
                xml.rise();
            }
        xml.rise();
    }
    if (xml.findNext(QStringLiteral("validation")))
        s.validation = xml.getString();
    if (xml.findNextAndDescend(QStringLiteral("substeps"))) {
        if (hasChildElements(xml))
            while (xml.findNextAndDescend(QStringLiteral("substep"))) {
                // A substep is read exactly like a step, so it can hold substeps of its own, as
                // deep as the file nests them.
                s.substeps.append(readStep(xml));
                xml.rise();
            }
        xml.rise();
    }
    return s;
}

} // namespace

Tutorial readTutorial(QXmlGet& xml)
{
    Tutorial t;
    t.title = requiredText(xml, QStringLiteral("title"));
    t.subtitle = requiredText(xml, QStringLiteral("subtitle"));
    t.templateProject = requiredText(xml, QStringLiteral("templateProject")) + OV2::projectFileExtension();
    if (xml.findAndDescend(QStringLiteral("operations"))) {
        while (xml.findNextAndDescend(QStringLiteral("operation"))) {
            Operation o;
            o.action = requiredText(xml, QStringLiteral("action"));
            const QString end = requiredText(xml, QStringLiteral("atTutorialEnd"));
            // Any other text leaves None, but the element itself must be there.
            if (end == QLatin1String("doAgain"))
                o.atTutorialEnd = Operation::AtEnd::DoAgain;
            else if (end == QLatin1String("revert"))
                o.atTutorialEnd = Operation::AtEnd::Revert;
            t.operations.append(o);
            xml.rise();
        }
        xml.rise();
    }
    if (xml.findAndDescend(QStringLiteral("steps"))) {
        while (xml.findNextAndDescend(QStringLiteral("step"))) {
            t.steps.append(readStep(xml));
            xml.rise();
        }
        xml.rise();
    }
    // The end texts are read only after the rise() out of the steps, so they are looked for beside
    // the steps and not inside them.
    t.endTitle = requiredText(xml, QStringLiteral("endTitle"));
    t.endSubtitle = requiredText(xml, QStringLiteral("endSubtitle"));
    return t;
}

bool loadTutorials(const QString& folder, std::vector<Tutorial>& out, QString* error)
{
    out.clear();
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        QXmlGet xml;
        QString reason;
        try {
            // A failed load joins the path of a missing element. Only a load can fill the reason,
            // so the message reads "name: failed to find" with the reason in brackets when there
            // is one.
            if (!xml.load(dir.absoluteFilePath(name), &reason))
                throw std::runtime_error("failed to find");
            // Reading into a local value keeps a half-read tutorial out of the result when an
            // exception comes.
            Tutorial t = readTutorial(xml);
            bool replaced = false;
            // Titles stay unique and keep their first position: files a, b and c with the titles
            // X, Y and X give c's X followed by Y.
            for (Tutorial& earlier : out)
                if (earlier.title == t.title) {
                    earlier = t;
                    replaced = true;
                }
            if (!replaced)
                out.push_back(std::move(t));
        } catch (const std::exception& e) {
            if (error)
                *error = QStringLiteral("%1: %2%3").arg(name, QString::fromUtf8(e.what()),
                                                         reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
            return false;
        }
    }
    return true;
}

} // namespace tutorial
