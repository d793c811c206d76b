/*
 * Draws a set of 2D points as a one-page EPS file, each point as a filled dot with its 1-based
 * number above it. The coordinates come interleaved, x then y. extent finds the padded range of
 * each axis, the page square is narrowed to the data's proportions, and the page lambda then maps
 * points into it. The text is written in reading order: header, gray frame, clipping path, dots,
 * labels.
 */
#include <fstream>
#include <string>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* A rectangle of page units, corners (x0, y0) and (x1, y1). */
struct Rect {
  int x0, y0, x1, y1;
};

/* The moveto and four lineto lines that go round r. */
void outline(std::ofstream& file, const Rect& r) {
  // Only builds a path: the caller writes newpath before it and stroke or clip after it.
  file << r.x0 << "  " << r.y0 << "  moveto\n";
  file << r.x1 << "  " << r.y0 << "  lineto\n";
  file << r.x1 << "  " << r.y1 << "  lineto\n";
  file << r.x0 << "  " << r.y1 << "  lineto\n";
  file << r.x0 << "  " << r.y0 << "  lineto\n";
}

/* The smallest and largest of one coordinate, widened by 5 % each way; a
   span of 0 becomes 1 about the value. */
void extent(int n, const double xy[], int c, double* lo, double* hi, double* span) {
  // Reads the first point unconditionally, so n must be at least 1; points_plot checks that before
  // calling.
  double mn = xy[c], mx = xy[c];
  for (int j = 1; j < n; ++j) {
    mn = r8_min(mn, xy[2 * j + c]);
    mx = r8_max(mx, xy[2 * j + c]);
  }
  *hi = mx + 0.05 * (mx - mn);
  *lo = mn - 0.05 * (mx - mn);
  *span = *hi - *lo;
  // All values are equal here, and page divides by the span. With every x at 3 the range becomes
  // 2.5 to 3.5 and the dots land mid-frame.
  if (*span == 0.0) {
    *lo = mn - 0.5;
    *hi = mn + 0.5;
    *span = 1.0;
  }
}

// A DSC comment ends at the line break, so a break in the file name would turn the rest of the
// title into PostScript code.
std::string without_line_breaks(const std::string& s) {
  std::string t;
  for (char c : s)
    if (c != '\n' && c != '\r') t += c;
  return t;
}

}  // namespace

void points_plot(std::string file_name, int node_num, const double node_xy[], bool /*node_label*/) {
  std::ofstream file(file_name.c_str());
  if (!file) report::fatal("POINTS_PLOT", "  Could not open the output EPS file.\n");
  /* Page integers in the classic form whatever the global locale says. */
  file.imbue(std::locale::classic());

  // The frame is 540 units square, matching the 540.0 below, and the clip square lies 18 units
  // outside it.
  Rect frame = {36, 126, 576, 666}, clip = {18, 108, 594, 684};
  double xmin = 0.0, xmax = 0.0, xs = 0.0, ymin = 0.0, ymax = 0.0, ys = 0.0;
  // With no points the ranges stay 0, but page is never called, so nothing divides by them.
  if (0 < node_num) {
    extent(node_num, node_xy, 0, &xmin, &xmax, &xs);
    extent(node_num, node_xy, 1, &ymin, &ymax, &ys);
    /* Keep the aspect ratio: narrow the longer side of the square. */
    if (xs < ys) {
      // Half the excess comes off each side. For xs = 1 and ys = 2, d is 135 and the frame is 270
      // wide, so both axes get 270 units per data unit.
      const int d = r8_nint(540.0 * (ys - xs) / (2.0 * ys));
      frame.x0 += d;
      frame.x1 -= d;
      clip.x0 += d;
      clip.x1 -= d;
    } else if (ys < xs) {
      const int d = r8_nint(540.0 * (xs - ys) / (2.0 * xs));
      frame.y0 += d;
      frame.y1 -= d;
      clip.y0 += d;
      clip.y1 -= d;
    }
  }
  // Interpolates linearly between the frame edges, then drops the fraction. It captures by
  // reference, so the ranges and frame must be final before the first call.
  auto page = [&](int j, int* px, int* py) {
    const double x = node_xy[2 * j], y = node_xy[2 * j + 1];
    *px = static_cast<int>(((x - xmin) * frame.x1 + (xmax - x) * frame.x0) / xs);
    *py = static_cast<int>(((y - ymin) * frame.y1 + (ymax - y) * frame.y0) / ys);
  };

  file << "%!PS-Adobe-3.0 EPSF-3.0\n"
       << "%%Creator: points_plot.C\n"
       << "%%Title: " << without_line_breaks(file_name) << "\n"
       << "%%Pages: 1\n"
       << "%%BoundingBox:  " << frame.x0 << "  " << frame.y0 << "  " << frame.x1 << "  " << frame.y1 << "\n"
       << "%%Document-Fonts: Times-Roman\n"
       << "%%LanguageLevel: 1\n"
       << "%%EndComments\n"
       << "%%BeginProlog\n"
       << "/inch {72 mul} def\n"
       << "%%EndProlog\n"
       << "%%Page:      1     1\n"
       << "save\n"
       << "%\n% Set the RGB line color to very light gray.\n%\n"
       << " 0.9000 0.9000 0.9000 setrgbcolor\n"
       << "%\n% Draw a gray border around the page.\n%\n"
       << "newpath\n";
  outline(file, frame);
  file << "stroke\n"
       << "%\n% Set RGB line color to black.\n%\n"
       << " 0.0000 0.0000 0.0000 setrgbcolor\n"
       << "%\n%  Set the font and its size:\n%\n"
       << "/Times-Roman findfont\n"
       << "0.50 inch scalefont\n"
       << "setfont\n"
       << "%\n%  Print a title:\n%\n"
       << "%  210  702 moveto\n"
       << "%(Pointset) show\n"
       << "%\n% Define a clipping polygon\n%\n"
       << "newpath\n";
  outline(file, clip);
  // clip leaves the current path in place, so newpath must discard it.
  file << "clip newpath\n"
       << "%\n%  Draw filled dots at each node:\n%\n"
       << "%  Set the color to blue:\n%\n"
       << "0.000  0.150  0.750  setrgbcolor\n"
       << "%\n";
  for (int j = 0; j < node_num; ++j) {
    int px, py;
    page(j, &px, &py);
    file << "newpath  " << px << "  " << py << "  3 0 360 arc closepath fill\n";
  }
  file << "%\n%  Label the nodes:\n%\n"
       << "%  Set the color to darker blue:\n%\n"
       << "0.000  0.250  0.850  setrgbcolor\n"
       << "/Times-Roman findfont\n"
       << "0.20 inch scalefont\n"
       << "setfont\n"
       << "%\n";
  // A second pass keeps later dots from covering earlier labels.
  for (int j = 0; j < node_num; ++j) {
    int px, py;
    page(j, &px, &py);
    file << "newpath  " << px << "  " << py + 5 << "  moveto (" << j + 1 << ") show\n";
  }
  file << "%\n"
       << "restore showpage\n"
       << "%\n"
       << "% End of page\n"
       << "%\n"
       << "%%Trailer\n"
       << "%%EOF\n";
  // Closing flushes the buffer, so a full disk may show only now; the check after it also catches
  // earlier write errors.
  file.close();
  if (!file) report::fatal("POINTS_PLOT", "  Could not write the output EPS file.\n");
}

}  // namespace geometry
}  // namespace jx
