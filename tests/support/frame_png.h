// Writes a grabbed frame (or any 24- or 32-bit picture) as a PNG file, so a
// test's drawing can be looked at; and reads one back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Image;

// Rgb24 (B, G, R) and Argb32 (B, G, R, A) pictures; false for other formats
// or when the file cannot be written.
bool SaveFramePng(const Image* image, const std::string& path);
// Reads a PNG file as rows of R, G, B bytes, top row first.
bool ReadPngRgb(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb);
// The folder where the GL tests leave their frames (made when missing):
// KR_TEST_DIR/frames.
std::string FrameDir();
