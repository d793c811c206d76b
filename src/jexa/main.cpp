// Jexa's entry point: the application, its look, the OpenGL format, the
// main window and the event loop.

#include <QApplication>
#include <QGLFormat>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include <clocale>

#include "jexa/gldriverhold.h"
#include "jexa/mainwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // QApplication takes the user's locale; numbers in exports and in Lua
  // must keep their decimal points.
  std::setlocale(LC_NUMERIC, "C");

  QStyle* style = QStyleFactory::create(QStringLiteral("Cleanlooks"));
  if (!style) style = QStyleFactory::create(QStringLiteral("Fusion"));
  if (style) QApplication::setStyle(style);

  QGLFormat format(QGL::DepthBuffer);
  format.setSampleBuffers(true);
  QGLFormat::setDefaultFormat(format);

  QSettings settings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"));
  int code;
  {
    MainWindow window;
    if (settings.value(QStringLiteral("window/maximised"), false).toBool())
      window.showMaximized();
    else
      window.show();
    code = app.exec();
  }
  // The display closes with the application, after this.
  holdGLDriversToExit();
  return code;
}
