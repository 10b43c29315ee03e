/*
 * Builds the question that lists the media a collection would copy, and runs the collection when
 * the operator agrees. The question is worked out first; the answer then leads through a zero
 * timer to settling the path, the copy and at last the save. AssetManager does the copying and is
 * looked up anew at each stage, since the event loop runs in between.
 */
#include "app/SaveLoad/collectmedia.h"

#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/SaveLoad/assetmanager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace OV2 {

namespace {
constexpr int kListedFiles = 15;
}

CollectQuestion collectQuestion(const QString& projectPath)
{
    CollectQuestion q;
    // Without an asset manager the count stays 0 and the text empty.
    if (!AssetManager::exists())
        return q;
    AssetManager* manager = AssetManager::instance();
    if (!projectPath.isEmpty() && QFileInfo(projectPath).isFile()) {
        for (const auto& pair : manager->filesToCollect(projectPath))
            q.files << pair.first;
    } else {
        for (const QString& p : manager->collectableAssetPaths())
            q.files << p;
    }
    std::sort(q.files.begin(), q.files.end());
    q.count = q.files.size();
    for (const QString& f : q.files)
        q.bytes += QFileInfo(f).size();
    // 1 << 20 bytes count as one MB: 1572864 bytes show as 1.50.
    QString text = QCoreApplication::translate("OV2::ProjectManager", "Copy %1 media files (%2 MB) into the project folder?")
                       .arg(q.count)
                       .arg(QString::number(double(q.bytes) / double(1 << 20), 'f', 2));
    // The operator sees which files leave their folders.
    if (!q.files.isEmpty()) {
        text += QStringLiteral("<br>");
        // Of 18 files the first 15 are listed, then "and 3 more". Paths are escaped because the
        // text carries markup, where an ampersand in a name would be misread.
        for (int i = 0; i < std::min(kListedFiles, q.files.size()); ++i)
            text += QStringLiteral("<br>") + q.files[i].toHtmlEscaped();
        if (q.files.size() > kListedFiles)
            text += QStringLiteral("<br>")
                    + QCoreApplication::translate("OV2::ProjectManager", "and %1 more").arg(q.files.size() - kListedFiles);
    }
    q.text = text;
    return q;
}

void collectMediaFilesAndSave(const QString& projectPath, std::function<QString()> settlePath,
                              std::function<void(const QString& path)> save)
{
    if (!AssetManager::exists())
        return;
    const CollectQuestion q = collectQuestion(projectPath);
    DialogChoiceParameters question(
        QCoreApplication::translate("OV2::ProjectManager", "Collect Media Files & Save..."), q.text);
    question.leftButtonText = QCoreApplication::translate("OV2::ProjectManager", "Cancel");
    question.middleButtonText = QString();
    question.rightButtonText = QCoreApplication::translate("OV2::ProjectManager", "Collect && Save");
    question.modal = true;
    question.width = 460;
    question.onRight = [projectPath, settlePath, save] {
        // Once this question has closed: a question or dialog that settling
        // the path brings stands alone, drawn and answered on its own.
        QTimer::singleShot(0, QCoreApplication::instance(), [projectPath, settlePath, save] {
            // An empty path means that settling was given up, and the manager may have gone while
            // the question was open. Nothing is copied or saved then.
            const QString path = settlePath ? settlePath() : projectPath;
            if (path.isEmpty() || !AssetManager::exists())
                return;
            AssetManager::instance()->collectAssets(path, [path, save](bool ranToEnd) {
                if (ranToEnd && save)
                    save(path);
            });
        });
    };
    showDialogChoice(question);
}

} // namespace OV2
