#include "register.h"

#include "form_jogadores.h"
#include "form_menu_torneio.h"
#include "main/context.h"
#include "main/services.h"

namespace zozi {

void registerTournamentScreens(MainContext& ctx, Screens& screens)
{
    using namespace tournament;
    // Both screens live for the whole run once made: closing keeps the tournament's state.
    screens.add(QString::fromLatin1(Form_menu_torneio::kName), [&ctx, &screens]() -> QWidget* {
        return new Form_menu_torneio(ctx, [&screens] {
            return dynamic_cast<ScoreboardHost*>(screens.find(QStringLiteral("Form_livetv")));
        });
    });
    screens.add(QString::fromLatin1(Form_jogadores::kName), [&ctx]() -> QWidget* { return new Form_jogadores(ctx); });
}

} // namespace zozi
