#pragma once

// A small modal editor for a multi-line plain text: Apply hands the text to
// the owner (applyTextRequest) and stays open, Ok and Escape hand it over and
// close, Cancel closes without a word.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class OV_TextEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OV_TextEditDialog(QWidget* parent = nullptr);
    ~OV_TextEditDialog() override;

    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void applyTextRequest(QString text);

private slots:
    void okPressed();
    void applyPressed();
    void cancelPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};
