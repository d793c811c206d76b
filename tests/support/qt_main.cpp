// Test entry for suites that need a QApplication (widgets, GL views).
#include <QApplication>
#include <QGLFormat>
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Pixel tests read exact colours: no multisampling.
  QGLFormat fmt = QGLFormat::defaultFormat();
  fmt.setSampleBuffers(false);
  QGLFormat::setDefaultFormat(fmt);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
