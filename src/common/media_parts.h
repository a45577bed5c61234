#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <vector>

// What the media files share: the catalogue of shipped files (media.cpp), their drawings
// (media_pictures.cpp), their sounds (media_sounds.cpp) and the file formats they are
// written in (media_files.cpp). Not for use outside common/.
namespace zozi::media::parts {

enum class Kind { Digit, TableActive, TableInactive, Euro1, Euro2, Ball, NoPhoto, Logo, Sound };

struct Asset {
    QString path;
    Kind kind;
    int arg = 0; // digit, ball number
};

const QList<Asset>& assets();
// The old program wrote "\\imagens\\x", ".\\sons\\x" and mixed case; all name the same file.
QString normalize(QString p);
const Asset* find(const QString& relativePath);

// The shipped picture of a catalogue entry (null for a sound).
QImage drawAsset(const Asset& a);

// Mono 16-bit samples of a shipped sound, by its file's base name; empty for an unknown name.
std::vector<qint16> synthesize(const QString& baseName);
constexpr int kSampleRate = 22050;

// File formats, chosen by the path's extension (.gif, .jpg, .bmp, else PNG).
QByteArray encodeImage(const QImage& img, const QString& path);
QByteArray encodeGif(const QImage& img);
QByteArray encodeWav(const std::vector<qint16>& samples, int sampleRate);

} // namespace zozi::media::parts
