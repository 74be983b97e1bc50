/*
 * Reads and writes JPEG pictures through libjpeg. A decode feeds the caller's block to the library
 * through a small buffer, collects pixels and figures in a global result, and DecodeJpeg then
 * moves the pixels into an image. Fatal library errors do not return: they destroy the libjpeg
 * object and jump back to the setjmp of the running decode or encode, which cleans up and returns
 * 0. The jump buffer, source, result and output file are shared globals, so only one decode or
 * encode may run at a time.
 */
#include "media/codec_jpeg.h"

#include <jerror.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

// ErrorExit jumps here, so it must be set by a function still on the stack before that function
// makes its first libjpeg call.
jmp_buf gJpegJumpBuffer;

namespace {

constexpr size_t kSourceBufferBytes = 4096;
// libjpeg's working memory per decode: enough for a progressive picture of
// more than ten million pixels, far beyond anything the game reads.
constexpr long kJpegWorkingBytesMax = 64L << 20;

struct JpegMemorySource {
  // Must stay the first member: libjpeg holds a pointer to it, and the callbacks cast that pointer
  // back to the whole struct.
  jpeg_source_mgr pub;
  JOCTET buffer[kSourceBufferBytes];
  boolean startOfFile;
};

// The block being decoded. Only the pointer is kept, so the caller's data must stay valid until
// the decode ends.
struct {
  const uint8_t* data = nullptr;
  size_t length = 0, position = 0;
} gJpegSource;

struct JpegResult {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, bytesPerPixel = 0, format = 0, scale = 0, warnings = 0;
};
JpegResult gJpeg;
FILE* gJpegOutFile = nullptr;  // the file being written, closed after an error

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<JpegMemorySource*>(cinfo->src)->startOfFile = TRUE; }

// Copies the next piece of the block into the buffer: 10000 bytes arrive as 4096, 4096 and 1808.
// An empty block is a fatal error, while one that ends too early gets a warning and a made-up
// end-of-image marker, so that the library finishes with what it has. It never returns FALSE, so
// reading is never suspended.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  JpegMemorySource* src = reinterpret_cast<JpegMemorySource*>(cinfo->src);
  size_t left = gJpegSource.length - gJpegSource.position;
  size_t n = left < kSourceBufferBytes ? left : kSourceBufferBytes;
  if (n == 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  } else {
    std::memcpy(src->buffer, gJpegSource.data + gJpegSource.position, n);
    gJpegSource.position += n;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->startOfFile = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  size_t n = size_t(count);
  // With 100 bytes buffered and 5000 to skip, 4900 remain after the first pass and 804 after a
  // full refill; the pointer then moves 804 into the next one.
  while (n > src->bytes_in_buffer) {
    n -= src->bytes_in_buffer;
    FillInputBuffer(cinfo);
  }
  src->next_input_byte += n;
  src->bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

void ErrorExit(j_common_ptr cinfo) {
  // Releases all the library's memory for this object before the jump, so the code after setjmp
  // must not use the object again.
  jpeg_destroy(cinfo);
  longjmp(gJpegJumpBuffer, -1);
}

// Negative levels are warnings about damaged data and are counted; the decode goes on and reports
// the count in its result. Other levels are trace messages, passed on only up to trace_level.
void EmitMessage(j_common_ptr cinfo, int level) {
  jpeg_error_mgr* err = cinfo->err;
  if (level < 0) {
    if (err->num_warnings == 0 || err->trace_level >= 3) err->output_message(cinfo);
    ++err->num_warnings;
  } else if (err->trace_level >= level) {
    err->output_message(cinfo);
  }
}

// Replaces the library's default, which prints to stderr.
void OutputMessage(j_common_ptr) {}

void FormatMessage(j_common_ptr, char* buffer) { buffer[0] = 0; }

void ResetErrorManager(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

// Frees pixels nobody has taken and zeroes the figures. Pixels handed out by JpegTakePixels are no
// longer known here and so are not freed.
void ClearResult() {
  std::free(gJpeg.pixels);
  gJpeg = JpegResult();
}

}  // namespace

void JpegSetMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t length) {
  // Allocated from the permanent pool, so it lives as long as the decompressor and a second call
  // reuses it.
  if (!cinfo->src)
    cinfo->src = static_cast<jpeg_source_mgr*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
  jpeg_source_mgr* src = cinfo->src;
  src->init_source = InitSource;
  src->fill_input_buffer = FillInputBuffer;
  src->skip_input_data = SkipInputData;
  src->resync_to_restart = jpeg_resync_to_restart;
  src->term_source = TermSource;
  // An empty buffer makes the library call FillInputBuffer for its first byte.
  src->bytes_in_buffer = 0;
  src->next_input_byte = nullptr;
  gJpegSource.data = data;
  gJpegSource.length = length;
  gJpegSource.position = 0;
}

jpeg_error_mgr* JpegInitErrorManager(jpeg_error_mgr* err) {
  // Fills the whole struct, so the replacements below must come after it.
  jpeg_std_error(err);  // the library's own message table and codes
  err->error_exit = ErrorExit;
  err->emit_message = EmitMessage;
  err->output_message = OutputMessage;
  err->format_message = FormatMessage;
  err->reset_error_mgr = ResetErrorManager;
  err->trace_level = 0;
  err->num_warnings = 0;
  err->msg_code = 0;
  err->addon_message_table = nullptr;
  err->first_addon_message = 0;
  err->last_addon_message = 0;
  return err;
}

uint8_t* JpegResultPixels() { return gJpeg.pixels; }
// Passes ownership to the caller. The pointer is cleared so that the next decode does not free
// pixels now in use elsewhere.
uint8_t* JpegTakePixels() {
  uint8_t* p = gJpeg.pixels;
  gJpeg.pixels = nullptr;
  return p;
}
int JpegResultWidth() { return gJpeg.width; }
int JpegResultHeight() { return gJpeg.height; }
int JpegResultBytesPerPixel() { return gJpeg.bytesPerPixel; }
int JpegResultFormat() { return gJpeg.format; }
int JpegResultScale() { return gJpeg.scale; }
int JpegResultWarnings() { return gJpeg.warnings; }

int DecodeJpegFromMemory(JpegLoadOptions* options, const uint8_t* data, size_t length) {
  // Done before the arguments are checked, so a failed call never leaves an earlier picture's
  // result behind.
  ClearResult();
  if (!data || !length) return 0;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  // Set before the decompressor is created, as creating it can already fail. The branch uses only
  // globals, because locals changed after setjmp may have lost their values.
  if (setjmp(gJpegJumpBuffer)) {
    // The error manager has destroyed the decompressor.
    ClearResult();
    return 0;
  }
  const int mode = options ? options->scaleMode : 0;
  const int budgetKB = options ? options->budgetKB : 0;
  cinfo.err = JpegInitErrorManager(&jerr);
  jpeg_create_decompress(&cinfo);
  // libjpeg's own working memory (the whole-picture coefficient store of a
  // progressive file is the large part) stays under a cap: a file that would
  // need more fails instead of claiming it.
  cinfo.mem->max_memory_to_use = kJpegWorkingBytesMax;
  JpegSetMemorySource(&cinfo, data, length);
  jpeg_read_header(&cinfo, TRUE);
  // The file's own size is held to the picture cap before any decoding, in
  // the scaled modes as well: scaling shrinks the output, not the work.
  if (!CheckedImageBytes(cinfo.image_width, cinfo.image_height, 3)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  // Gray stays one component here and is widened while copying. Files with other component counts,
  // such as four-component CMYK, are refused.
  if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
    cinfo.out_color_space = JCS_GRAYSCALE;
  } else if (cinfo.num_components == 3) {
    cinfo.out_color_space = JCS_EXT_BGR;  // the program's blue-green-red pixels
  } else {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  // Fills in the output size and component count, which the checks and the budget below need
  // before decompression starts.
  jpeg_calc_output_dimensions(&cinfo);
  const int components = cinfo.out_color_components;
  if (components != 3 && !(components == 1 && cinfo.out_color_space == JCS_GRAYSCALE)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  unsigned denominator = 1;
  if (mode == 1) {
    const uint64_t budget = uint64_t(budgetKB > 24 ? budgetKB : 24) * 1024;
    const uint64_t ratio = uint64_t(cinfo.output_width) * cinfo.output_height * 3 / budget;
    // Both sides are divided by 2 to the power of ratio, at most 8. A 1024 x 768 picture has
    // 2359296 bytes: with a budget of 1000 KB the ratio is 2 and the scale 1/4, with 300 KB it is
    // 7 and the scale 1/8. A very large picture can still exceed its budget at 1/8.
    denominator = ratio >= 3 ? 8 : 1u << ratio;
  } else if (mode == 2) {
    denominator = 8;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = FALSE;
  }
  if (denominator != 1) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    // The output size must be worked out again, since the width and height below are those of the
    // scaled picture.
    jpeg_calc_output_dimensions(&cinfo);
  }
  const int w = int(cinfo.output_width), h = int(cinfo.output_height);
  if (!CheckedImageBytes(w, h, 3)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  // One row from the library's image pool, released together with the decompressor.
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               JDIMENSION(w * components), 1);
  // Started before the picture is allocated: a file whose working memory is
  // over the cap fails here without having cost the picture's bytes.
  jpeg_start_decompress(&cinfo);
  // Kept in the global result from the start, so that a fatal error during the rows below still
  // frees it through ClearResult.
  gJpeg.pixels = AllocImagePixels(w, h, 3);
  if (!gJpeg.pixels) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, which moves output_scanline on to the next row.
    const size_t y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, line, 1) != 1) break;
    uint8_t* d = gJpeg.pixels + y * size_t(w) * 3;
    if (components == 1) {
      for (int x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = line[0][x];
    } else {
      std::memcpy(d, line[0], size_t(w) * 3);
    }
  }
  jpeg_finish_decompress(&cinfo);
  // Read after finishing, so warnings raised while reading up to the end marker are counted too.
  gJpeg.warnings = int(jerr.num_warnings);
  jpeg_destroy_decompress(&cinfo);
  gJpeg.width = w;
  gJpeg.height = h;
  gJpeg.bytesPerPixel = 3;
  gJpeg.format = Rgb24;
  gJpeg.scale = int(denominator);
  return 1;
}

// Rows are taken from the first to the last, width * 3 bytes apart without padding.
int EncodeJpegToFile(const char* fileName, int quality, const uint8_t* pixels, int width, int height) {
  if (!fileName || !pixels || width <= 0 || height <= 0) return 0;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // Cleared before setjmp, so the error branch closes only a file opened by this call.
  gJpegOutFile = nullptr;
  if (setjmp(gJpegJumpBuffer)) {
    if (gJpegOutFile) std::fclose(gJpegOutFile);
    gJpegOutFile = nullptr;
    return 0;
  }
  cinfo.err = JpegInitErrorManager(&jerr);
  jpeg_create_compress(&cinfo);
  gJpegOutFile = std::fopen(fileName, "wb");
  if (!gJpegOutFile) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jpeg_stdio_dest(&cinfo, gJpegOutFile);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  // The defaults depend on in_color_space, so the input description must be set first; the quality
  // follows because the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 0 ? 0 : (quality > 100 ? 100 : quality), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = size_t(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg wants a non-const row pointer but only reads from it.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + rowBytes * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The global is cleared first because the file is closed here. Closing writes out what is still
  // buffered, so a failure there, as on a full disk, also makes the result 0.
  FILE* f = gJpegOutFile;
  gJpegOutFile = nullptr;
  return std::fclose(f) == 0 ? 1 : 0;
}

int DecodeJpeg(Image* image, const uint8_t* data, size_t size, JpegLoadOptions* options) {
  // The caller fills in size, so a struct of another layout is refused before any field is used.
  if (!image || (options && options->size != sizeof(JpegLoadOptions))) return 0;
  if (!DecodeJpegFromMemory(options, data, size)) return 0;
  if (options) {
    options->warnings = JpegResultWarnings();
    options->scale = JpegResultScale();
  }
  // The order in which the arguments are evaluated does not matter: taking the pixels clears only
  // the pointer, not the width, height or format.
  SetImagePixels(image, JpegResultWidth(), JpegResultHeight(), JpegResultFormat(), JpegTakePixels(), nullptr);
  return 1;
}

int JpgCodec::Load(Image* image, const char* name, void* options) {
  JpegLoadOptions* opt = static_cast<JpegLoadOptions*>(options);
  // Checked here as well so that bad options fail before the file is read.
  if (!image || (opt && opt->size != sizeof(JpegLoadOptions))) return 0;
  std::vector<uint8_t> file;
  if (!ReadImageFile(name, &file)) return 0;
  return DecodeJpeg(image, file.data(), file.size(), opt);
}

int JpgCodec::Save(Image* image, const char* name, void* options) {
  if (!image || !name || image->error || !image->pixels || image->width <= 0 || image->height <= 0) return 0;
  const int quality = options ? static_cast<JpegSaveOptions*>(options)->quality : 100;
  if (image->format == Rgb24) return EncodeJpegToFile(name, quality, image->pixels, image->width, image->height);
  // Other formats are converted in a copy, so saving leaves the caller's image as it was.
  std::unique_ptr<Image> copy(image->Clone());
  if (!copy) return 0;
  copy->Convert(Rgb24);
  // The conversion gives no result of its own here, so the copy's state shows whether it worked.
  if (copy->error || copy->format != Rgb24) return 0;
  return EncodeJpegToFile(name, quality, copy->pixels, copy->width, copy->height);
}
