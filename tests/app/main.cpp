#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include "support/scripted_dialogs.h"
#include "support/state_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

// Text needs Qt's font database and windows need the application, so a QApplication exists
// before any test runs. CTest gives the off-screen platform, but test discovery runs this
// program without it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime directory; one per user, kept between runs.
        const QString runtime = QDir::tempPath() + "/quillet-runtime-" + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // Closing a file stores its folds: never in the user's own state folder.
    quillet::testing::UsePrivateStateFolder();
    QApplication application(argc, argv);
    // No test may stop at a real dialog: one that no test scripted fails instead.
    quillet::testing::ScriptedDialogs noDialogs;
    return RUN_ALL_TESTS();
}
