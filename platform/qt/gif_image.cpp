/*
 * Encodes a QImage into GIF bytes in memory and decodes GIF bytes back into a QImage through
 * giflib, with callbacks that write into a std::string or read from a ByteReader. Encoding maps
 * every pixel to an index into the fixed picture palette. Decoding keeps only the first frame,
 * placed on a transparent image the size of the GIF screen. Every failure throws IoError carrying
 * the name and a Russian reason, and saveGif and loadGif add the file I/O around the two.
 */
#include "platform/qt/gif_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "platform/gif_palette.h"

namespace vk7 {

namespace {

// Pictures larger than this are not decoded (a damaged header must not exhaust memory).
constexpr int kMaxSide = 32768;
// 64 Mi pixels, 256 MiB as ARGB32; tighter than two sides of kMaxSide, so 8192 x 8192 passes
// exactly while 8193 x 8192 is refused.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

// The reason of a GIF library failure in Russian (UTF-8).
std::string giflibText(int error) {
    // Encoder and decoder codes of the same kind share one text; any code not listed is reported
    // with its number.
    switch (error) {
        case E_GIF_ERR_OPEN_FAILED:
        case D_GIF_ERR_OPEN_FAILED: return "не удалось открыть";
        case E_GIF_ERR_WRITE_FAILED: return "не удалось записать";
        case D_GIF_ERR_READ_FAILED: return "не удалось прочитать";
        case E_GIF_ERR_NOT_ENOUGH_MEM:
        case D_GIF_ERR_NOT_ENOUGH_MEM: return "недостаточно памяти";
        case D_GIF_ERR_NOT_GIF_FILE: return "это не рисунок GIF";
        case D_GIF_ERR_NO_SCRN_DSCR:
        case D_GIF_ERR_NO_IMAG_DSCR:
        case D_GIF_ERR_NO_COLOR_MAP:
        case D_GIF_ERR_WRONG_RECORD:
        case D_GIF_ERR_DATA_TOO_BIG:
        case D_GIF_ERR_IMAGE_DEFECT:
        case D_GIF_ERR_EOF_TOO_SOON: return "рисунок GIF поврежден";
        default: return "ошибка библиотеки GIF " + std::to_string(error);
    }
}

// Output callback: appends every byte to the string held in UserData and reports the whole length
// as written.
int writeToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
}

struct ByteReader {
    std::string_view bytes;
    size_t at = 0;
};

// Input callback: hands out at most what is left of the bytes, so it returns fewer than asked near
// the end and 0 once all are read; `at` never passes the size.
int readFromBytes(GifFileType* gif, GifByteType* data, int length) {
    auto* r = static_cast<ByteReader*>(gif->UserData);
    const size_t n = std::min(size_t(length), r->bytes.size() - r->at);
    std::memcpy(data, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

}  // namespace

std::string encodeGif(const QImage& image, const std::string& name) {
    // A GIF stores width and height in 16-bit fields, hence 65535.
    if (image.isNull() || image.width() < 1 || image.height() < 1 || image.width() > 65535 || image.height() > 65535)
        throw IoError("write", name, "у рисунка нет размера, который может хранить GIF");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();

    std::vector<GifColorType> colours(kPictureTableSize);
    for (int i = 0; i < kPictureTableSize; ++i) {
        const uint32_t c = picturePalette()[size_t(i)];
        // Each palette entry is 0xRRGGBB split into bytes: 0x336699 gives red 0x33, green 0x66,
        // blue 0x99.
        colours[size_t(i)] = {GifByteType(c >> 16 & 0xFF), GifByteType(c >> 8 & 0xFF), GifByteType(c & 0xFF)};
    }

    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToString, &error);
    if (!gif) throw IoError("write", name, giflibText(error));
    ColorMapObject* map = GifMakeMapObject(kPictureTableSize, colours.data());
    // Frees the map while it is still owned here, closes the encoder and throws, so a call to it
    // never returns.
    auto fail = [&](int code) {
        if (map) GifFreeMapObject(map);
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        throw IoError("write", name, giflibText(code));
    };
    if (!map) fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    if (EGifPutScreenDesc(gif, w, h, 5, 0, map) == GIF_ERROR) fail(gif->Error);
    // The screen descriptor has taken the global table; map is nulled so that fail does not free
    // it a second time.
    GifFreeMapObject(map);
    map = nullptr;
    // One frame over the whole screen, not interlaced, with no local table, so the global palette
    // applies.
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR) fail(gif->Error);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        std::vector<uint8_t> indexes = reduceToPictureColours(std::span<const uint32_t>(line, size_t(w)));
        if (EGifPutLine(gif, indexes.data(), w) == GIF_ERROR) fail(gif->Error);
    }
    // Closing flushes the last data into `out` and frees the encoder; its error is reported
    // separately from write errors.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) throw IoError("write", name, giflibText(error));
    return out;
}

void saveGif(const QImage& image, const std::filesystem::path& file) {
    safeRewrite(file, encodeGif(image, pathForMessage(file)));
}

QImage decodeGif(std::string_view bytes, const std::string& name) {
    ByteReader reader{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromBytes, &error);
    if (!gif) throw IoError("read", name, giflibText(error));
    auto fail = [&](const std::string& why) {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
        throw IoError("read", name, why);
    };
    // The screen size is checked before any raster data is read.
    if (gif->SWidth < 1 || gif->SHeight < 1 || gif->SWidth > kMaxSide || gif->SHeight > kMaxSide ||
        int64_t(gif->SWidth) * gif->SHeight > kMaxPixels)
        fail("у рисунка недопустимый размер");
    if (DGifSlurp(gif) == GIF_ERROR) fail(giflibText(gif->Error));
    if (gif->ImageCount < 1) fail("в файле нет рисунка");

    const SavedImage& frame = gif->SavedImages[0];
    // A frame's local colour table wins over the global one.
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount < 1) fail("the picture has no colour table");
    GraphicsControlBlock gcb{};
    // Preset so that a frame without a graphics control block gets no transparent colour.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);

    QImage image(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const GifImageDesc& d = frame.ImageDesc;
    // Frame pixels falling outside the screen are skipped one by one: with Left = -2, the frame's
    // first two columns are dropped.
    for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        if (cy < 0 || cy >= image.height()) continue;
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(cy));
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            if (cx < 0 || cx >= image.width()) continue;
            const int index = frame.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
            if (index == gcb.TransparentColor) continue;
            // An index past the table is drawn black; a transparent index leaves the pixel
            // transparent.
            const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            // Opaque ARGB: red 0x33, green 0x66, blue 0x99 become 0xFF336699.
            out[cx] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | uint32_t(c.Blue);
        }
    }
    DGifCloseFile(gif, &error);
    return image;
}

QImage loadGif(const std::filesystem::path& file) { return decodeGif(readFileBytes(file), pathForMessage(file)); }

}  // namespace vk7
