// The writer of every XML format: what it writes reads back through QXmlGet
// to the same values, and a save replaces the file whole or not at all.
#include "src/ressource/qxmlputget.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

TEST(QXmlPut, WhatIsWrittenReadsBackToTheSameValues)
{
    QXmlPut put(QStringLiteral("root"), QStringLiteral("1.0"), QStringLiteral("UTF-8"), true,
                QStringLiteral("preset"));
    put.putInt(QStringLiteral("int"), -42);
    put.putDouble(QStringLiteral("real"), -1234.5678e-5);
    put.putBool(QStringLiteral("bool"), true);
    put.putIntVector(QStringLiteral("ints"), {1, -2, 3});
    put.putDoubleVector(QStringLiteral("reals"), {0.5, 1e-300, -3.25});
    put.putIntVector(QStringLiteral("noInts"), {});
    put.putString(QStringLiteral("empty"), QString());
    put.descend(QStringLiteral("inner"));
    put.putString(QStringLiteral("cdata"), QStringLiteral("a]]>b <&>"), true);
    put.putString(QStringLiteral("text"), QStringLiteral("x < y & \"z\""));
    EXPECT_TRUE(put.rise());
    EXPECT_FALSE(put.rise());
    put.putString(QStringLiteral("after"), QStringLiteral("end"));
    const QByteArray bytes = put.toByteArray();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<!DOCTYPE preset>"));
    EXPECT_EQ(put.toByteArray(), bytes);

    QXmlGet xml;
    ASSERT_TRUE(xml.fromBytes(bytes));
    EXPECT_EQ(xml.tagName(), QStringLiteral("root"));
    EXPECT_TRUE(xml.standalone());
    xml.findOrThrow(QStringLiteral("int"));
    EXPECT_EQ(xml.getInt(0), -42);
    xml.findOrThrow(QStringLiteral("real"));
    EXPECT_EQ(xml.getDouble(0), -1234.5678e-5);
    xml.findOrThrow(QStringLiteral("bool"));
    EXPECT_TRUE(xml.getBool(false));
    xml.findOrThrow(QStringLiteral("ints"));
    EXPECT_EQ(xml.getIntVector(), (QVector<int>{1, -2, 3}));
    xml.findOrThrow(QStringLiteral("reals"));
    EXPECT_EQ(xml.getDoubleVector(), (QVector<double>{0.5, 1e-300, -3.25}));
    // Empty values come back as the getter's default.
    xml.findOrThrow(QStringLiteral("noInts"));
    EXPECT_EQ(xml.getIntVector({7}), (QVector<int>{7}));
    xml.findOrThrow(QStringLiteral("empty"));
    EXPECT_EQ(xml.getString(QStringLiteral("d")), QStringLiteral("d"));
    xml.findAndDescendOrThrow(QStringLiteral("inner"));
    xml.findOrThrow(QStringLiteral("cdata"));
    EXPECT_EQ(xml.getString(), QStringLiteral("a]]>b <&>"));
    xml.findOrThrow(QStringLiteral("text"));
    EXPECT_EQ(xml.getString(), QStringLiteral("x < y & \"z\""));
    xml.rise();
    xml.findOrThrow(QStringLiteral("after"));
    EXPECT_EQ(xml.getString(), QStringLiteral("end"));
}

TEST(QXmlPut, TheTextForms)
{
    EXPECT_EQ(QXmlPut::boolToStr(false), QStringLiteral("no"));
    EXPECT_EQ(QXmlPut::boolToStr(true, QXmlPutGet::bfTrueFalse), QStringLiteral("true"));
    EXPECT_EQ(QXmlPut::boolToStr(false, QXmlPutGet::bfOneZero), QStringLiteral("0"));
    EXPECT_EQ(QXmlPut::boolToStr(true, QXmlPutGet::BoolFormat(3)), QStringLiteral("yes"));
    EXPECT_EQ(QXmlPut::intsToString({4}), QStringLiteral("4"));
    EXPECT_EQ(QXmlPut::intsToString({4, -5, 6}), QStringLiteral("4;-5;6"));
    EXPECT_EQ(QXmlPut::doublesToString({0.1, 2.0, 1e20}), QStringLiteral("0.1;2;1e+20"));
}

TEST(QXmlPut, AWriterOverACallersStreamStaysInsideTheCallersElement)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartElement(QStringLiteral("outer"));
    {
        QXmlPut put(writer);
        put.descend(QStringLiteral("a"));
        put.putInt(QStringLiteral("v"), 1);
        put.descend(QStringLiteral("b"));
        EXPECT_TRUE(put.rise());
        EXPECT_TRUE(put.rise());
        EXPECT_FALSE(put.rise());
        put.descend(QStringLiteral("open"));
        EXPECT_TRUE(put.toByteArray().isEmpty());
    }
    QXmlPut::putInt(writer, QStringLiteral("w"), 2);
    writer.writeEndElement();
    EXPECT_EQ(bytes, QByteArray("<outer><a><v>1</v><b/></a><open/><w>2</w></outer>"));
}

TEST(QXmlPut, ASaveReplacesTheFileWholeAndAFailedOneSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    QXmlPut put(QStringLiteral("root"));
    put.putInt(QStringLiteral("v"), 3);
    QString error;
    ASSERT_TRUE(put.save(path, &error)) << error.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), put.toByteArray());

    // Into a folder that does not exist, or over a folder: false, with a message.
    EXPECT_FALSE(put.save(dir.filePath(QStringLiteral("missing/doc.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(put.save(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}
