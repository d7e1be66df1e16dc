// Test entry of the desktop pieces: a QApplication on the offscreen platform
// (set by CTest; the default when run by hand) with the program's fonts.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/Fuentes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    vx::RegistraFuentes();
    return RUN_ALL_TESTS();
}
