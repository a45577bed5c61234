#include "register.h"

#include "form_jogadores.h"
#include "form_menu_torneio.h"
#include "livetv/form_livetv.h"
#include "app/context.h"
#include "app/services.h"
#include "tables.h"
#include "common/picturecache.h"

namespace zozi {

namespace tournament {
namespace {

// The live screen as the tournament drives it. A child of the live screen, so it lives as
// long as that screen and keeps what it suspended.
class LiveBoard : public QObject, public ScoreboardHost {
public:
    explicit LiveBoard(Form_livetv* live) : QObject(live), live_(live)
    {
        setObjectName(QStringLiteral("tournamentBoard"));
        // A photo decoded meanwhile (or the default one, for a photo that is gone) shows now.
        connect(&PictureCache::instance(), &PictureCache::ready, this, [this] {
            const Form_livetv::Scoreboard b = live_->scoreboard();
            for (QLabel* l : {b.Picture_jogador1, b.Picture_jogador2})
                if (l->property("photo").isValid()) setPhoto(l, l->property("photo").toString());
        });
    }

    bool scoreboardShown() const override { return live_->scoreboardShown(); }

    void mostraCompeticao() override
    {
        if (live_->scoreboardShown()) return;
        // The sponsor turns wait while the scoreboard shows; one on screen goes now.
        const bool cycling = live_->Timer_pub.isActive() || live_->sponsorShown();
        if (live_->sponsorShown()) live_->Timer_apaga_pub_Timer();
        if (cycling) {
            live_->setSponsorsEnabled(false);
            sponsorsSuspended_ = true;
        }
        live_->mostra_competicao();
    }

    void repoeVisualizacao() override
    {
        live_->repoe_visualizacao();
        // The sponsors as they are stored now: the sponsors screen may have switched them.
        if (sponsorsSuspended_) {
            sponsorsSuspended_ = false;
            live_->reloadSponsorSettings();
        }
    }

    void escondePlacar() override
    {
        if (live_->scoreboardShown()) repoeVisualizacao();
    }

    void fill(const ScoreView& v) override
    {
        const Form_livetv::Scoreboard b = live_->scoreboard();
        b.Label_mesa->setText(v.mesa);
        b.Label_jogador1->setText(v.jogador1);
        b.Label_jogador2->setText(v.jogador2);
        setPhoto(b.Picture_jogador1, v.foto1);
        setPhoto(b.Picture_jogador2, v.foto2);
        b.Label_pontos1->setText(v.pontos1);
        b.Label_pontos2->setText(v.pontos2);
        b.Label_sets->setText(v.sets);
    }

private:
    static void setPhoto(QLabel* l, const QString& path)
    {
        l->setPixmap(cachedPhoto(path, l->size()));
        l->setProperty("photo", path);
    }

    Form_livetv* live_;
    bool sponsorsSuspended_ = false;
};

} // namespace

ScoreboardHost* boardOf(QWidget* live)
{
    auto* screen = qobject_cast<Form_livetv*>(live);
    if (!screen) return nullptr;
    if (auto* b = screen->findChild<LiveBoard*>(QStringLiteral("tournamentBoard"), Qt::FindDirectChildrenOnly)) return b;
    return new LiveBoard(screen);
}

} // namespace tournament

void registerTournamentScreens(MainContext& ctx, Screens& screens)
{
    using namespace tournament;
    // Both screens live for the whole run once made: closing keeps the tournament's state.
    screens.add(QString::fromLatin1(Form_menu_torneio::kName), [&ctx]() -> QWidget* {
        return new Form_menu_torneio(ctx, [&ctx]() -> ScoreboardHost* {
            return ctx.screens ? boardOf(ctx.screens->get(QString::fromLatin1(Form_livetv::kName))) : nullptr;
        });
    });
    screens.add(QString::fromLatin1(Form_jogadores::kName), [&ctx]() -> QWidget* { return new Form_jogadores(ctx); });
}

} // namespace zozi
