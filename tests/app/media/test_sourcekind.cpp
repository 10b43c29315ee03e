// The kinds of source, row by row: every kind has one row, found by its
// kind and by the "type" a project writes; each file of a kind's suffixes is
// taken by the bin's drop and listed by the add dialog exactly when the kind
// takes dropped files; the loader makes each kind's source on its own media
// class, and the source is written back with its kind's "type".

#include "app/media/support_sourcespanelscene.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"
#include "app/media/sourcespanelconnection.h"
#include "src/core/base/threadawarelocker.h"
#include "src/media/media.h"

#include "app/SaveLoad/assetmanager.h"
#include "app/media/sourcekind.h"
#include "src/media/support_video.h"
#include "src/ressource/qxmlputget.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace OV2;
using namespace OV2::test;

namespace {

// Each kind's media class, as the render side makes it.
const std::map<SourceKind, const char*>& mediaClasses()
{
    static const std::map<SourceKind, const char*> classes = {
        {SourceKind::Video, "OV2::VideoMedia"},   {SourceKind::Image, "OV2::ImageMedia"},
        {SourceKind::Gif, "OV2::GifMedia"},       {SourceKind::Shader, "OV2::ShaderMedia"},
        {SourceKind::Text, "OV2::TextMedia"},     {SourceKind::Camera, "OV2::CameraMedia"},
        {SourceKind::NDI, "OV2::NDIMedia"},       {SourceKind::SpoutSyphon, "OV2::SpoutSyphonMedia"},
        {SourceKind::DeckLink, "OV2::DeckLinkMedia"},
    };
    return classes;
}

const AssetKindDescriptor* assetRow(int kind)
{
    for (const AssetKindDescriptor& d : assetKindDescriptors())
        if (d.kind == kind)
            return &d;
    return nullptr;
}

TEST(SourceKindTable, EveryKindIsOneRowFoundByItsKindAndItsType)
{
    initSourceIcons();
    std::set<int> kinds, types;
    for (const SourceKindDescriptor& row : sourceKindDescriptors()) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(kinds.insert(int(row.kind)).second) << "a kind has two rows";
        EXPECT_TRUE(types.insert(row.xmlType).second) << "two kinds write one type";
        EXPECT_EQ(sourceKindDescriptor(row.kind), &row);
        EXPECT_EQ(sourceKindOfType(row.xmlType), &row);
        // Project files of every version write the kind's value.
        EXPECT_EQ(row.xmlType, int(row.kind));
        EXPECT_EQ(sourceKindIndex(row.kind), int(&row - sourceKindDescriptors().data()));
        // A kind that takes dropped files loads files; the controller
        // makes only playlists and empty cells without a factory.
        if (row.takesDroppedFiles)
            EXPECT_TRUE(isFileSourceKind(row.kind));
        EXPECT_EQ(row.create == nullptr, row.kind == SourceKind::Playlist || row.kind == SourceKind::None);
        EXPECT_EQ(row.followStream != StreamInput::None, row.has(StreamSection));
        if (row.icon)
            EXPECT_FALSE(QImage(QString::fromLatin1(row.icon)).isNull()) << row.icon;
        if (row.has(StreamSection))
            EXPECT_NE(row.icon, nullptr) << "an input's tile shows its kind's picture";
    }
    // The kinds a project stores, 0 to 10, each with a row.
    for (int k = 0; k <= 10; ++k)
        EXPECT_NE(sourceKindDescriptor(SourceKind(k)), nullptr) << k;
    EXPECT_EQ(sourceKindOfType(11), nullptr);
    EXPECT_EQ(sourceKindOfType(-1), nullptr);
}

// A media controller on a running render pipeline, with the sources panel
// the main window gives it.
class SourceKindRows : public SourcesPanelScene
{
protected:
    // A drop on a bin of its own, which no controller follows: whether it
    // takes the file and asks for its source.
    static bool binTakes(const QString& path)
    {
        OV_SourcesBinPanel bin;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&bin, &enter);
        QSignalSpy requested(&bin, &OV_SourcesBinPanel::addFileBasedSourcesRequested);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bin, &drop);
        const bool asked = requested.count() == 1 && requested.at(0).at(0).toStringList() == QStringList{path};
        EXPECT_EQ(enter.isAccepted(), asked) << "the drag and the drop agree";
        return asked;
    }
    QString mediaClassOf(MediaID id)
    {
        QString name;
        withMedia(id, [&](Media* m) {
            if (m)
                name = QString::fromLatin1(m->metaObject()->className());
        });
        return name;
    }
    // A file of the asset kind that its media loads.
    QString sampleFile(int assetKind)
    {
        switch (assetKind) {
        case ImageAssetKind: return png(QStringLiteral("still.png"));
        case GifAssetKind:
            return makeClip(dir.path(), QStringLiteral("moving.gif"),
                            {"-f", "lavfi", "-i", "color=c=red:s=8x8:r=5:d=0.4"});
        case VideoAssetKind:
            return makeClip(dir.path(), QStringLiteral("clip.mp4"),
                            {"-f", "lavfi", "-i", "testsrc2=s=32x16:r=25:d=0.4", "-c:v", "libx264", "-pix_fmt",
                             "yuv420p"});
        case ShaderAssetKind: {
            const QString path = dir.filePath(QStringLiteral("flat.fs"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return QString();
            file.write("/*{\"ISFVSN\": \"2\"}*/\nvoid main() { gl_FragColor = vec4(0.5); }\n");
            return path;
        }
        default: return QString();
        }
    }
    static QByteArray written(const SourceBlueprint& bp)
    {
        QXmlPut put(QStringLiteral("sources"), QStringLiteral("1.0"), QStringLiteral("UTF-8"), false, {}, {}, {}, -1);
        writeSourceBlueprint(put, bp);
        return put.toByteArray();
    }
    static SourceBlueprint readBack(const QByteArray& document)
    {
        XmlElement root;
        EXPECT_TRUE(XmlElement::parse(document, root));
        QXmlGet reader(root);
        reader.findAndDescendOrThrow(QStringLiteral("source"));
        return SourceBlueprint::readXml(reader);
    }

};

TEST_F(SourceKindRows, EachFileSuffixIsDroppedAndListedExactlyWhenItsKindTakesFiles)
{
    const QString filter = mediaFileDialogFilter();
    ASSERT_TRUE(filter.startsWith(QStringLiteral("Media (")));
    for (const SourceKindDescriptor& row : sourceKindDescriptors()) {
        if (!isFileSourceKind(row.kind))
            continue;
        const AssetKindDescriptor* asset = assetRow(row.assetKind);
        ASSERT_NE(asset, nullptr) << row.label;
        ASSERT_FALSE(asset->extensions.isEmpty()) << row.label;
        for (const QString& suffix : asset->extensions)
            for (const QString& written : {suffix, suffix.toUpper()}) {
                const QString path = dir.filePath(QStringLiteral("file.") + written);
                SCOPED_TRACE(path.toStdString());
                EXPECT_EQ(sourceKindOfFile(path), row.kind);
                EXPECT_EQ(binTakes(path), row.takesDroppedFiles);
                EXPECT_EQ(isMediaFile(path), row.takesDroppedFiles) << "the canvas's drops";
                const bool listed = filter.contains(QStringLiteral("*.") + suffix + QLatin1Char(' '))
                                    || filter.contains(QStringLiteral("*.") + suffix + QLatin1Char(')'));
                EXPECT_EQ(listed, row.takesDroppedFiles);
            }
    }
}

TEST_F(SourceKindRows, TheLoaderMakesEachKindOnItsMediaClassAndWritesItsType)
{
    quint32 nextId = 300;
    for (const SourceKindDescriptor& row : sourceKindDescriptors()) {
        const auto check = mediaClasses().find(row.kind);
        if (check == mediaClasses().end())
            continue;
        SCOPED_TRACE(row.label);
        SourceBlueprint bp;
        bp.type = row.xmlType;
        bp.mediaID = MediaID(++nextId);
        // An input follows a named device or sender, which it keeps.
        if (row.has(StreamSection))
            bp.streamOrDeviceName = QStringLiteral("studio");
        if (isFileSourceKind(row.kind)) {
            const QString file = sampleFile(row.assetKind);
            ASSERT_FALSE(file.isEmpty());
            ASSERT_EQ(sourceKindOfFile(file), row.kind);
            bp.filePath = file;
        }
        ASSERT_TRUE(restore(bp));
        OV_Source* source = nullptr;
        ASSERT_TRUE(spinUntil([&] { return controller->hasSource(bp.mediaID, [&](OV_Source& s) { source = &s; }); }));
        EXPECT_EQ(source->kind(), row.kind);
        EXPECT_FALSE(source->isMissing());
        EXPECT_TRUE(source->name().startsWith(sourceNamePrefix(row.kind))) << source->name().toStdString();
        EXPECT_EQ(mediaClassOf(bp.mediaID), QString::fromLatin1(check->second));

        const QByteArray xml = written(source->blueprint());
        EXPECT_TRUE(xml.contains("<type>" + QByteArray::number(row.xmlType) + "</type>")) << xml.toStdString();
        EXPECT_EQ(sourceKindOfType(readBack(xml).type), &row);
        // A kind that keeps a file keeps it; the others write none.
        EXPECT_EQ(xml.contains("<filePath>"), isFileSourceKind(row.kind));
        EXPECT_EQ(xml.contains("<streamOrDeviceName>"), row.has(StreamSection));
        EXPECT_EQ(xml.contains("<playbackSpeed>"), row.has(VideoSection));
        EXPECT_EQ(xml.contains("<fontFamily>"), row.has(TextSection));
    }
    EXPECT_EQ(controller->sources().size(), mediaClasses().size());
}

} // namespace
