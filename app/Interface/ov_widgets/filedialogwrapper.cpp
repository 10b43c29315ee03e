#include "app/Interface/ov_widgets/filedialogwrapper.h"

#include <QCoreApplication>

FileDialogWrapper::FileDialogWrapper(QWidget* parent, const QString& caption, const QString& directory,
                                     const QString& filter)
    : QObject(nullptr), m_lastDirectory(directory), m_dialog(std::make_unique<QFileDialog>(parent, caption, directory, filter))
{
    connect(m_dialog.get(), &QFileDialog::directoryEntered, this, &FileDialogWrapper::onDirectoryEntered);
    connect(m_dialog.get(), &QFileDialog::accepted, this, &FileDialogWrapper::accepted);
}

FileDialogWrapper::~FileDialogWrapper() = default;

QStringList FileDialogWrapper::getOpenFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                                const QString& filter, QFileDialog::Options options,
                                                QFileDialog::FileMode mode)
{
    QStringList result;
    FileDialogWrapper wrapper(parent, caption, directory, filter);
    wrapper.m_dialog->setOptions(options);
    wrapper.m_dialog->setFileMode(mode);
    connect(&wrapper, &FileDialogWrapper::accepted, QCoreApplication::instance(),
            [&result, &wrapper] { result = wrapper.selectedFiles(); });
    if (wrapper.exec() != QDialog::Accepted)
        return {};
    return result;
}

QString FileDialogWrapper::getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                           const QString& filter, QFileDialog::Options options,
                                           QFileDialog::FileMode mode)
{
    const QStringList files = getOpenFileNames(parent, caption, directory, filter, options, mode);
    return files.isEmpty() ? QString() : files.first();
}
