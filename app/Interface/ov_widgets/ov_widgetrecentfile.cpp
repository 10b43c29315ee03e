/*
 * Builds the row's two labels in a frame and fills them from a file's path. Selection is a flag
 * plus a style sheet set on the whole row, whose selectors find the frame and the name label by
 * object name. Mouse releases and double clicks are passed on as signals; the row does not select
 * itself, so its owner has to call setSelected.
 */
#include "app/Interface/ov_widgets/ov_widgetrecentfile.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

struct OV_WidgetRecentFile::Ui
{
    QFrame* verticalFrame = nullptr;
    QLabel* labelProjectName = nullptr;
    QLabel* labelProjectPath = nullptr;

    void setupUi(QWidget* w)
    {
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("OV_WidgetRecentFile"));
        w->resize(426, 48);
        w->setFixedHeight(48);
        auto* outer = new QVBoxLayout(w);
        outer->setObjectName(QStringLiteral("verticalLayout_2"));
        // A negative margin leaves the left and right to the style's default; only top and bottom
        // are set to 0.
        outer->setContentsMargins(-1, 0, -1, 0);
        verticalFrame = new QFrame(w);
        verticalFrame->setObjectName(QStringLiteral("verticalFrame"));
        auto* inner = new QVBoxLayout(verticalFrame);
        inner->setObjectName(QStringLiteral("verticalLayout"));
        inner->setContentsMargins(-1, 0, -1, 0);
        labelProjectName = new QLabel(QStringLiteral("Project Name"), verticalFrame);
        labelProjectName->setObjectName(QStringLiteral("label_projectName"));
        labelProjectName->setStyleSheet(QStringLiteral("font-size : 12px;\nfont-weight: bold;"));
        // Plain text, so a name or folder that contains markup is shown as written.
        labelProjectName->setTextFormat(Qt::PlainText);
        inner->addWidget(labelProjectName);
        labelProjectPath = new QLabel(QStringLiteral("Project path"), verticalFrame);
        labelProjectPath->setObjectName(QStringLiteral("label_projectPath"));
        labelProjectPath->setStyleSheet(QStringLiteral("Font-size: 12px;\nColor: #a2a2a2;"));
        labelProjectPath->setTextFormat(Qt::PlainText);
        inner->addWidget(labelProjectPath);
        outer->addWidget(verticalFrame);
        outer->addStretch(1);
    }
};

OV_WidgetRecentFile::OV_WidgetRecentFile(QWidget* parent) : QWidget(parent), m_ui(new Ui)
{
    m_ui->setupUi(this);
    // Applies the unselected style sheet at once, so a new row does not wait for its first
    // selection change.
    setSelected(false);
}

// Deletes only the struct of pointers; the labels and the frame belong to the row and go with it
// as its children.
OV_WidgetRecentFile::~OV_WidgetRecentFile() { delete m_ui; }

QLabel* OV_WidgetRecentFile::nameLabel() const { return m_ui->labelProjectName; }

QLabel* OV_WidgetRecentFile::pathLabel() const { return m_ui->labelProjectPath; }

QString OV_WidgetRecentFile::shownFolder(const QFileInfo& file)
{
    const QString folder = file.path();
    const QStringList parts = folder.split(QLatin1Char('/'));
    // The limit counts the whole path with the file name, not the folder alone. With three parts,
    // as in "D:/shows/tour", there would be nothing to leave out.
    if (file.filePath().size() <= 80 || parts.size() < 4)
        return folder;
    // In a long path, "D:/work/live/shows/tour" becomes "D:/.../shows/tour". A path that starts
    // with "/" has an empty first part and gives "/.../shows/tour".
    return parts.first() + QStringLiteral("/.../") + parts.at(parts.size() - 2) + QLatin1Char('/') + parts.last();
}

void OV_WidgetRecentFile::setFileInfo(const QFileInfo& file)
{
    m_filePath = file.filePath();
    // Drops only the last suffix: "set.v2.abc" is shown as "set.v2".
    m_ui->labelProjectName->setText(file.completeBaseName());
    m_ui->labelProjectPath->setText(shownFolder(file));
}

void OV_WidgetRecentFile::setSelected(bool select)
{
    m_selected = select;
    setStyleSheet(select ? QStringLiteral("#verticalFrame { border-left : 2px solid #ffb11b; margin-left : 10px; }"
                                          "#label_projectName { Font-size: 13px; Color: #ffb11b; } ")
                         : QStringLiteral("#verticalFrame { border : none; margin-left : 0px; }"
                                          "#label_projectName { Font-size: 13px; Color: #e6e6e6; } "));
}

// Sent for any mouse button. A double click gives release, double click and release again, so
// releaseEvent comes twice around doubleClickEvent.
void OV_WidgetRecentFile::mouseReleaseEvent(QMouseEvent*) { emit releaseEvent(); }

void OV_WidgetRecentFile::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClickEvent(); }
