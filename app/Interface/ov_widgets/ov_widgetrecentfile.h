#pragma once

// One row of the home page's recent projects: the project's name in bold
// over its folder, shortened when the path is long; selected, an accent bar
// at its left and the name in the accent colour.

#include <QFileInfo>
#include <QWidget>

class QLabel;

class OV_WidgetRecentFile : public QWidget
{
    Q_OBJECT

public:
    explicit OV_WidgetRecentFile(QWidget* parent = nullptr);
    ~OV_WidgetRecentFile() override;

    void setFileInfo(const QFileInfo& file);
    QString filePath() const { return m_filePath; }
    bool isSelected() const { return m_selected; }
    QLabel* nameLabel() const;
    QLabel* pathLabel() const;
    // The folder as shown for that file.
    static QString shownFolder(const QFileInfo& file);

signals:
    void doubleClickEvent();
    void releaseEvent();

public slots:
    void setSelected(bool select);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Ui;
    Ui* m_ui = nullptr;
    QString m_filePath;
    bool m_selected = false;
};
