#pragma once

// The written form of effect parameter sets as element trees: read, written
// back, compared leaf by leaf, and every field changed to a value the reader
// keeps as it is, so that a test walks whatever fields the sets' tables
// write.

#include "app/Effects/effect.h"
#include "src/ressource/qxmlputget.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QXmlStreamWriter>

#include <string>
#include <vector>

namespace OV2::test {

using Values = std::vector<double>;

inline XmlElement treeOf(const QByteArray& text)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(text, root)) << text.constData();
    return root;
}

inline void writeTree(QXmlStreamWriter& xml, const XmlElement& e)
{
    xml.writeStartElement(e.name);
    if (e.children.empty())
        xml.writeCharacters(e.text);
    for (const XmlElement& c : e.children)
        writeTree(xml, c);
    xml.writeEndElement();
}

inline Values numbers(const QString& text)
{
    Values out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.push_back(part.toDouble());
    return out;
}

// Compares two element trees; the first difference is reported by path.
inline void expectSameTree(const XmlElement& got, const XmlElement& want, const std::string& path = {})
{
    const std::string here = path + "/" + want.name.toStdString();
    ASSERT_EQ(got.name, want.name) << here;
    ASSERT_EQ(got.children.size(), want.children.size()) << here;
    if (want.children.empty()) {
        EXPECT_EQ(got.text, want.text) << here;
    }
    for (std::size_t i = 0; i < want.children.size(); ++i)
        expectSameTree(got.children[i], want.children[i], here);
}

// A value for every field that differs from the one written and that the
// reader keeps as it is.
inline QString changedText(const QString& parent, const QString& tag, const QString& text)
{
    if (text == QLatin1String("yes"))
        return QStringLiteral("no");
    if (text == QLatin1String("no"))
        return QStringLiteral("yes");
    if (tag == QLatin1String("rotationDirection") || tag == QLatin1String("rotateDirection") ||
        (tag == QLatin1String("direction") && (parent == QLatin1String("rotation") || parent == QLatin1String("snake"))))
        return text == QLatin1String("1") ? QStringLiteral("3") : QStringLiteral("1");
    if (tag == QLatin1String("snakeObjects"))
        return QStringLiteral("7;9");
    const Values v = numbers(text);
    if (v.size() == 4) {
        // Colours stay in 0..1 and keep a lower bound below an upper one.
        QStringList parts;
        for (double c : v)
            parts << QXmlPut::numberText(double(float(c < 0.5 ? c + 0.3 : c - 0.3)));
        return parts.join(QLatin1Char(';'));
    }
    if (v.size() == 1)
        return QXmlPut::numberText(double(float(v[0] + 1.0)));
    return text;
}

inline void changeEveryField(XmlElement& e, const QString& setName, const QString& parent = {})
{
    for (XmlElement& c : e.children) {
        if (!c.children.empty()) {
            changeEveryField(c, setName, c.name);
            continue;
        }
        if (c.name == QLatin1String("clientName") || c.name == QLatin1String("effect"))
            continue;
        c.text = changedText(parent.isEmpty() ? setName : parent, c.name, c.text);
    }
}

inline QString setName(Effect e)
{
    if (e == Effect::Rotation)
        return QStringLiteral("rotation");
    if (e == Effect::Snake)
        return QStringLiteral("snake");
    return QStringLiteral("set");
}

// Every leaf of two trees that differ.
inline int countChangedLeaves(const XmlElement& a, const XmlElement& b)
{
    if (a.children.empty())
        return a.text != b.text ? 1 : 0;
    int n = 0;
    for (std::size_t i = 0; i < a.children.size() && i < b.children.size(); ++i)
        n += countChangedLeaves(a.children[i], b.children[i]);
    return n;
}

} // namespace OV2::test
