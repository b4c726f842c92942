#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Text needs Qt's font database, so a QApplication exists before any test runs. CTest gives
// the off-screen platform, but test discovery runs this program without it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        std::string pattern = "/tmp/quillet-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(pattern));
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
