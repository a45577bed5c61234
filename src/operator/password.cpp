/*
 * Hashes passwords with libsodium and checks typed text against either stored form. matches
 * chooses by the mark that isHashed looks for: a hashed value goes to the library's verification,
 * any other is compared as text through digests. Both hash and matches depend on ready, and fail
 * with an empty string or false when the library cannot start.
 */
#include "password.h"

#include <sodium.h>

#include <atomic>

namespace zozi::password {

namespace {

// The static runs sodium_init once, on the first call. Zero and one both mean the library is
// usable; only a negative result is a failure.
bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Equal-length digests so the comparison time says nothing about the texts.
bool sameText(const QByteArray& a, const QByteArray& b)
{
    unsigned char da[crypto_generichash_BYTES];
    unsigned char db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.constData()), std::size_t(a.size()),
                       nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.constData()), std::size_t(b.size()),
                       nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}

std::atomic<Cost> g_cost{Cost::Interactive};

} // namespace

void setCost(Cost cost) { g_cost = cost; }

// Both Argon2 variants count as hashed, because the verification reads the variant from the string
// itself.
bool isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        || stored.startsWith(QLatin1String(crypto_pwhash_argon2i_STRPREFIX));
}

// Case is kept as given. Since matches lower-cases what is typed, a new password must be
// lower-cased before it comes here.
QString hash(const QString& text)
{
    if (!ready()) return {};
    const QByteArray utf8 = text.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool light = g_cost == Cost::Minimum;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          light ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          light ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool matches(const QVariant& stored, const QString& typed)
{
    if (stored.isNull() || !ready()) return false;
    const QString value = stored.toString();
    const QByteArray entry = typed.toLower().toUtf8();
    if (isHashed(value)) {
        const QByteArray h = value.toLatin1();
        return crypto_pwhash_str_verify(h.constData(), entry.constData(), quint64(entry.size())) == 0;
    }
    return sameText(value.toUtf8(), entry);
}

QString convertOlder(const QString& older) { return hash(older); }

} // namespace zozi::password
