#pragma once

// The file dialog of the QML views, made when it is first opened: an
// open-file dialog for one existing file, starting in folder, with the
// view's title and name filters. accepted() follows the operator's choice,
// which fileUrl holds.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <QFileDialog>

namespace OV2 {

class QmlFileDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
public:
    explicit QmlFileDialog(QObject* parent = nullptr);
    ~QmlFileDialog() override;

    QUrl folder() const { return m_folder; }
    void setFolder(const QUrl& folder);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList& filters);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QUrl fileUrl() const { return m_fileUrl; }

    // Shows the dialog without blocking.
    Q_INVOKABLE void open();
    // The dialog while it is shown (for the view's tests).
    QFileDialog* dialog() const { return m_dialog.data(); }

signals:
    void folderChanged();
    void nameFiltersChanged();
    void titleChanged();
    void fileUrlChanged();
    void accepted();
    void rejected();

private:
    QUrl m_folder;
    QStringList m_nameFilters;
    QString m_title;
    QUrl m_fileUrl;
    QPointer<QFileDialog> m_dialog;
};

} // namespace OV2
