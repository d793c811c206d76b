// The PPM reader and writer: header checks, raster handling, comments.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "jx/render/ppm.h"

namespace {

// gtest builds a new fixture for each test, so each starts with its own empty directory, and
// QTemporaryDir removes it afterwards.
class PpmTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  // Binary mode and an explicit length put the bytes on disk unchanged, zero bytes and line ends
  // included. A file of the same name is replaced, which the case loops below rely on.
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir.path() + "/").toStdString() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
};

TEST_F(PpmTest, ReadsOneAndTwoByteImagesWithComments) {
  const std::string raster8("\x01\x02\x03\xfa\xfb\xfc", 6);
  Ppm eight(write("a.ppm", "P6\n# made by hand\n2 1\n255\n" + raster8));
  ASSERT_TRUE(eight.fileLoaded);
  EXPECT_EQ(2, eight.width);
  EXPECT_EQ(1, eight.height);
  EXPECT_EQ(255, eight.maxVal);
  EXPECT_EQ(1, eight.bytesPerSample);
  // Two pixels of three one-byte samples make six bytes.
  EXPECT_EQ(raster8, std::string(reinterpret_cast<char*>(eight.pixels), 6));

  // Two-byte samples keep the file's byte order.
  const std::string raster16("\x12\x34\x56\x78\x9a\xbc\xde\xf0\x01\x23\x45\x67", 12);
  // Comments stand before the magic, before the size and before the maximum. Two pixels of three
  // two-byte samples make twelve bytes.
  Ppm sixteen(write("b.ppm", "# leading\nP6\n# size\n2 1\n# depth\n65535\n" + raster16));
  ASSERT_TRUE(sixteen.fileLoaded);
  EXPECT_EQ(2, sixteen.bytesPerSample);
  EXPECT_EQ(raster16, std::string(reinterpret_cast<char*>(sixteen.pixels), 12));
  EXPECT_EQ(sixteen.sourcePath, dir.path().toStdString() + "/b.ppm");
}

TEST_F(PpmTest, ShortRasterIsZeroFilled) {
  // The header takes 11 bytes and three raster bytes follow, hence 14. A 2 x 2 image needs 12, so
  // bytes 3 to 11 are the ones that must read zero.
  Ppm image(write("short.ppm", std::string("P6\n2 2\n255\n\x7f\x7f\x7f", 14)));
  ASSERT_TRUE(image.fileLoaded);
  EXPECT_EQ(0x7f, image.pixels[2]);
  for (int i = 3; i < 12; ++i) EXPECT_EQ(0, image.pixels[i]) << i;
}

TEST_F(PpmTest, RefusesBadHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"text form", "P3\n1 1\n255\n0 0 0\n"},
      {"magic only", "P6"},
      {"comment to end of file", "# nothing but a comment"},
      {"comment to end of file after the magic", "P6\n# size missing"},
      {"no numbers", "P6\nab cd\n255\n"},
      {"no maximum", "P6\n1 1\n"},
      {"no separator after the maximum", "P6\n1 1\n255"},
      {"zero width", "P6\n0 1\n255\n"},
      {"negative height", "P6\n1 -2\n255\n"},
      {"zero maximum", "P6\n1 1\n0\n\x01\x02\x03"},
      {"maximum too large", "P6\n1 1\n65536\n\x01\x02\x03\x04\x05\x06"},
      {"size over the cap", "P6\n100000 100000\n255\n"},
      {"size that overflows int", "P6\n2147483647 2147483647\n255\n"},
  };
  // Headers that end early, hold bad numbers or ask for too much must all end the same way: not
  // loaded, and no pixel buffer left behind.
  for (const Case& c : cases) {
    Ppm image(write("bad.ppm", c.bytes));
    EXPECT_FALSE(image.fileLoaded) << c.what;
    EXPECT_EQ(nullptr, image.pixels) << c.what;
  }
  Ppm missing((dir.path() + "/missing.ppm").toStdString());
  EXPECT_FALSE(missing.fileLoaded);
}

/* A side the GL cannot take crashes some drivers and is refused by the
   rest with no word: the reader refuses it, and says so. */
TEST_F(PpmTest, SidesAboveTheLimitAreRefusedWithALine) {
  // The size text goes into the header and, reworded, into the expected warning, so even
  // 2147483648, too large for an int, must come back digit by digit.
  struct Case {
    const char* size;
    const char* why;  // empty when it loads
  } cases[] = {
      {"33554432 1", "a side is longer than 16384"},
      {"16385 1", "a side is longer than 16384"},
      {"1 16385", "a side is longer than 16384"},
      {"2147483648 1", "a side is longer than 16384"},
      {"16384 16384", "it has more than 89478485 pixels"},
      {"16384 1", ""},  // the raster is missing: it reads black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = write("side.ppm", std::string("P6\n") + c.size + "\n255\n");
    std::ostringstream out;
    // The warning is printed while the constructor runs, so only that is captured. The old buffer
    // goes back before any check, since cout must not keep pointing at out once it is gone.
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    Ppm image(path);
    std::cout.rdbuf(old);
    if (*c.why) {
      std::string size = c.size;
      // "16385 1" becomes "16385 x 1", the way the warning writes it.
      size.replace(size.find(' '), 1, " x ");
      EXPECT_EQ("Warning: texture \"" + path + "\" is " + size + " pixels: " + c.why + "; it is not loaded.\n",
                out.str());
      EXPECT_FALSE(image.fileLoaded);
      EXPECT_EQ(nullptr, image.pixels);
    } else {
      EXPECT_EQ("", out.str());
      ASSERT_TRUE(image.fileLoaded);
      EXPECT_EQ(16384, image.width);
      // The last byte of the row, 49151: the whole missing raster was filled, not just its start.
      EXPECT_EQ(0, image.pixels[3 * 16384 - 1]);
    }
  }
}

TEST_F(PpmTest, SaveWritesWhatTheReaderReads) {
  unsigned char data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::string path = (dir.path() + "/saved.ppm").toStdString();
  Ppm::Save(data, 2, 2, path);

  FILE* f = std::fopen(path.c_str(), "rb");
  // One byte more than the 11 read, so the zero from the initialiser ends the string for
  // EXPECT_STREQ.
  char head[12] = {};
  ASSERT_EQ(11u, std::fread(head, 1, 11, f));
  std::fclose(f);
  EXPECT_STREQ("P6 2 2 255\n", head);

  Ppm image(path);
  ASSERT_TRUE(image.fileLoaded);
  EXPECT_EQ(2, image.width);
  // Compares all 2 * 2 * 3 bytes, so a change of sample or row order between writing and reading
  // would show.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 12), std::string(reinterpret_cast<char*>(image.pixels), 12));

  // An unwritable place writes nothing and does not fail loudly.
  Ppm::Save(data, 2, 2, (dir.path() + "/no/such/folder/x.ppm").toStdString());
}

TEST_F(PpmTest, MagicCheck) {
  // The file is empty and does not load; the magic check is called directly and needs only its
  // argument here.
  Ppm image(write("x.ppm", ""));
  char p6[] = "P6", p3[] = "P3", bad[] = "Q6";
  EXPECT_TRUE(image._CheckMN(p6));
  EXPECT_FALSE(image._CheckMN(p3));
  EXPECT_FALSE(image._CheckMN(bad));
}

}  // namespace
