// The Qt host's tests run on real widgets on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo_config"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
