#include <GL/glew.h>

#include "jx/render/ppm.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

Ppm::Ppm(std::string path)
    : fileLoaded(false), sourcePath(path), width(0), height(0), maxVal(0), bytesPerSample(1), pixels(nullptr) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;

  // Comments (and blank lines) may stand before the magic and between the
  // header's numbers.
  _DiscardComments(file);
  char magic[2];
  if (std::fscanf(file, "%c%c", &magic[0], &magic[1]) != 2 || !_CheckMN(magic)) {
    std::fclose(file);
    return;
  }
  _DiscardComments(file);
  // Read wide, so that a side beyond the int range is refused as too long.
  long long w = 0, h = 0;
  if (std::fscanf(file, "%lld%lld", &w, &h) != 2) {
    std::fclose(file);
    return;
  }
  _DiscardComments(file);
  // The maximum and the one white-space character before the raster.
  if (std::fscanf(file, "%d", &maxVal) != 1 || std::fgetc(file) == EOF) {
    std::fclose(file);
    return;
  }

  // The header sizes the allocation: refuse what no sane image has.
  if (w <= 0 || h <= 0 || maxVal < 1 || maxVal > 65535) {
    std::fclose(file);
    return;
  }
  std::string tooLarge;
  if (w > MAX_SIDE || h > MAX_SIDE) tooLarge = "a side is longer than " + std::to_string(MAX_SIDE);
  else if (w * h > MAX_SAMPLES / 3) tooLarge = "it has more than " + std::to_string(MAX_SAMPLES / 3) + " pixels";
  if (!tooLarge.empty()) {
    std::cout << "Warning: texture \"" << path << "\" is " << w << " x " << h << " pixels: " << tooLarge
              << "; it is not loaded." << std::endl;
    std::fclose(file);
    return;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  bytesPerSample = maxVal <= 255 ? 1 : 2;

  size_t samples = (size_t)width * height * 3;
  // Zero-filled, so a raster shorter than the header promises reads black.
  pixels = static_cast<unsigned char*>(std::calloc(samples, bytesPerSample));
  if (!pixels) {
    std::fclose(file);
    return;
  }
  size_t got = std::fread(pixels, bytesPerSample, samples, file);
  (void)got;
  std::fclose(file);
  fileLoaded = true;
}

Ppm::~Ppm() { std::free(pixels); }

unsigned int Ppm::GetGLTex() {
  // The GL refuses a side above its largest, silently or worse.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest > 0 && (width > largest || height > largest)) {
    std::cout << "Warning: texture \"" << sourcePath << "\" is " << width << " x " << height
              << " pixels, above the largest side this GL takes (" << largest << "); drawing without it."
              << std::endl;
    return 0;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  if (tex == 0) return 0;

  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

  const unsigned char* texels = pixels;
  std::vector<unsigned char> reduced;
  if (pixels && bytesPerSample == 2) {
    // Two-byte samples are big-endian: the first byte is the high one.
    size_t samples = (size_t)width * height * 3;
    reduced.resize(samples);
    for (size_t i = 0; i < samples; ++i) reduced[i] = pixels[2 * i];
    texels = reduced.data();
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  return tex;
}

bool Ppm::_CheckMN(char* magic) { return magic[0] == 'P' && magic[1] == '6'; }

void Ppm::_DiscardComments(FILE* file) {
  for (;;) {
    int c = std::fgetc(file);
    if (c == EOF) return;
    if (c == '#') {
      do {
        c = std::fgetc(file);
      } while (c != '\n' && c != '\0' && c != EOF);
      if (c == EOF) return;
      continue;
    }
    if (c == '\n') continue;
    std::ungetc(c, file);
    return;
  }
}

void Ppm::Save(unsigned char* data, int width, int height, std::string path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fprintf(file, "P6 ");
  std::fprintf(file, "%d %d ", width, height);
  std::fprintf(file, "%d\n", 255);
  std::fwrite(data, 1, (size_t)width * height * 3, file);
  std::fclose(file);
}
