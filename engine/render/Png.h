#pragma once
// PNG files of RGBA pictures.
#include <cstdint>
#include <string>
#include <vector>

// Writes width x height straight RGBA bytes (rows from the top) as an 8-bit RGBA PNG. The file
// is written beside the target and moved over it when complete, so a failure leaves any earlier
// file whole. Errors are logged; returns false.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
