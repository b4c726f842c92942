#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include "support/state_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

// The main window needs the application and its fonts before any test runs. CTest gives the
// off-screen platform, but test discovery runs this program without it.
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
    return RUN_ALL_TESTS();
}
