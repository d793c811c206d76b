// What a user sees of each example in the default window: the picture right
// after loading, before Play, and the picture after 100 steps. Every mesh
// node stays wholly inside the view all the while, and neither picture is
// one flat colour; the intro shows its shapes apart before Play.
#include <QDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "jexa/app/app_fixture.h"
#include "jx/math/mat4.h"
#include "jx/mesh/mesh.h"

namespace {

const int STEPS = 100;

// The examples as the Examples menu finds them: every script of every
// first-level folder of the example tree, walked now, so new ones count.
QStringList examplePaths() {
  const QString tree = QCoreApplication::applicationDirPath() + QStringLiteral("/scripts/ex");
  QStringList paths;
  for (const QString& folder : QDir(tree).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    for (const QString& script : QDir(tree + "/" + folder).entryList(QStringList("*.lua"), QDir::Files, QDir::Name))
      paths << tree + "/" + folder + "/" + script;
  return paths;
}

// The mesh nodes whose bounds, under their compound transforms, the view's
// camera does not draw wholly inside the view; empty when there are none.
std::string outsideTheView(const JXView& view, jx::Universe& universe) {
  std::string out;
  int index = 0;
  for (const boost::shared_ptr<jx::MeshNode>& node : universe.meshNodes()) {
    ++index;
    if (!node || !node->mMesh) continue;
    double lo[3], hi[3];
    node->mMesh->getBounds(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    if (lo[0] > hi[0]) continue;  // no vertices: nothing drawn
    const jx::Mat4& m = node->getCompoundTransform();
    for (int k = 0; k < 8; ++k) {
      const jx::Vec3 corner(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]);
      QPointF at;
      const bool ahead = view.projectToWidget(m * corner, at);
      if (!ahead || at.x() < 0 || at.y() < 0 || at.x() > view.width() || at.y() > view.height()) {
        char line[128];
        std::snprintf(line, sizeof line, "mesh node %d: a corner %s (%.0f, %.0f)\n", index,
                      ahead ? "is drawn at" : "lies before the near plane", at.x(), at.y());
        out += line;
        break;
      }
    }
  }
  return out;
}

QImage picture(JXView& view) {
  view.updateGL();
  return view.grabFrameBuffer().convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The share of the picture within a few levels of its most frequent colour.
double flatShare(const QImage& img) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
  QRgb mode = 0;
  int most = -1;
  for (const auto& c : counts)
    if (c.second > most) {
      most = c.second;
      mode = c.first;
    }
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += near(img.pixel(x, y), mode, 3);
  return double(n) / (img.width() * img.height());
}

// The pixels where the picture is not its sky, grown by two pixels so that
// the overlay's thin lines, which can match the sky, do not cut a shape.
std::vector<char> drawnMask(const QImage& shot, const QImage& sky) {
  const int w = shot.width(), h = shot.height(), grow = 2;
  std::vector<char> drawn(w * h, 0), grown(w * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) drawn[y * w + x] = !near(shot.pixel(x, y), sky.pixel(x, y), 12);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!drawn[y * w + x]) continue;
      for (int dy = -grow; dy <= grow; ++dy)
        for (int dx = -grow; dx <= grow; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < w && v < h) grown[v * w + u] = 1;
        }
    }
  return grown;
}

// Separate regions of drawn pixels of at least minPixels each.
int regions(const std::vector<char>& mask, int w, int h, int minPixels) {
  std::vector<char> seen(mask.size(), 0);
  std::vector<int> stack;
  int found = 0;
  for (int start = 0; start < w * h; ++start) {
    if (!mask[start] || seen[start]) continue;
    int size = 0;
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      ++size;
      const int x = p % w, y = p / w;
      const int next[4] = {x > 0 ? p - 1 : -1, x < w - 1 ? p + 1 : -1, y > 0 ? p - w : -1, y < h - 1 ? p + w : -1};
      for (int q : next)
        if (q >= 0 && mask[q] && !seen[q]) {
          seen[q] = 1;
          stack.push_back(q);
        }
    }
    found += size >= minPixels;
  }
  return found;
}

TEST_F(WindowTest, EveryExampleStaysInsideTheDefaultViewForItsFirst100Steps) {
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  QCoreApplication::processEvents();
  const int area = mView->width() * mView->height();
  ASSERT_GT(area, 0);

  const QStringList paths = examplePaths();
  EXPECT_GE(paths.size(), 7);
  for (const QString& path : paths) {
    const std::string name = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(path).toStdString();
    w().newEditor(new QFile(path));
    w().makeCurrentScriptActive();
    ASSERT_EQ(state(), MainWindow::STATE_LOADED) << name;
    ASSERT_NE(universe(), nullptr) << name;
    ASSERT_FALSE(universe()->meshNodes().empty()) << name;

    mView->unsetUniverse();
    const QImage sky = picture(*mView);
    mView->setUniverse(universe());
    // Something is drawn, and the picture is not one flat colour over most
    // of the view (its sky alone covers about half of it).
    auto look = [&](const std::string& when) {
      const QImage shot = picture(*mView);
      std::vector<char> drawn = drawnMask(shot, sky);
      EXPECT_GT(std::count(drawn.begin(), drawn.end(), 1) / double(area), 0.01) << name << ": little drawn " << when;
      EXPECT_LT(flatShare(shot), 0.6) << name << ": one flat colour " << when;
      return drawn;
    };

    EXPECT_EQ(outsideTheView(*mView, *universe()), "") << name << " before Play";
    const std::vector<char> first = look("before Play");
    if (name == "scripts/ex/basic/intro_ex.lua") {
      EXPECT_GE(regions(first, mView->width(), mView->height(), 150), 4) << name << ": shapes apart before Play";
    }

    std::string outside;
    for (int i = 1; i <= STEPS && outside.empty(); ++i) {
      w().step();
      ASSERT_EQ(state(), MainWindow::STATE_PAUSED) << name << " at step " << i;
      outside = outsideTheView(*mView, *universe());
      if (!outside.empty()) outside = "at step " + std::to_string(i) + ":\n" + outside;
    }
    EXPECT_EQ(outside, "") << name;
    look("after " + std::to_string(STEPS) + " steps");
  }
}

}  // namespace
