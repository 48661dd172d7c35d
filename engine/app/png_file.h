#pragma once
/// Writes RGBA pixels (rows top first, 4 bytes a pixel) to a PNG file. False when the file
/// cannot be created or any byte of it cannot be written (a full disk, /dev/full).
#include <cstdint>
#include <string>

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba);

}  // namespace engine
