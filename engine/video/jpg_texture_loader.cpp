#include "video/jpg_texture_loader.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/exception.h"
#include "core/file.h"
#include "video/image_reader.h"

namespace quorbel::video {

namespace {

constexpr u32 kChunkBytes = 4096;
// The decoder's own working memory; a progressive image keeps all its
// coefficients (2 bytes each), so this admits progressive images of up to
// about 9000 by 9000 pixels with chroma subsampling.
constexpr long kMaxDecoderMemory = 256L << 20;

// Source manager over IFile; a read that ends after data supplies an
// end-of-image marker so a truncated file finishes cleanly.
struct sFileSource
{
    jpeg_source_mgr base;
    IFile* file;
    bool readAny;
    bool failed;
    JOCTET buffer[kChunkBytes];
};

struct sErrorHandler
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void InitSource(j_decompress_ptr) {}

// A file whose read throws (a damaged archive member) ends the decoding
// with an error; no exception passes through the library.
u32 ReadChunk(sFileSource* source)
{
    try {
        return source->file->Read(source->buffer, 1, kChunkBytes);
    } catch (const cException&) {
        source->failed = true;
        return 0;
    }
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<sFileSource*>(info->src);
    const u32 got = ReadChunk(source);
    if (source->failed)
        ERREXIT(info, JERR_FILE_READ);
    if (got == 0) {
        if (!source->readAny)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->base.bytes_in_buffer = 2;
    } else {
        source->readAny = true;
        source->base.bytes_in_buffer = got;
    }
    source->base.next_input_byte = source->buffer;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void ErrorExit(j_common_ptr info)
{
    auto* handler = reinterpret_cast<sErrorHandler*>(info->err);
    info->err->format_message(info, handler->message);
    std::longjmp(handler->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void InstallSource(jpeg_decompress_struct& info, sFileSource& source, IFile* file)
{
    source.base.init_source = InitSource;
    source.base.fill_input_buffer = FillInputBuffer;
    source.base.skip_input_data = SkipInputData;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = TermSource;
    source.base.bytes_in_buffer = 0;
    source.base.next_input_byte = nullptr;
    source.file = file;
    source.readAny = false;
    source.failed = false;
    info.src = &source.base;
}

struct sDecoded
{
    u8* pixels; // new[]-allocated, 3 bytes per pixel, rows bottom-up
    u32 width;
    u32 height;
};

// Everything the decoder touches lives here, on the heap, so nothing it needs
// after a jump back is a local variable changed since setjmp.
struct sJpegContext
{
    jpeg_decompress_struct info;
    sErrorHandler errors;
    sFileSource source;
    JSAMPLE* row;
    sDecoded image;
};

// Copies one decoded scanline into row y of the bottom-up image, widening
// grayscale samples to R = G = B.
void StoreRow(const sDecoded& image, const JSAMPLE* row, u32 components, u32 y)
{
    u8* out = image.pixels + (u64(image.height) - 1 - y) * image.width * 3;
    if (components == 3) {
        std::memcpy(out, row, u64(image.width) * 3);
        return;
    }
    for (u32 x = 0; x < image.width; ++x)
        out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = row[x];
}

void DecodeImage(sJpegContext* context)
{
    jpeg_decompress_struct& info = context->info;
    jpeg_read_header(&info, TRUE);
    // The claimed size is checked before the decoder allocates for it.
    if (info.image_width > kMaxImageSide || info.image_height > kMaxImageSide)
        ERREXIT1(&info, JERR_IMAGE_TOO_BIG, kMaxImageSide);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    if (info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxImageSide ||
        info.output_height > kMaxImageSide || (info.output_components != 1 && info.output_components != 3))
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    sDecoded& image = context->image;
    image.width = info.output_width;
    image.height = info.output_height;
    image.pixels = new (std::nothrow) u8[u64(image.width) * image.height * 3];
    context->row = new (std::nothrow) JSAMPLE[u64(image.width) * info.output_components];
    if (!image.pixels || !context->row)
        ERREXIT(&info, JERR_OUT_OF_MEMORY);
    while (info.output_scanline < info.output_height) {
        const u32 y = info.output_scanline;
        JSAMPROW rows[1] = {context->row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            ERREXIT(&info, JERR_INPUT_EOF);
        StoreRow(image, context->row, static_cast<u32>(info.output_components), y);
    }
    jpeg_finish_decompress(&info);
}

// Decodes with the library's error handler jumping back here; no object
// with a destructor lives across the jump. False on any decoder error, an
// unsupported colour space or a failed allocation.
bool Decode(IFile* file, sDecoded* result)
{
    sJpegContext* const context = new (std::nothrow) sJpegContext{};
    if (!context)
        return false;
    context->info.err = jpeg_std_error(&context->errors.base);
    context->errors.base.error_exit = ErrorExit;
    context->errors.base.output_message = OutputMessage;
    volatile bool decoded = false;
    if (setjmp(context->errors.jump) == 0) {
        jpeg_create_decompress(&context->info);
        // Whole-image buffers (progressive files) beyond this are refused.
        context->info.mem->max_memory_to_use = kMaxDecoderMemory;
        InstallSource(context->info, context->source, file);
        DecodeImage(context);
        decoded = true;
    }
    jpeg_destroy_decompress(&context->info);
    delete[] context->row;
    if (decoded)
        *result = context->image;
    else
        delete[] context->image.pixels;
    delete context;
    return decoded;
}

} // namespace

cJPGTexture2DLoader& cJPGTexture2DLoader::Instance()
{
    static cJPGTexture2DLoader loader;
    return loader;
}

void cJPGTexture2DLoader::LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel,
                                      u32* mipCount, u32* compression)
{
    const char* name = file && file->GetName() ? file->GetName() : "";
    cImageReader reader(file, "cJPGTexture2DLoader::LoadTexture");
    sDecoded image{};
    if (!Decode(file, &image))
        ThrowException("cJPGTexture2DLoader::LoadTexture : an error occured while loading texture from '%s'", name);

    *pixels = image.pixels;
    *width = image.width;
    *height = image.height;
    *bytesPerPixel = 3;
    *mipCount = 0;
    *compression = 0;
}

} // namespace quorbel::video
