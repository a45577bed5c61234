#pragma once
// The operator's stored settings: user1 of config.db and the operator fields of Parametros
// (pwd, mensagem, luzes) of comunicacao.db. Every call opens its file, works and closes it;
// a missing file, table or row throws db::DbError.
#include "common/db.h"

#include <QString>
#include <QStringList>

namespace zozi {

struct OperatorSettings {
    int idioma = 0;              // 0 PT, 1 EN, 2 ES, 3 FR
    bool monitor2 = false;
    bool dupla_tarifa = false;
    int tmp_totais = 5;          // seconds, 1..65
    QString logo;
    bool epsontm220 = false;
    qint32 num_talao = 0;
    bool num_talaoValid = false; // a whole number from 0 up was stored
    QString mensagem;
    bool luzes = false;
};

inline constexpr int kTmpTotaisDefault = 5;
inline constexpr int kTmpTotaisMax = 65;

// Reads both rows. A language that is not exactly "PT", "EN", "ES" or "FR" gives Portuguese
// silently; a tmp_totais that is not a whole number of seconds from 1 to 65 gives 5 s and adds
// one operator's message (in the language used) to *problems.
OperatorSettings readOperatorSettings(QStringList* problems);

// Writers of one field each; the language is stored as its code.
void writeIdioma(int idioma);
void writeMonitor2(bool on);
void writeDuplaTarifa(bool on);
// False, and nothing written, outside 1..65.
bool writeTmpTotais(int seconds);
void writeMensagem(const QString& text);
void writeLuzes(bool on);

// The operator password (see password.h for its forms).
enum class PasswordState { Set, ToChoose };
// ToChoose only on a fresh installation whose owner has not chosen a password yet.
PasswordState operatorPasswordState();
bool checkOperatorPassword(const QString& typed);
// Stores the lower-case text in the hashed form with a new salt. False when hashing failed.
bool storeOperatorPassword(const QString& text);
// The first password of a fresh installation: stored only while none has been chosen.
// False when one was chosen meanwhile or hashing failed.
bool chooseOperatorPassword(const QString& text);
// At start: an older-form value becomes the hashed form that accepts the same entries.
// True when the row was converted.
bool convertOlderPassword();

} // namespace zozi
