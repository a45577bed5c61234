#pragma once
// The operator password's stored forms. The hashed form is libsodium's Argon2id string
// ("$argon2id$" mark, parameters, salt, digest); the older form, kept from earlier
// installations, is the password's lower-case text itself.
#include <QString>
#include <QVariant>

namespace zozi::password {

// True when the stored text is in the hashed form (told apart by its mark).
bool isHashed(const QString& stored);

// The work a new hash costs: libsodium's interactive limits in the program. Test programs,
// which set passwords by the hundred, drop to the library's minimum. A hash carries its own
// cost, so either kind is verified the same.
enum class Cost { Interactive, Minimum };
void setCost(Cost cost);

// The hashed form of exactly this text, with a fresh salt. Empty when hashing failed
// (out of memory): callers must then store nothing.
QString hash(const QString& text);

// The check: the typed text is lower-cased and nothing else. A null stored value accepts
// nothing; a hashed one is verified against its own salt; an older one is compared as text,
// in constant time.
bool matches(const QVariant& stored, const QString& typed);

// The hashed form that accepts exactly the entries an older-form value accepts.
// The older value is hashed as it is (not lower-cased): one holding a capital letter keeps
// accepting nothing, since a lower-cased entry can never equal it.
QString convertOlder(const QString& older);

} // namespace zozi::password
