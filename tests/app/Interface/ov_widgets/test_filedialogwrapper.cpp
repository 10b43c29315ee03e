/*
 * Opens a real dialog through the wrapper, has a repeating timer reject it, and checks that the
 * wrapper then returns an empty string.
 */
#include "app/Interface/ov_widgets/filedialogwrapper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

TEST(FileDialogWrapper, ACancelledOpenGivesNothing)
{
    // Rejects the dialog as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
    });
    closer.start(20);
    // The call returns only once the dialog is closed, so the timer must already be running. The
    // non-native option gives a QFileDialog widget that the search can find.
    const QString file = FileDialogWrapper::getOpenFileName(nullptr, QStringLiteral("Open"), QDir::tempPath(),
                                                            QStringLiteral("*.ov"), QFileDialog::DontUseNativeDialog,
                                                            QFileDialog::ExistingFile);
    EXPECT_EQ(file, QString());
}

} // namespace
