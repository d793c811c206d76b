// Fuzz target: the PPM texture reader.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "jx/render/ppm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Ppm image(jxfuzz::writeInput("ppm", data, size));
  if (!image.fileLoaded) return 0;
  jxfuzz::require(image.pixels != nullptr && image.width > 0 && image.height > 0, "loaded without a raster");
  jxfuzz::require(image.bytesPerSample == (image.maxVal <= 255 ? 1 : 2), "sample size does not follow the maximum");
  // Touch the whole raster, so that a short allocation shows.
  size_t bytes = static_cast<size_t>(image.width) * image.height * 3 * image.bytesPerSample;
  volatile unsigned char sum = 0;
  for (size_t i = 0; i < bytes; i += 4096) sum = sum + image.pixels[i];
  sum = sum + image.pixels[bytes - 1];
  return 0;
}
