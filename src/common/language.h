#pragma once
// Captions come in four fixed sets chosen by idioma: 0 Portuguese, 1 English, 2 Spanish, 3 French.
#include <QString>
#include <array>

namespace zozi {

using Captions = std::array<const char*, 4>;

inline QString tr4(const Captions& c, int idioma)
{
    return QString::fromUtf8(c[std::size_t((idioma >= 0 && idioma < 4) ? idioma : 0)]);
}

// "PT", "EN", "ES", "FR" -> 0..3; -1 for anything else.
int idiomaFromCode(const QString& code);
QString codeFromIdioma(int idioma);

} // namespace zozi
