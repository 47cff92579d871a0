// One application for the whole program, kept until the process ends: destroying it
// after these tests crashes inside Qt's teardown (its event dispatcher is already null
// there), which is not understood yet.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* const aplicacao = new QApplication(argc, argv);
    Q_UNUSED(aplicacao);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
