/*
 * Compares the text of the vector, point and matrix printers with exact expected strings, so a
 * changed blank, field width or line break fails a test. Each print call is wrapped in a function
 * and handed to printed, which runs it through geomtest::run and returns the captured output. The
 * stream-state test alters std::cout itself and must put it back, because the golden strings
 * assume default formatting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

#include "geomtest.h"

using namespace jx::geometry;

namespace {

// Also expects an empty error stream, so a printer that writes there fails even when its output
// matches. The check cannot be an ASSERT_EQ, which returns without a value and so does not compile
// in a function returning a string.
std::string printed(const std::function<void()>& print) {
  const geomtest::Outcome o = geomtest::run(print);
  EXPECT_EQ("", o.err);
  return o.out;
}

}  // namespace

TEST(VectorPrinters, GoldenText) {
  const double r[] = {1.5, -2};
  const int i[] = {7, -12};
  const bool l[] = {true, false, true};
  struct Case {
    const char* what;
    std::function<void()> print;
    std::string text;
  };
  // The lambdas hold r, i and l by reference and must run while these arrays are alive. A title of
  // blanks drops the prefix, yet a title with text is printed untrimmed: "P " gives two blanks
  // before the colon.
  const Case cases[] = {
      {"r8vec_print", [&] { r8vec_print(2, r, "T"); }, "\nT\n\n     0:        1.5\n     1:         -2\n"},
      {"i4vec_print", [&] { i4vec_print(2, i, "V"); }, "\nV\n\n     0:        7\n     1:      -12\n"},
      {"lvec_print", [&] { lvec_print(3, l, "L"); }, "\nL\n\n     0: 1\n     1: 0\n     2: 1\n"},
      {"r82vec_print", [&] { r82vec_print(1, r, "P"); }, "\nP\n\n     0:            1.5              -2\n"},
      {"r8vec_print empty", [&] { r8vec_print(0, r, "none"); }, "\nnone\n\n"},
      {"print_2d, blank title", [] { r8vec_print_2d(1, 2, "  "); }, "(         1,          2)\n"},
      {"print_2d, untrimmed title", [] { r8vec_print_2d(1, 2, "P "); }, "P  : (         1,          2)\n"},
      {"print_2d, empty title", [] { r8vec_print_2d(-0.5, 2e7, ""); }, "(      -0.5,      2e+07)\n"},
      {"print_3d", [] { r8vec_print_3d(1, 2, 3, "Q"); }, "Q : (          1,          2,          3)\n"},
      {"print_3d, blank title", [] { r8vec_print_3d(1, 2, 3, " "); }, "(          1,          2,          3)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, printed(c.print)) << c.what;
}

TEST(MatrixPrinters, BlocksOfColumnsAndRows) {
  double a27[14];
  // Column-major storage: entry (i, j), counted from 1, sits at (i - 1) + (j - 1) * 2. Its value
  // spells its place, so entry (2, 7) is 27.5 at index 13. Seven columns exceed the five of one
  // block and force a second heading.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 7; ++j) a27[(i - 1) + (j - 1) * 2] = 10 * i + j + 0.5;
  EXPECT_EQ(
      "\n"
      "A 2x7\n"
      "\n"
      "  Col:          1             2             3             4             5       \n"
      "  Row\n"
      "\n"
      "    1:         11.5          12.5          13.5          14.5          15.5  \n"
      "    2:         21.5          22.5          23.5          24.5          25.5  \n"
      "\n"
      "  Col:          6             7       \n"
      "  Row\n"
      "\n"
      "    1:         16.5          17.5  \n"
      "    2:         26.5          27.5  \n",
      printed([&] { r8mat_print(2, 7, a27, "A 2x7"); }));

  /* The integer header keeps the real printers' pitch: it does not line up
     with the entries. */
  int a212[24];
  // Twelve columns exceed the integer printer's ten per block, so columns 11 and 12, holding 21 22
  // and 31 32, move to a second block.
  for (int j = 1; j <= 12; ++j) {
    a212[(j - 1) * 2] = 10 + j;
    a212[1 + (j - 1) * 2] = 20 + j;
  }
  EXPECT_EQ(
      "\n"
      "B\n"
      "\n"
      "  Col:          1             2             3             4             5             6             7     "
      "        8             9            10       \n"
      "  Row\n"
      "\n"
      "    1:     11      12      13      14      15      16      17      18      19      20  \n"
      "    2:     21      22      23      24      25      26      27      28      29      30  \n"
      "\n"
      "  Col:         11            12       \n"
      "  Row\n"
      "\n"
      "    1:     21      22  \n"
      "    2:     31      32  \n",
      printed([&] { i4mat_print(2, 12, a212, "B"); }));

  // Two rows by three columns, stored by column. The transposed printer puts one column on a line,
  // so the values appear in storage order, two at a time.
  const double r23[] = {1.5, -2, 0.25, 1e6, 3, -7};
  EXPECT_EQ(
      "\n"
      "T\n"
      "\n"
      "  Row:       1             2       \n"
      "  Col\n"
      "\n"
      "    1:           1.5            -2\n"
      "    2:          0.25         1e+06\n"
      "    3:             3            -7\n",
      printed([&] { r8mat_transpose_print(2, 3, r23, "T"); }));

  const int i23[] = {1, -2, 30, 4, 5, -600};
  EXPECT_EQ(
      "\n"
      "U\n"
      "\n"
      "  Row:          1             2       \n"
      "  Col\n"
      "\n"
      "    1:      1      -2  \n"
      "    2:     30       4  \n"
      "    3:      5    -600  \n",
      printed([&] { i4mat_transpose_print(2, 3, i23, "U"); }));
}

TEST(MatrixPrinters, ClipTheirRanges) {
  const double a[] = {1, 2, 3, 4, 5, 6};  // 3 by 2
  const int b[] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    std::function<void()> print;
    std::string text;
  };
  // The bounds come in the order ilo, jlo, ihi, jhi, counted from 1. The first case asks for rows
  // -3 to 2 and columns 1 to 9 and gets rows 1 to 2 and columns 1 to 2. When no column, or for the
  // transposed printers no row, is left to head a block, the title stands alone.
  const Case cases[] = {
      {"rows from 1, columns up to n", [&] { r8mat_print_some(3, 2, a, -3, 1, 2, 9, "C"); },
       "\nC\n\n  Col:          1             2       \n  Row\n\n"
       "    1:            1             4  \n    2:            2             5  \n"},
      {"jlo below 1 starts at column 1", [&] { r8mat_print_some(3, 2, a, 1, -2, 3, 1, "C"); },
       "\nC\n\n  Col:          1       \n  Row\n\n"
       "    1:            1  \n    2:            2  \n    3:            3  \n"},
      {"jlo > jhi: title only", [&] { r8mat_print_some(3, 2, a, 1, 2, 3, 1, "C"); }, "\nC\n"},
      {"integer jlo below 1", [&] { i4mat_print_some(3, 2, b, 2, 0, 3, 1, "E"); },
       "\nE\n\n  Col:          1       \n  Row\n\n    2:      2  \n    3:      3  \n"},
      {"integer jlo > jhi", [&] { i4mat_print_some(3, 2, b, 1, 2, 3, 1, "E"); }, "\nE\n"},
      {"transposed integer ilo below 1", [&] { i4mat_transpose_print_some(3, 2, b, -1, 2, 2, 5, "D"); },
       "\nD\n\n  Row:          1             2       \n  Col\n\n    2:      4       5  \n"},
      {"transposed integer ilo > ihi", [&] { i4mat_transpose_print_some(3, 2, b, 3, 1, 2, 2, "D"); }, "\nD\n"},
      {"transposed real ihi = 0: title only", [&] { r8mat_transpose_print_some(3, 2, a, 1, 1, 0, 2, "F"); }, "\nF\n"},
      {"transposed real clips every bound", [&] { r8mat_transpose_print_some(3, 2, a, -5, -5, 1, 9, "F"); },
       "\nF\n\n  Row:       1       \n  Col\n\n    1:             1\n    2:             4\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, printed(c.print)) << c.what;
}

TEST(Printers, UseAndKeepTheStreamState) {
  const double pi[] = {3.14159265358979};
  EXPECT_EQ("\n\n\n     0:    3.14159\n", printed([&] { r8vec_print(1, pi, ""); }));

  std::cout.precision(3);
  std::cout.setf(std::ios::scientific, std::ios::floatfield);
  std::cout.fill('*');
  // Precision, float format and fill now differ from their defaults, so a printer that resets one
  // to its default is caught. The text of this run is not compared, just the state after it.
  const std::ios::fmtflags flags = std::cout.flags();
  const double m[] = {1, 2, 3, 4};
  const bool l[] = {true};
  const int v[] = {5, 6};
  geomtest::run([&] {
    r8mat_print(2, 2, m, "m");
    r8mat_transpose_print(2, 2, m, "m");
    i4mat_print(2, 1, v, "v");
    i4vec_print(1, v, "v");
    lvec_print(1, l, "l");
    r82vec_print(2, m, "p");
    r8vec_print_3d(1, 2, 3, "q");
  });
  EXPECT_EQ(3, std::cout.precision());
  EXPECT_EQ(flags, std::cout.flags());
  EXPECT_EQ('*', std::cout.fill());
  // std::cout is shared by the whole test program, so without this later tests would print three
  // digits in scientific form, padded with stars.
  std::cout.precision(6);
  std::cout.unsetf(std::ios::floatfield);
  std::cout.fill(' ');
}

TEST(Printers, TitleLengthWithoutTrailingBlanks) {
  EXPECT_EQ(2, s_len_trim("ab  "));
  EXPECT_EQ(0, s_len_trim("   "));
  EXPECT_EQ(0, s_len_trim(""));
  // A trailing tab counts as text, unlike a blank, and so do the leading and inner blanks of the
  // next case.
  EXPECT_EQ(3, s_len_trim("ab\t"));
  EXPECT_EQ(4, s_len_trim(" a b"));
}
