#include <iomanip>
#include <iostream>

#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

/* Every printer writes through std::cout's own format and sets only the
   field width of each item (std::setw lasts one item). */

static void vector_title(const std::string& title) { std::cout << "\n" << title << "\n\n"; }

void i4vec_print(int n, const int a[], std::string title) {
  vector_title(title);
  for (int i = 0; i < n; ++i) std::cout << std::setw(6) << i << ": " << std::setw(8) << a[i] << "\n";
}

void lvec_print(int n, const bool a[], std::string title) {
  vector_title(title);
  for (int i = 0; i < n; ++i) std::cout << std::setw(6) << i << ": " << std::setw(1) << (a[i] ? 1 : 0) << "\n";
}

void r8vec_print(int n, const double a[], std::string title) {
  vector_title(title);
  for (int i = 0; i < n; ++i) std::cout << std::setw(6) << i << ": " << std::setw(10) << a[i] << "\n";
}

void r82vec_print(int n, const double a[], std::string title) {
  vector_title(title);
  for (int i = 0; i < n; ++i)
    std::cout << std::setw(6) << i << ": " << std::setw(14) << a[2 * i] << "  " << std::setw(14) << a[2 * i + 1]
              << "\n";
}

void r8vec_print_2d(double x, double y, std::string title) {
  std::cout << (s_len_trim(title) > 0 ? title + " : (" : "(") << std::setw(10) << x << ", " << std::setw(10) << y
            << ")\n";
}

void r8vec_print_3d(double x, double y, double z, std::string title) {
  std::cout << (s_len_trim(title) > 0 ? title + " : ( " : "( ") << std::setw(10) << x << ", " << std::setw(10) << y
            << ", " << std::setw(10) << z << ")\n";
}

/* The layout shared by the four block printers: blocks of `width` numbers
   along one direction (from first to last), every number of the other
   direction (from lo to hi) a line. */
struct Layout {
  int width;
  const char* header;  // before the block's numbers
  const char* second;  // the line after them
  const char* separator;
  int entry;
  const char* tail;
};

template <class T>
static void print_blocks(const Layout& f, int first, int last, int lo, int hi, T entry) {
  for (int b = first; b <= last; b += f.width) {
    const int e = b + f.width - 1 < last ? b + f.width - 1 : last;
    std::cout << "\n" << f.header;
    for (int k = b; k <= e; ++k) std::cout << std::setw(7) << k << "       ";
    std::cout << "\n" << f.second << "\n";
    for (int o = lo; o <= hi; ++o) {
      std::cout << std::setw(5) << o << f.separator;
      for (int k = b; k <= e; ++k) std::cout << std::setw(f.entry) << entry(o, k) << f.tail;
      std::cout << "\n";
    }
  }
}

const Layout kI4Mat = {10, "  Col:    ", "  Row\n", ": ", 6, "  "};
const Layout kI4MatT = {10, "  Row:    ", "  Col\n", ": ", 6, "  "};
const Layout kR8Mat = {5, "  Col:    ", "  Row\n", ": ", 12, "  "};
const Layout kR8MatT = {5, "  Row: ", "  Col\n", ":", 14, ""};

/* jlo (ilo for the transposed integer printer) below 1 is clipped to 1 like
   the other bounds, so no entry outside the matrix is read. */

void i4mat_print(int m, int n, const int a[], std::string title) { i4mat_print_some(m, n, a, 1, 1, m, n, title); }

/* The plain printers: blocks of columns, a line per row. */
template <class T>
static void print_some(const Layout& f, int m, int n, const T a[], int ilo, int jlo, int ihi, int jhi,
                       const std::string& title) {
  std::cout << "\n" << title << "\n";
  if (jhi < jlo) return;
  print_blocks(f, i4_max(jlo, 1), i4_min(jhi, n), i4_max(ilo, 1), i4_min(ihi, m),
               [&](int i, int j) { return a[(i - 1) + (j - 1) * m]; });
}

void i4mat_print_some(int m, int n, const int a[], int ilo, int jlo, int ihi, int jhi, std::string title) {
  print_some(kI4Mat, m, n, a, ilo, jlo, ihi, jhi, title);
}

void i4mat_transpose_print(int m, int n, const int a[], std::string title) {
  i4mat_transpose_print_some(m, n, a, 1, 1, m, n, title);
}

void i4mat_transpose_print_some(int m, int n, const int a[], int ilo, int jlo, int ihi, int jhi, std::string title) {
  std::cout << "\n" << title << "\n";
  if (ihi < ilo) return;
  print_blocks(kI4MatT, i4_max(ilo, 1), i4_min(ihi, m), i4_max(jlo, 1), i4_min(jhi, n),
               [&](int j, int i) { return a[(i - 1) + (j - 1) * m]; });
}

void r8mat_print(int m, int n, const double a[], std::string title) { r8mat_print_some(m, n, a, 1, 1, m, n, title); }

void r8mat_print_some(int m, int n, const double a[], int ilo, int jlo, int ihi, int jhi, std::string title) {
  print_some(kR8Mat, m, n, a, ilo, jlo, ihi, jhi, title);
}

void r8mat_transpose_print(int m, int n, const double a[], std::string title) {
  r8mat_transpose_print_some(m, n, a, 1, 1, m, n, title);
}

void r8mat_transpose_print_some(int m, int n, const double a[], int ilo, int jlo, int ihi, int jhi,
                                std::string title) {
  std::cout << "\n" << title << "\n";
  const int i2lo = i4_max(ilo, 1), i2hi = i4_min(ihi, m);
  if (i2hi < i2lo) return;
  print_blocks(kR8MatT, i2lo, i2hi, i4_max(jlo, 1), i4_min(jhi, n),
               [&](int j, int i) { return a[(i - 1) + (j - 1) * m]; });
}

int s_len_trim(std::string s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

}  // namespace geometry
}  // namespace jx
