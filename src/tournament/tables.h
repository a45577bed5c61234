#pragma once
// The tournament's database: one row per tournament table and the players and teams that can
// sit at them. Every lookup is by key; a missing row changes nothing.
#include "common/db.h"

#include <QPixmap>
#include <QString>
#include <optional>
#include <vector>

namespace zozi::tournament {

inline constexpr const char* kCampeonato = "campeonato.db";
// Tables 1 to 15 take part; an installation's further tables are never read or paged to.
inline constexpr int kMesas = 15;
// The places every tournament seat falls back to; never removed.
inline constexpr int kFallback1 = 1;
inline constexpr int kFallback2 = 2;
// Entry numbers stay within a 16-bit signed whole number.
inline constexpr int kMaxId = 32767;

std::vector<db::TableDef> tournamentTables();

struct TableRow {
    int mesa = 0;
    int jogador1 = kFallback1;
    int jogador2 = kFallback2;
    QString sets, pontos1, pontos2;
    bool activo = false;
};

struct Entry {
    int id = 0;
    QString nome; // the display name
    QString jogador1, contacto1, email1, jogador2, contacto2, email2;
    QString foto;
    bool equipa = false;
};

enum class Score { Pontos1, Pontos2, Sets };

// All throw db::DbError when the file cannot be used.
namespace campeonato {
// The rows of tables 1 to 15, by table number; other rows are ignored.
std::vector<TableRow> tables();
// False when the table has no row.
bool setActivo(int mesa, bool on);
bool setScore(int mesa, Score field, const QString& text);
// Place 1 or 2 of the table gets the entry; false when the table or the entry is missing.
bool setPlace(int mesa, int place, int id);

std::optional<Entry> entry(int id);
// Display names with their entries in the order of a name list in the operator's language
// (idioma 0 to 3): case and accents aside; entry number within one name.
std::vector<std::pair<int, QString>> sortedNames(int idioma = 0);
// Issues the next entry number (above the stored counter and every entry there is), stores
// the entry and moves the counter. Returns the new number, 0 when none is left.
int addEntry(Entry e);
// False when the entry does not exist.
bool updateEntry(const Entry& e);
void setPhoto(int id, const QString& path);
// Deletes the entry and puts the fallback entries into the places that held it, all or
// nothing. Entries 1 and 2 are never removed: false.
bool removeEntry(int id);
} // namespace campeonato

// The default photo as a full path in the data folder.
QString defaultPhoto();
// The stored photo when its file exists, else the default photo.
QString photoOrDefault(const QString& stored);
// The picture of a photo path; the default photo for a file that is missing or unreadable.
QPixmap photoPixmap(const QString& path);
// The same fitted into box, from the picture cache: never read on the screen thread. Until
// the photo is decoded (PictureCache::ready) the default photo stands in.
QPixmap cachedPhoto(const QString& path, QSize box);

} // namespace zozi::tournament
