// A picture of the screen with the sliders example loaded: the Control dock
// with its sliders beside the window, the console with what the script
// printed.
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTest>

#include <cstdio>

#include "jexa/app/app_fixture.h"

namespace {

// Distinct colours inside a widget's area of a screen picture.
int coloursIn(const QImage& screen, QWidget* wdg) {
  const QRect area(wdg->mapToGlobal(QPoint(0, 0)), wdg->size());
  QSet<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (screen.rect().contains(x, y)) colours.insert(screen.pixel(x, y));
  return colours.size();
}

TEST_F(WindowTest, ScreenshotShowsSlidersAndPrintedText) {
  const QString path = QCoreApplication::applicationDirPath() + "/.//scripts/ex/basic/sliders_ex.lua";
  ASSERT_TRUE(QFile::exists(path));
  w().newEditor(new QFile(path));
  w().makeCurrentScriptActive();
  ASSERT_NE(universe(), nullptr);

  w().resize(1100, 800);
  w().move(0, 0);
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  QDockWidget* dock = MainWindowTestAccess::controlDock(w());
  ASSERT_TRUE(dock->isVisible());
  dock->move(1120, 40);
  dock->resize(420, 200);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));

  // print goes through stdout and the capture's 100 ms poll.
  auto* console = w().findChild<QsciScintilla*>("console");
  const QString printed = "sliders_ex: drag size, speed and lift in the Control dock\n";
  QElapsedTimer t;
  t.start();
  while (!console->text().contains(printed) && t.elapsed() < 20000) QTest::qWait(20);
  EXPECT_TRUE(console->text().contains(printed)) << console->text().toStdString();

  const QList<QSlider*> sliders = dock->findChildren<QSlider*>();
  ASSERT_EQ(sliders.size(), 3);
  QStringList labels;
  for (QLabel* l : dock->findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("size") && labels.contains("speed") && labels.contains("lift"))
      << labels.join(' ').toStdString();

  mView->updateGL();
  QTest::qWait(100);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QString file = QDir::temp().filePath("jexa_sliders.png");
  screen.save(file);
  std::fprintf(stderr, "screen picture: %s\n", qPrintable(file));

  // Each slider shows a groove and a handle; the console shows its text.
  for (QSlider* s : sliders) EXPECT_GE(coloursIn(screen, s), 3);
  EXPECT_GE(coloursIn(screen, console->viewport()), 3);
}

}  // namespace
