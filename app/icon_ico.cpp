/* icon_ico.cpp -- writes the program's icon as a Windows .ico file, at 16, 32 and 48 pixels */
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/icon.h"

namespace {

// The sizes Explorer and the title bar ask for at the usual densities.
constexpr int kSizes[] = {16, 32, 48};

using Bytes = std::vector<std::uint8_t>;

// The file format is little-endian whatever the machine this runs on.
void Put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One image as an icon file holds it: a bitmap header with twice the height
// (the colours, then the mask), 32-bit colours from the bottom row up, then
// an all-clear mask (every pixel shows) whose rows are padded to 32 bits.
Bytes IconImage(int size) {
  const std::uint32_t mask_row = (size + 31) / 32 * 4;
  const std::uint32_t colours = static_cast<std::uint32_t>(size) * size * 4;
  Bytes out;
  Put32(out, 40);  // the header's own size
  Put32(out, size);
  Put32(out, 2 * size);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // no compression
  Put32(out, colours + mask_row * size);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, palette: unused
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const forms::TColor c = kVorelkIcon.Pixel(x, y, size);
      out.insert(out.end(), {c.blue, c.green, c.red, 0xFF});
    }
  }
  out.insert(out.end(), mask_row * size, 0);
  return out;
}

Bytes IconFile() {
  constexpr int kCount = sizeof kSizes / sizeof kSizes[0];
  std::vector<Bytes> images;
  for (int size : kSizes) images.push_back(IconImage(size));

  Bytes out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, kCount);
  std::uint32_t offset = 6 + 16 * kCount;  // the images follow the directory
  for (int i = 0; i < kCount; ++i) {
    out.push_back(static_cast<std::uint8_t>(kSizes[i]));  // width
    out.push_back(static_cast<std::uint8_t>(kSizes[i]));  // height
    out.push_back(0);                                     // no palette
    out.push_back(0);                                     // reserved
    Put16(out, 1);                                        // planes
    Put16(out, 32);                                       // bits per pixel
    Put32(out, static_cast<std::uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon_ico OUTPUT.ico\n");
    return 2;
  }
  const Bytes icon = IconFile();
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written = file && std::fwrite(icon.data(), 1, icon.size(), file) == icon.size();
  if (!file || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "icon_ico: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
