/*
 * Opens a file chooser for QML views from the folder, title and filters they set beforehand. Each
 * open() builds a new dialog from the values of that moment, so later changes wait for the next
 * one. The choice is stored before the signals go out, so a handler of accepted() can read fileUrl
 * at once.
 */
#include "app/Interface/qmlfiledialog.h"

#include <QApplication>
#include <QFileDialog>

namespace OV2 {

QmlFileDialog::QmlFileDialog(QObject* parent) : QObject(parent) {}

QmlFileDialog::~QmlFileDialog()
{
    // The dialog's parent is the active window, not this object, so it has to be deleted here.
    delete m_dialog.data();
}

void QmlFileDialog::setFolder(const QUrl& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

void QmlFileDialog::setNameFilters(const QStringList& filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    emit nameFiltersChanged();
}

void QmlFileDialog::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void QmlFileDialog::open()
{
    // A dialog still open is replaced; when the last one deleted itself on closing, the QPointer
    // is null and this does nothing.
    delete m_dialog.data();
    // The program's own dialog: its name filters ignore the case of the
    // suffix, so "IMG.JPG" shows under "*.jpg".
    auto* dialog = new QFileDialog(QApplication::activeWindow(), m_title, m_folder.toLocalFile());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("qmlFileDialog"));
    if (!m_nameFilters.isEmpty())
        dialog->setNameFilters(m_nameFilters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty())
            return;
        m_fileUrl = QUrl::fromLocalFile(files.first());
        emit fileUrlChanged();
        emit accepted();
    });
    connect(dialog, &QFileDialog::rejected, this, &QmlFileDialog::rejected);
    dialog->open();
}

} // namespace OV2
