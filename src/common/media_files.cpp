/*
 * Turns drawn pictures and synthesised samples into file bytes, and puts missing files into the
 * data folder. ensureAssets walks the catalogue and asks assetData for the bytes of a file it does
 * not find; assetData calls encodeImage or encodeWav here, and encodeImage hands .gif paths on to
 * encodeGif. The encoders build the whole file in memory before the disk is touched, and an empty
 * array is their sign of failure. assetData does not keep an empty result and ensureAssets skips
 * it, so a later call tries again.
 */
#include "media.h"
#include "media_parts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <gif_lib.h>

#include <memory>

// The file formats the shipped media are written in, and writing them into the data folder.
namespace zozi::media {
namespace {

// giflib hands its output here; UserData is the QByteArray given to EGifOpen. A return shorter
// than length would count as a failed write.
int writeToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

// Qt reads GIF but cannot write it. Colours are kept exact where they fit one table of 256;
// otherwise every channel is made coarser until they do.
QByteArray parts::encodeGif(const QImage& src)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return {};
    QList<QRgb> palette;
    QHash<QRgb, int> index;
    std::vector<GifPixelType> pixels;
    for (int shift = 0; shift < 8; ++shift) {
        palette.clear();
        index.clear();
        pixels.clear();
        pixels.reserve(size_t(img.width()) * size_t(img.height()));
        // Each pass clears one more low bit per channel: shift 0 keeps 0xFF, shift 3 gives 0xF8.
        // Shift 7 leaves two values per channel, at most 8 colours, so the loop always ends with a
        // palette that fits.
        const int mask = 0xFF & ~((1 << shift) - 1);
        for (int y = 0; y < img.height() && palette.size() <= 256; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = qRgb(qRed(line[x]) & mask, qGreen(line[x]) & mask, qBlue(line[x]) & mask);
                auto it = index.find(c);
                if (it == index.end()) {
                    it = index.insert(c, int(palette.size()));
                    palette.append(c);
                    if (palette.size() > 256) break;
                }
                pixels.push_back(GifPixelType(it.value()));
            }
        }
        if (palette.size() <= 256) break;
    }

    // A GIF colour table holds a power of two: 5 colours give 3 bits and 8 entries, the spare ones
    // black.
    int bits = 1;
    while ((1 << bits) < palette.size()) ++bits;
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map) return {};
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    // Declared before gif so that it outlives it: on an early return GifCloser still writes into
    // it.
    QByteArray out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, writeToBuffer, &error));
    if (!gif) return {};
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), img.width(), img.height(), bits, 0, map.get()) != GIF_OK) return {};
    if (EGifPutImageDesc(gif.get(), 0, 0, img.width(), img.height(), false, nullptr) != GIF_OK) return {};
    for (int y = 0; y < img.height(); ++y)
        if (EGifPutLine(gif.get(), pixels.data() + size_t(y) * size_t(img.width()), img.width()) != GIF_OK) return {};
    // Closed by hand because the close writes the trailer and may fail; release keeps GifCloser
    // from closing it twice.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &error) != GIF_OK) return {};
    return out;
}

QByteArray parts::encodeImage(const QImage& img, const QString& path)
{
    if (path.endsWith(QLatin1String(".gif"))) return encodeGif(img);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    bool ok = false;
    if (path.endsWith(QLatin1String(".jpg")))
        ok = img.convertToFormat(QImage::Format_RGB32).save(&buf, "JPG", 92);
    else if (path.endsWith(QLatin1String(".bmp")))
        ok = img.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    else
        ok = img.convertToFormat(QImage::Format_ARGB32).save(&buf, "PNG");
    return ok ? bytes : QByteArray();
}

QByteArray parts::encodeWav(const std::vector<qint16>& samples, int sampleRate)
{
    if (samples.empty()) return {};
    QByteArray out;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    // For 22050 samples this is 44100. The RIFF size leaves out its own first 8 bytes, so the
    // 44-byte header adds 36: 44136.
    const quint32 dataBytes = quint32(samples.size() * 2);
    out.append("RIFF");
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(sampleRate));
    u32(quint32(sampleRate) * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(dataBytes);
    for (qint16 s : samples) u16(quint16(s));
    return out;
}

void ensureAssets(const QString& dataFolder)
{
    const QDir root(dataFolder);
    for (const parts::Asset& a : parts::assets()) {
        const QString path = root.filePath(a.path);
        // exists() follows links and is false for a dangling one, so the link itself is looked for
        // too and left in place.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
        root.mkpath(QFileInfo(a.path).path());
        const QByteArray bytes = assetData(a.path);
        if (bytes.isEmpty()) continue;
        // NewOnly: a file that appeared meanwhile is still never replaced
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        // A half-written file would pass for an existing one on the next call and stay broken, so
        // it is removed.
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            f.close();
            f.remove();
        }
    }
}

} // namespace zozi::media
