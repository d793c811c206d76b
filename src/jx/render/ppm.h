#ifndef JX_RENDER_PPM_H
#define JX_RENDER_PPM_H

#include <cstdio>
#include <string>

// One RGB image read from a binary (P6) PPM file.
class Ppm {
 public:
  explicit Ppm(std::string path);
  ~Ppm();
  Ppm(const Ppm&) = delete;
  Ppm& operator=(const Ppm&) = delete;

  // Uploads the image as the bound 2D texture; 0 when no name was made, or
  // (with a console line) when a side is above the GL's largest.
  unsigned int GetGLTex();

  bool _CheckMN(char* magic);
  void _DiscardComments(FILE* file);

  static void Save(unsigned char* data, int width, int height, std::string path);

  // Largest raster the reader accepts, in samples (width x height x 3),
  // and its longest side: larger ones are refused with a console line.
  static const long long MAX_SAMPLES = 1LL << 28;
  static const int MAX_SIDE = 16384;

  bool fileLoaded;
  std::string sourcePath;
  int width;
  int height;
  int maxVal;
  int bytesPerSample;
  unsigned char* pixels;
};

#endif
