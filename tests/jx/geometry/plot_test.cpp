/*
 * Checks the PostScript file written by points_plot against a complete expected text. golden()
 * rebuilds that text from the title, the frame's inset and the dot positions, so one differing
 * byte fails the comparison. The cases choose point sets whose proportions shrink the frame in one
 * direction, and the last test covers line breaks in the file name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;

namespace {

// A dot position in whole PostScript units of 1/72 inch.
struct Dot {
  int x, y;
};

// Path around a rectangle that ends with a line back to its first corner. It serves both the frame
// and the clipping polygon.
std::string corners(int x0, int y0, int x1, int y1) {
  std::ostringstream s;
  s << x0 << "  " << y0 << "  moveto\n"
    << x1 << "  " << y0 << "  lineto\n"
    << x1 << "  " << y1 << "  lineto\n"
    << x0 << "  " << y1 << "  lineto\n"
    << x0 << "  " << y0 << "  lineto\n";
  return s.str();
}

/* The whole picture for a frame whose sides move in by dx and dy. */
std::string golden(const std::string& title, int dx, int dy, const std::vector<Dot>& dots) {
  // With no inset the frame is 540 units on each side. dx and dy are taken off both sides, which
  // keeps the picture centred.
  const int fx0 = 36 + dx, fy0 = 126 + dy, fx1 = 576 - dx, fy1 = 666 - dy;
  std::ostringstream s;
  s << "%!PS-Adobe-3.0 EPSF-3.0\n"
       "%%Creator: points_plot.C\n"
       "%%Title: " << title << "\n"
       "%%Pages: 1\n"
       "%%BoundingBox:  " << fx0 << "  " << fy0 << "  " << fx1 << "  " << fy1 << "\n"
       "%%Document-Fonts: Times-Roman\n"
       "%%LanguageLevel: 1\n"
       "%%EndComments\n"
       "%%BeginProlog\n"
       "/inch {72 mul} def\n"
       "%%EndProlog\n"
       "%%Page:      1     1\n"
       "save\n"
       "%\n"
       "% Set the RGB line color to very light gray.\n"
       "%\n"
       " 0.9000 0.9000 0.9000 setrgbcolor\n"
       "%\n"
       "% Draw a gray border around the page.\n"
       "%\n"
       "newpath\n"
    << corners(fx0, fy0, fx1, fy1)
    << "stroke\n"
       "%\n"
       "% Set RGB line color to black.\n"
       "%\n"
       " 0.0000 0.0000 0.0000 setrgbcolor\n"
       "%\n"
       "%  Set the font and its size:\n"
       "%\n"
       "/Times-Roman findfont\n"
       "0.50 inch scalefont\n"
       "setfont\n"
       "%\n"
       "%  Print a title:\n"
       "%\n"
       "%  210  702 moveto\n"
       "%(Pointset) show\n"
       "%\n"
       "% Define a clipping polygon\n"
       "%\n"
       "newpath\n"
    << corners(18 + dx, 108 + dy, 594 - dx, 684 - dy)
    << "clip newpath\n"
       "%\n"
       "%  Draw filled dots at each node:\n"
       "%\n"
       "%  Set the color to blue:\n"
       "%\n"
       "0.000  0.150  0.750  setrgbcolor\n"
       "%\n";
  // Dots come before the labels in the file, so the two loops cannot be merged.
  for (const Dot& d : dots) s << "newpath  " << d.x << "  " << d.y << "  3 0 360 arc closepath fill\n";
  s << "%\n"
       "%  Label the nodes:\n"
       "%\n"
       "%  Set the color to darker blue:\n"
       "%\n"
       "0.000  0.250  0.850  setrgbcolor\n"
       "/Times-Roman findfont\n"
       "0.20 inch scalefont\n"
       "setfont\n"
       "%\n";
  // Labels are one-based and sit 5 units above their dot.
  for (size_t i = 0; i < dots.size(); ++i)
    s << "newpath  " << dots[i].x << "  " << dots[i].y + 5 << "  moveto (" << i + 1 << ") show\n";
  s << "%\n"
       "restore showpage\n"
       "%\n"
       "% End of page\n"
       "%\n"
       "%%Trailer\n"
       "%%EOF\n";
  return s.str();
}

std::string readFile(const std::string& path) {
  // Binary mode prevents any translation of line ends, so the comparison sees the bytes as
  // written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(PointPlot, GoldenPictures) {
  struct Case {
    const char* what;
    std::vector<double> xy;
    int dx, dy;
    std::vector<Dot> dots;
  };
  // For the first case dx = 540 * (1 - 1/2) / 2 = 135, so the frame runs from 171 to 441. The dots
  // fit a range widened by 5 percent of its span at each end and then truncated: x = 1 lands at
  // 171 + 270 * 1.05 / 1.1 = 428.7, written as 428. With all x equal, the width 1 is set against
  // the widened height 4.4, giving 208.6 and hence 209.
  const Case cases[] = {
      {"taller than wide", {0, 0, 1, 0, 1, 2}, 135, 0, {{183, 150}, {428, 150}, {428, 641}}},
      {"wider than tall, 202.5 rounded away from zero", {0, 0, 4, 1}, 0, 203, {{60, 335}, {551, 456}}},
      {"no points: the default frame", {}, 0, 0, {}},
      // A span of 0 becomes 1 about the value.
      {"one point in the middle", {3, -2}, 0, 0, {{306, 396}}},
      {"all x equal", {1, 0, 1, 4}, 209, 0, {{306, 150}, {306, 641}}},
  };
  const std::string path = ::testing::TempDir() + "jx_points_plot.eps";
  for (const Case& c : cases) {
    const geomtest::Outcome o = geomtest::run([&] {
      // The vector holds x, y pairs, so the count is half its size. With the last argument false
      // the expected picture still has its labels.
      points_plot(path, static_cast<int>(c.xy.size() / 2), c.xy.data(), false);  // labels all the same
    });
    EXPECT_FALSE(o.ended) << c.what;
    EXPECT_EQ("", o.out + o.err) << c.what;
    EXPECT_EQ(golden(path, c.dx, c.dy, c.dots), readFile(path)) << c.what;
  }
  std::remove(path.c_str());
}

TEST(PointPlot, LineBreaksOfTheNameStayOutOfTheTitle) {
  // The file keeps its name with the breaks, and only the title loses them. A newline there would
  // end the %%Title comment and leave the rest of the name to be read as PostScript code.
  const std::string path = ::testing::TempDir() + "jx_points\nplot\r.eps";
  const double xy[] = {0, 0, 1, 0, 1, 2};
  points_plot(path, 3, xy, true);
  EXPECT_EQ(golden(::testing::TempDir() + "jx_pointsplot.eps", 135, 0, {{183, 150}, {428, 150}, {428, 641}}),
            readFile(path));
  std::remove(path.c_str());
}
