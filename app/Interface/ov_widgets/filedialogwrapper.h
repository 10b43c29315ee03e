#pragma once

// The program's file dialog: owns a QFileDialog, forwards its acceptance
// and remembers the last folder the user entered. Its static operations ask
// for one or several existing files; a cancel gives nothing.

#include <QFileDialog>
#include <QObject>

#include <memory>

class FileDialogWrapper : public QObject
{
    Q_OBJECT

public:
    FileDialogWrapper(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    ~FileDialogWrapper() override;

    int exec() { return m_dialog->exec(); }
    QRect geometry() const { return m_dialog->geometry(); }
    void move(const QPoint& position) { m_dialog->move(position); }
    void selectFile(const QString& file) { m_dialog->selectFile(file); }
    QStringList selectedFiles() const { return m_dialog->selectedFiles(); }
    void setAcceptMode(QFileDialog::AcceptMode mode) { m_dialog->setAcceptMode(mode); }
    void setLabelText(QFileDialog::DialogLabel label, const QString& text) { m_dialog->setLabelText(label, text); }
    QString lastDirectory() const { return m_lastDirectory; }
    QFileDialog* dialog() const { return m_dialog.get(); }

    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter, QFileDialog::Options options,
                                        QFileDialog::FileMode mode);
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter, QFileDialog::Options options, QFileDialog::FileMode mode);

signals:
    void accepted();

private slots:
    void onDirectoryEntered(const QString& directory) { m_lastDirectory = directory; }

private:
    QString m_lastDirectory;
    std::unique_ptr<QFileDialog> m_dialog;
};
