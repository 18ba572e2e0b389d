/* icon_png.cpp -- writes the program's icon as PNG files for the desktop, at whole multiples */
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/icon.h"

namespace {

// At whole multiples each pixel of the 32 x 32 image becomes a square.
bool WritePng(const std::string& path, int factor) {
  const int size = forms::TIcon::kSize * factor;
  std::vector<png_byte> rgb(static_cast<std::size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const forms::TColor c = kVorelkIcon.Pixel(x, y, size);
      png_byte* pixel = &rgb[(static_cast<std::size_t>(y) * size + x) * 3];
      pixel[0] = c.red;
      pixel[1] = c.green;
      pixel[2] = c.blue;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_png OUTPUT.png FACTOR\n");
    return 2;
  }
  const int factor = std::atoi(argv[2]);
  if (factor < 1 || factor > 16 || !WritePng(argv[1], factor)) {
    std::fprintf(stderr, "icon_png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
