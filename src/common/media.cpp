#include "media.h"
#include "media_parts.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <sys/stat.h>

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
    const QString path = a ? a->path : normalize(relativePath);
    // Read once, and again only when the file changes: the tiles ask at every tick, so the look
    // is one stat, the file known by its device and inode (the current folder may change).
    struct Loaded {
        qint64 modifiedNs = 0;
        qint64 size = -1;
        QPixmap pixmap;
    };
    static QHash<QString, Loaded> loaded;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        const QString key = path + QLatin1Char('@') + QString::number(quint64(st.st_dev)) + QLatin1Char(':')
            + QString::number(quint64(st.st_ino));
        const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        const auto it = loaded.constFind(key);
        if (it != loaded.cend() && it->modifiedNs == modified && it->size == qint64(st.st_size)) {
            if (!it->pixmap.isNull()) return it->pixmap;
        } else {
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true); // a replacement may be a PNG under a .bmp name
            const QImage img = reader.read();
            const QPixmap pixmap = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
            loaded.insert(key, {modified, qint64(st.st_size), pixmap});
            if (!pixmap.isNull()) return pixmap;
        }
    }
    if (!a || a->kind == Kind::Sound) return {};
    static QHash<QString, QPixmap> drawn; // a missing file must not cost a redraw on every tick
    auto it = drawn.find(a->path);
    if (it == drawn.end()) it = drawn.insert(a->path, QPixmap::fromImage(drawAsset(*a)));
    return it.value();
}

} // namespace zozi::media
