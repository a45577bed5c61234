#include "media.h"
#include "media_parts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

// The catalogue of shipped files and the public functions over it.
namespace zozi::media {
namespace parts {

const QList<Asset>& assets()
{
    static const QList<Asset> list = [] {
        QList<Asset> l;
        for (const char* s : {"beep", "chamar_empregado", "responder_empregado", "euro"})
            l.append({QStringLiteral("sons/%1.wav").arg(QLatin1String(s)), Kind::Sound});
        for (int d = 0; d <= 9; ++d) l.append({QStringLiteral("imagens/%1c.gif").arg(d), Kind::Digit, d});
        l.append({QStringLiteral("imagens/bilhar_activo.jpg"), Kind::TableActive});
        l.append({QStringLiteral("imagens/bilhar_inactivo.jpg"), Kind::TableInactive});
        l.append({QStringLiteral("imagens/euro1.bmp"), Kind::Euro1});
        l.append({QStringLiteral("imagens/euro2.bmp"), Kind::Euro2});
        for (int n = 1; n <= 30; ++n) l.append({QStringLiteral("imagens/bolas/%1.png").arg(n), Kind::Ball, n});
        l.append({QStringLiteral("jogadores/no_photo.jpg"), Kind::NoPhoto});
        l.append({QStringLiteral("imagens/logo.jpg"), Kind::Logo});
        return l;
    }();
    return list;
}

QString normalize(QString p)
{
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.startsWith(QLatin1String("./"))) p.remove(0, 2);
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    return p.toLower();
}

const Asset* find(const QString& relativePath)
{
    const QString key = normalize(relativePath);
    for (const Asset& a : assets())
        if (a.path == key) return &a;
    return nullptr;
}

} // namespace parts

using namespace parts;

QStringList assetFiles()
{
    QStringList l;
    for (const Asset& a : assets()) l << a.path;
    return l;
}

QByteArray assetData(const QString& relativePath)
{
    const Asset* a = find(relativePath);
    if (!a) return {};
    // The bytes never change, and drawing and compressing them all takes a third of a second:
    // made once per run, however many data folders it fills.
    static QMutex lock;
    static QHash<QString, QByteArray> made;
    const QMutexLocker locked(&lock);
    auto it = made.constFind(a->path);
    if (it != made.constEnd()) return it.value();
    const QByteArray bytes = a->kind == Kind::Sound
        ? encodeWav(synthesize(QFileInfo(a->path).completeBaseName()), kSampleRate)
        : encodeImage(drawAsset(*a), a->path);
    if (!bytes.isEmpty()) made.insert(a->path, bytes);
    return bytes;
}

QImage drawPicture(const QString& relativePath)
{
    const Asset* a = find(relativePath);
    return a ? drawAsset(*a) : QImage();
}

QPixmap picture(const QString& relativePath)
{
    const Asset* a = find(relativePath);
    const QFileInfo file(QDir::current().filePath(a ? a->path : normalize(relativePath)));
    // Read once, and again only when the file changes: the tiles ask at every tick.
    struct Loaded {
        QDateTime modified;
        qint64 size = -1;
        QPixmap pixmap;
    };
    static QHash<QString, Loaded> loaded;
    const QString key = file.absoluteFilePath();
    if (file.exists()) {
        const QDateTime modified = file.lastModified();
        const auto it = loaded.constFind(key);
        if (it != loaded.cend() && it->modified == modified && it->size == file.size()) {
            if (!it->pixmap.isNull()) return it->pixmap;
        } else {
            QImageReader reader(key);
            reader.setDecideFormatFromContent(true); // a replacement may be a PNG under a .bmp name
            const QImage img = reader.read();
            loaded.insert(key, {modified, file.size(), img.isNull() ? QPixmap() : QPixmap::fromImage(img)});
            if (!img.isNull()) return loaded.value(key).pixmap;
        }
    } else {
        loaded.remove(key);
    }
    if (!a || a->kind == Kind::Sound) return {};
    static QHash<QString, QPixmap> drawn; // a missing file must not cost a redraw on every tick
    auto it = drawn.find(a->path);
    if (it == drawn.end()) it = drawn.insert(a->path, QPixmap::fromImage(drawAsset(*a)));
    return it.value();
}

} // namespace zozi::media
