// A picture of the whole window as Jexa opens on the intro example, before
// Play: the view must show more than its sky. doc/jexa-intro.sh keeps this
// picture as the README's.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "jexa/app/app_fixture.h"

namespace {

// The window as it is on screen, the GL view included.
QImage screenshot(QWidget& window) {
  QCoreApplication::processEvents();
  return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `area` in `a` whose brightness lies outside the range of
// brightness of `area` in `b`, widened by `margin`.
int pixelsOutsideRange(const QImage& a, const QImage& b, const QRect& area, int margin) {
  int lo = 255, hi = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      int g = qGray(b.pixel(x, y));
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      int g = qGray(a.pixel(x, y));
      if (g < lo - margin || g > hi + margin) ++n;
    }
  return n;
}

int differingPixels(const QImage& a, const QImage& b, const QRect& area, int tolerance) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        ++n;
    }
  return n;
}

TEST_F(WindowTest, ScreenshotShowsTheIntroExampleInTheView) {
  ASSERT_NE(universe(), nullptr) << "the intro example did not load";
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  mView->updateGL();
  const QImage withScene = screenshot(w());
  const QString file = QDir::temp().filePath(QStringLiteral("jexa_window.png"));
  withScene.save(file);
  std::fprintf(stderr, "window picture: %s\n", qPrintable(file));

  const QRect viewArea(mView->mapTo(&w(), QPoint(0, 0)), mView->size());
  ASSERT_TRUE(withScene.rect().contains(viewArea));

  // The same view with nothing but its sky (and whatever options draw).
  mView->unsetUniverse();
  mView->updateGL();
  const QImage skyOnly = screenshot(w());
  skyOnly.save(QDir::temp().filePath(QStringLiteral("jexa_window_sky.png")));
  mView->setUniverse(universe());

  const int area = viewArea.width() * viewArea.height();
  const int changed = differingPixels(withScene, skyOnly, viewArea, 16);
  EXPECT_GT(changed, area / 200) << "only " << changed << " of " << area << " view pixels differ from the sky";
  // And the difference is the scene: colours the sky never has.
  const int foreign = pixelsOutsideRange(withScene, skyOnly, viewArea, 16);
  EXPECT_GT(foreign, area / 200) << "only " << foreign << " of " << area << " view pixels are not sky-coloured";
  // Outside the view nothing changed.
  EXPECT_EQ(differingPixels(withScene, skyOnly, QRect(0, 0, w().width(), viewArea.top()), 0), 0);
}

}  // namespace
