/*
 * Runs the tournament from a page of two tables, each with two players, points and sets. Form_Load
 * copies the stored tables into arrays indexed by table number; mostra_pagina draws two of them
 * and notes in slot1_ and slot2_ which tables the widgets stand for, 0 meaning none. Clicks and
 * Enter turn a slot or place back into a table number, write to the database first and change the
 * arrays and widgets only once that has succeeded. A timer steps through the active tables and
 * fills the scoreboard from the arrays, not from the database.
 */
#include "form_menu_torneio.h"

#include "common/language.h"
#include "common/picturecache.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "common/clickable.h"
#include "form_jogadores.h"
#include "liveconfig.h"
#include "app/context.h"
#include "app/services.h"
#include "tables.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zozi::tournament {

using screenframe::named;
using screenframe::place;

namespace {
constexpr quint32 kVerde = 0x008000;
constexpr quint32 kCinza = 0x808080;
// The value is in blue-green-red order, as shape() takes it: full red and green with less blue, a
// pale yellow. The green and grey above read the same in either order.
constexpr quint32 kPainel = 0xC0FFFF;

// Captions run Portuguese, English, Spanish, French, and tr4 picks one by ctx_.idioma. The
// prefixes end in a blank because the number is appended straight to them, as in "Mesa 3".
const Captions kPrefixoMesa{"Mesa ", "Billiard ", "Billar ", "Billard "};
const Captions kPrefixoJogador{"Jogador ", "Player ", "Jugador ", "Joueur "};
const Captions kDesactivado{"Desactivado", "Disabled", "Inactivo", "Inactif"};
const Captions kTempo1{"Tempo de Competição:", "Competition Time:", "Tiempo Torneo:", "Temps du Tournoi:"};
const Captions kTempo2{"seg.", "sec.", "seg.", "sec."};

const Captions kTitulo{"Torneio", "Tournament", "Torneo", "Tournoi"};
const Captions kPontosErrados{"Os pontos têm de ser um número inteiro de 0 a %1.", "Points must be a whole number from 0 to %1.",
                              "Los puntos deben ser un número entero de 0 a %1.", "Les points doivent être un nombre entier de 0 à %1."};
const Captions kSetsErrados{"Os sets têm de ser um número inteiro de 0 a %1.", "Sets must be a whole number from 0 to %1.",
                            "Los sets deben ser un número entero de 0 a %1.", "Les sets doivent être un nombre entier de 0 à %1."};
const Captions kTempoErrado{"O tempo de competição tem de ser um número inteiro de 0 a %1 segundos.",
                            "The competition time must be a whole number from 0 to %1 seconds.",
                            "El tiempo de torneo debe ser un número entero de 0 a %1 segundos.",
                            "Le temps du tournoi doit être un nombre entier de 0 à %1 secondes."};
const Captions kErroBase{"Não foi possível guardar no torneio: %1", "The tournament could not be stored: %1",
                         "No fue posible guardar el torneo: %1", "Le tournoi n'a pas pu être enregistré: %1"};

QLabel* shape(QWidget* parent, const QString& name, const QRect& r, quint32 bgr)
{
    auto* l = named(new QLabel(parent), name);
    l->setAutoFillBackground(true);
    setBackground(l, bgr);
    l->setFrameShape(QFrame::Box);
    place(l, r);
    return l;
}

QLabel* text(QWidget* parent, const QString& name, const QRect& r, int pixels)
{
    auto* l = named(new QLabel(parent), name);
    l->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(true);
    l->setFont(f);
    place(l, r);
    return l;
}

// A number box starts at "0", which wholeIn accepts, so Enter on an untouched box is valid input.
QLineEdit* box(QWidget* parent, const QString& name, const QRect& r)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(20);
    f.setBold(true);
    e->setFont(f);
    e->setText(QStringLiteral("0"));
    place(e, r);
    return e;
}
} // namespace

// Only builds and connects the widgets; language, tables and times come with Form_Load at each
// show. The host is kept as a function and asked again at each use, so it may be absent at one
// moment and present at another.
Form_menu_torneio::Form_menu_torneio(MainContext& ctx, HostOf host, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), host_(std::move(host))
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração de contadores"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);
    frame = makeFrame(this);

    // Two panels of one table each; the first at top 104, the second at 410.
    const int tops[2] = {104, 410};
    shape_fundo1 = shape(this, QStringLiteral("shape_fundo1"), QRect(16, tops[0], 992, 250), kPainel);
    shape_fundo2 = shape(this, QStringLiteral("shape_fundo2"), QRect(16, tops[1], 992, 250), kPainel);
    QLabel* mesas[2];
    QLabel* shapes[2];
    for (int s = 0; s < 2; ++s) {
        const int y = tops[s];
        const QString n = QString::number(s + 1);
        shapes[s] = shape(this, QStringLiteral("shape_mesa") + n, QRect(392, y + 36, 240, 64), kCinza);
        mesas[s] = text(this, QStringLiteral("Label_mesa") + n, QRect(396, y + 40, 232, 56), 30);
        mesas[s]->setStyleSheet(QStringLiteral("color: white;"));
        // The lambdas in these loops capture s and p by value, since the loop variables are gone
        // by the time a click arrives. Handlers count slots and places from 1, the arrays here
        // from 0.
        onClick(mesas[s], [this, s] { Label_mesa_Click(s + 1); });
        QLabel* sets = text(this, QStringLiteral("Label_sets") + n, QRect(404, y + 132, 120, 34), 18);
        sets->setText(QStringLiteral("N. Sets:"));
        QLineEdit* setsEdit = box(this, QStringLiteral("Text_sets") + n, QRect(528, y + 130, 80, 38));
        connect(setsEdit, &QLineEdit::returnPressed, this, [this, s] { Text_sets_Enter(s + 1); });
        (s == 0 ? Label_sets1 : Label_sets2) = sets;
        (s == 0 ? Text_sets1 : Text_sets2) = setsEdit;
        for (int side = 0; side < 2; ++side) {
            // Places run left to right, top table first: s = 1 with side = 0 gives index 2, which
            // is place 3, the first player of the lower table. placeMesa() and recordPick() rely
            // on this numbering.
            const int p = s * 2 + side; // place index 0..3
            const int x = side == 0 ? 40 : 654;
            const QString pn = QString::number(p + 1);
            Label_jogador[p] = text(this, QStringLiteral("Label_jogador") + pn, QRect(x, y + 4, 330, 30), 20);
            onClick(Label_jogador[p], [this, p] { Label_jogador_Click(p + 1); });
            // Created before the photo label so that it lies beneath it; being 4 pixels wider and
            // higher, it shows as a 2 pixel black border around the photo.
            shape(this, QStringLiteral("Shape_picture") + pn, QRect(x + 88, y + 36, 154, 160), 0x000000);
            Picture_jogador[p] = named(new QLabel(this), QStringLiteral("Picture_jogador") + pn);
            Picture_jogador[p]->setAlignment(Qt::AlignCenter);
            place(Picture_jogador[p], QRect(x + 90, y + 38, 150, 156));
            onClick(Picture_jogador[p], [this, p] { Picture_jogador_Click(p + 1); });
            Text_pontos[p] = box(this, QStringLiteral("Text_pontos") + pn, QRect(x + 125, y + 202, 80, 38));
            connect(Text_pontos[p], &QLineEdit::returnPressed, this, [this, p] { Text_pontos_Enter(p + 1); });
        }
    }
    Label_mesa1 = mesas[0];
    Label_mesa2 = mesas[1];
    shape_mesa1 = shapes[0];
    shape_mesa2 = shapes[1];

    Command_anterior = named(new QPushButton(QStringLiteral("<<"), this), QStringLiteral("Command_anterior"));
    place(Command_anterior, QRect(16, 362, 90, 40));
    Command_seguinte = named(new QPushButton(QStringLiteral(">>"), this), QStringLiteral("Command_seguinte"));
    place(Command_seguinte, QRect(918, 362, 90, 40));
    shape(this, QStringLiteral("Shape_tempo_comp"), QRect(292, 360, 440, 44), kPainel);
    label_tempo_comp1 = text(this, QStringLiteral("label_tempo_comp1"), QRect(296, 364, 260, 36), 18);
    label_tempo_comp1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text_tempo_comp = box(this, QStringLiteral("Text_tempo_comp"), QRect(562, 364, 80, 36));
    label_tempo_comp2 = text(this, QStringLiteral("label_tempo_comp2"), QRect(646, 364, 80, 36), 18);
    label_tempo_comp2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(Text_tempo_comp, &QLineEdit::returnPressed, this, &Form_menu_torneio::Text_tempo_comp_Enter);
    Command_voltar = named(new QPushButton(QStringLiteral("Voltar"), this), QStringLiteral("Command_voltar"));
    place(Command_voltar, QRect(437, 676, 150, 50));
    for (QPushButton* b : {Command_anterior, Command_seguinte, Command_voltar}) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(18);
        f.setBold(true);
        b->setFont(f);
    }
    connect(Command_anterior, &QPushButton::clicked, this, &Form_menu_torneio::Command_anterior_Click);
    connect(Command_seguinte, &QPushButton::clicked, this, &Form_menu_torneio::Command_seguinte_Click);
    connect(Command_voltar, &QPushButton::clicked, this, &Form_menu_torneio::Command_voltar_Click);

    Timer_comp.setInterval(1000);
    connect(&Timer_comp, &QTimer::timeout, this, &Form_menu_torneio::Timer_comp_Timer);
    // A photo decoded meanwhile takes the place of the stand-in.
    connect(&PictureCache::instance(), &PictureCache::ready, this, [this] {
        // showPhoto() leaves the path in the "photo" property, so asking again with it swaps in
        // the decoded picture. Labels that have not shown a photo yet have no such property and
        // are passed over.
        for (int place = 1; place <= 4; ++place)
            if (const QVariant p = Picture_jogador[place - 1]->property("photo"); p.isValid()) showPhoto(place, p.toString());
    });
}

void Form_menu_torneio::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading on those would throw the operator back to the first page and restart the
    // rotation.
    if (!e->spontaneous()) Form_Load();
}

void Form_menu_torneio::closeEvent(QCloseEvent* e)
{
    // The rotation stops with the screen; the scoreboard stays up as it is.
    Timer_comp.stop();
    QWidget::closeEvent(e);
}

// Reads everything afresh at each show, then draws the page and brings the scoreboard into line.
// The prefixes are set first because the table loop and mostra_pagina() build their texts from
// them.
void Form_menu_torneio::Form_Load()
{
    const int idioma = ctx_.idioma;
    prefixo_mesa = tr4(kPrefixoMesa, idioma);
    prefixo_jogador = tr4(kPrefixoJogador, idioma);
    texto_desactivado = tr4(kDesactivado, idioma);
    label_tempo_comp1->setText(tr4(kTempo1, idioma));
    label_tempo_comp2->setText(tr4(kTempo2, idioma));
    // With no table shown yet, the first timer step searches from table 1.
    mesa_mostrada = 0;

    // A stored time that is no whole number in range gives the default, never a wild timer.
    const std::optional<QString> stored = liveconfig::tempoCompeticao();
    // A stored 0 is in range and is kept, so a rotation switched off stays off; only a missing or
    // unusable text gives kTempoDefault.
    const std::optional<int> tempo = stored ? wholeIn(*stored, 0, kTempoMax) : std::nullopt;
    Text_tempo_comp->setText(QString::number(tempo.value_or(kTempoDefault)));
    // The widget already counts as visible inside its show event, so applyTempo() can start the
    // timer from here.
    applyTempo(tempo.value_or(kTempoDefault));

    primeira_mesa = 1;
    // The clamp keeps table numbers within the arrays whatever count the context holds. Paging
    // forward needs a third table, as the first page already shows two.
    n_mesas = std::clamp(ctx_.n_contadores_existentes, 0, kMesas);
    Command_seguinte->setEnabled(n_mesas > 2);
    Command_anterior->setEnabled(false);

    // The count is built again from the flags further down, once unreachable tables have been
    // taken out.
    n_mesas_activas = 0;
    try {
        for (const TableRow& r : campeonato::tables()) {
            const int t = r.mesa;
            const std::optional<Entry> e1 = campeonato::entry(r.jogador1);
            const std::optional<Entry> e2 = campeonato::entry(r.jogador2);
            // A seat naming an entry that is gone shows its fallback entry's look.
            nome_jogador1[t] = e1 ? e1->nome : prefixo_jogador + QLatin1Char('1');
            nome_jogador2[t] = e2 ? e2->nome : prefixo_jogador + QLatin1Char('2');
            // A photo whose file is gone gets the default once the disk has answered, below.
            foto_jogador1[t] = e1 && !e1->foto.isEmpty() ? e1->foto : defaultPhoto();
            foto_jogador2[t] = e2 && !e2->foto.isEmpty() ? e2->foto : defaultPhoto();
            sets_mesa[t] = r.sets;
            pontos_jogador1[t] = r.pontos1;
            pontos_jogador2[t] = r.pontos2;
            mesa_activa[t] = r.activo;
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
    // Only tables that can be paged to take part: one that cannot be reached could never be
    // taken out again.
    for (int t = 1; t <= kMesas; ++t) {
        // Table 1 stays in even with a count of 0, because the page shows it then too. Only the
        // flag in memory is cleared here; the stored one is left alone.
        if (t > std::max(n_mesas, 1)) mesa_activa[t] = false;
        if (mesa_activa[t]) ++n_mesas_activas;
    }
    mostra_pagina();
    // Scaling changes the size of the photo labels, and showPhoto() asks for pictures at the
    // label's current size, hence the second drawing after it.
    fitFrame(this, frame, ctx_.main);
    mostra_pagina(); // photos again at their scaled size
    checkPhotoFiles();

    if (ScoreboardHost* h = host()) {
        if (n_mesas_activas) {
            // The table the rotation starts with, at once: its first step is a whole interval
            // away, and Back before it would leave the scoreboard's stand-in texts to the players.
            for (int t = 1; t <= kMesas; ++t)
                if (mesa_activa[t]) {
                    // mesa_mostrada is left at 0, so the first timer step also begins its search
                    // from table 1.
                    fillBoard(*h, t);
                    break;
                }
            // Shown only after it has been filled, so the scoreboard does not come up with older
            // contents.
            h->mostraCompeticao();
        } else {
            h->escondePlacar();
        }
    }
}

void Form_menu_torneio::checkPhotoFiles()
{
    // Off the screen thread: a photo on a share that does not answer must not hold the screen.
    QStringList paths;
    // Two paths a table, in order, so the answer for table t and seat lugar (0 or 1) is at (t - 1)
    // * 2 + lugar: the second player of table 3 is at index 5.
    for (int t = 1; t <= kMesas; ++t) paths << foto_jogador1[t] << foto_jogador2[t];
    // Each load takes a new number. An answer that comes back after a later load carries an old
    // one and is dropped, as is an answer for a screen already destroyed.
    const quint64 load = ++loads_;
    QPointer<Form_menu_torneio> self(this);
    checkFiles(this, paths, [self, load, paths](const QList<bool>& present) {
        if (!self || load != self->loads_) return;
        bool changed = false;
        for (int t = 1; t <= kMesas; ++t)
            for (int lugar = 0; lugar < 2; ++lugar) {
                QString& foto = (lugar == 0 ? self->foto_jogador1 : self->foto_jogador2)[t];
                const int i = (t - 1) * 2 + lugar;
                // The path is compared again because recordPick() may have seated someone else
                // while the disk was being asked; the answer then concerns a photo no longer in
                // use.
                if (!present[i] && foto == paths[i]) {
                    foto = defaultPhoto();
                    changed = true;
                }
            }
        if (changed) self->mostra_pagina();
    });
}

// Draws the tables primeira_mesa and the one after it from the arrays, and sets slot1_ and slot2_,
// which the click and Enter handlers depend on. It reads nothing from the database, so it can be
// called again freely after a resize or a photo change.
void Form_menu_torneio::mostra_pagina()
{
    const int n = primeira_mesa;
    // With no tables installed the page still shows table 1, as with one.
    slot1_ = n >= 1 && n <= kMesas ? n : 0;
    if (slot1_) {
        Label_jogador[0]->setText(nome_jogador1[n]);
        Label_jogador[1]->setText(nome_jogador2[n]);
        Label_mesa1->setText(prefixo_mesa + QString::number(n));
        Text_pontos[0]->setText(pontos_jogador1[n]);
        Text_pontos[1]->setText(pontos_jogador2[n]);
        Text_sets1->setText(sets_mesa[n]);
        showPhoto(1, foto_jogador1[n]);
        showPhoto(2, foto_jogador2[n]);
    }
    colourSlot(1);
    const int m = n + 1;
    // An odd number of tables leaves the last page half empty: with 5 tables the pages start at 1,
    // 3 and 5, and on the last one m is 6 while n_mesas is 5. The second test keeps m inside the
    // arrays.
    if (n_mesas > n && m <= kMesas) {
        slot2_ = m;
        Label_mesa2->setEnabled(true);
        Label_jogador[2]->setText(nome_jogador1[m]);
        Label_jogador[3]->setText(nome_jogador2[m]);
        Label_mesa2->setText(prefixo_mesa + QString::number(m));
        Text_pontos[2]->setText(pontos_jogador1[m]);
        Text_pontos[3]->setText(pontos_jogador2[m]);
        Text_sets2->setText(sets_mesa[m]);
        showPhoto(3, foto_jogador1[m]);
        showPhoto(4, foto_jogador2[m]);
    } else {
        // With the slot at 0, slotMesa() and placeMesa() give 0 and the handlers return at once,
        // so nothing done in the empty half reaches a table.
        slot2_ = 0;
        Label_mesa2->setText(texto_desactivado);
        Label_mesa2->setEnabled(false);
        Label_jogador[2]->setText(prefixo_jogador + QLatin1Char('1'));
        Label_jogador[3]->setText(prefixo_jogador + QLatin1Char('2'));
        Text_pontos[2]->setText(QStringLiteral("0"));
        Text_pontos[3]->setText(QStringLiteral("0"));
        Text_sets2->setText(QStringLiteral("0"));
        showPhoto(3, defaultPhoto());
        showPhoto(4, defaultPhoto());
    }
    // Has to follow the assignment of slot2_, since colourSlot() looks up the table through it.
    colourSlot(2);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_jogador[2], Label_jogador[3], Picture_jogador[2],
                                                       Picture_jogador[3], Text_pontos[2], Text_pontos[3], Text_sets2})
        w->setEnabled(slot2_ != 0);
}

// Pages move by two, so primeira_mesa stays odd. Leaving a later page always makes a next page
// available.
void Form_menu_torneio::Command_anterior_Click()
{
    if (primeira_mesa <= 1) return;
    primeira_mesa -= 2;
    mostra_pagina();
    Command_anterior->setEnabled(primeira_mesa > 1);
    Command_seguinte->setEnabled(true);
}

void Form_menu_torneio::Command_seguinte_Click()
{
    if (n_mesas <= primeira_mesa + 1) return;
    primeira_mesa += 2;
    mostra_pagina();
    // With 4 tables, going on from table 1 leads to 3; 4 > 3 + 1 is false, so the button goes off
    // on the page showing 3 and 4.
    Command_seguinte->setEnabled(n_mesas > primeira_mesa + 1);
    Command_anterior->setEnabled(true);
}

void Form_menu_torneio::Command_voltar_Click() { close(); }

// Toggles the table in the slot. The new state is stored before the flag, colour and count change,
// so a failed write leaves screen and rotation as they were.
void Form_menu_torneio::Label_mesa_Click(int slot)
{
    const int t = slotMesa(slot);
    if (!t) return;
    const bool in = !mesa_activa[t];
    try {
        if (!campeonato::setActivo(t, in)) {
            dbTrouble(prefixo_mesa + QString::number(t));
            return;
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    mesa_activa[t] = in;
    colourSlot(slot);
    ScoreboardHost* h = host();
    if (in) {
        ++n_mesas_activas;
        if (h && !h->scoreboardShown()) {
            // The scoreboard comes up with this table rather than with what it held before; the
            // rotation goes on from where it stands.
            fillBoard(*h, t);
            h->mostraCompeticao();
        }
    } else {
        n_mesas_activas = std::max(0, n_mesas_activas - 1);
        // When the last table leaves the competition, the host is told to put its display back.
        // While others remain, the scoreboard keeps what it shows until the next timer step.
        if (n_mesas_activas == 0 && h) h->repoeVisualizacao();
    }
}

// Looks for the next active table after the one shown, then wraps round to table 1. With tables 2
// and 9 active and 9 shown, the first loop finds none in 10 to 15 and the second finds 2. A single
// active table is found again by the second loop and its board filled anew, which brings in scores
// changed since.
void Form_menu_torneio::Timer_comp_Timer()
{
    if (n_mesas_activas < 1) return;
    int found = 0;
    for (int t = mesa_mostrada + 1; t <= kMesas && !found; ++t)
        if (mesa_activa[t]) found = t;
    for (int t = 1; t <= kMesas && !found; ++t)
        if (mesa_activa[t]) found = t;
    if (!found) return;
    mesa_mostrada = found;
    if (ScoreboardHost* h = host()) fillBoard(*h, found);
}

// Takes the values from the arrays at the moment of the call. Storing a score does not call it, so
// a new score goes out when the table is next filled.
void Form_menu_torneio::fillBoard(ScoreboardHost& h, int t) const
{
    h.fill({prefixo_mesa + QString::number(t), nome_jogador1[t], nome_jogador2[t], foto_jogador1[t], foto_jogador2[t],
            pontos_jogador1[t], pontos_jogador2[t], sets_mesa[t]});
}

void Form_menu_torneio::Text_tempo_comp_Enter()
{
    const std::optional<int> s = wholeIn(Text_tempo_comp->text(), 0, kTempoMax);
    if (!s) {
        Text_tempo_comp->setText(QString::number(Timer_comp.interval() / 1000));
        refuse(tr4(kTempoErrado, ctx_.idioma).arg(kTempoMax));
        return;
    }
    try {
        // Stored before it is applied, so after a failed write the rotation goes on at its former
        // pace.
        liveconfig::setTempoCompeticao(QString::number(*s));
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    // Writes the number back in plain form: " 007 " becomes "7".
    Text_tempo_comp->setText(QString::number(*s));
    applyTempo(*s);
}

void Form_menu_torneio::applyTempo(int seconds)
{
    // 0 stops the rotation: the scoreboard keeps the table it shows.
    Timer_comp.stop();
    if (seconds > 0) {
        Timer_comp.setInterval(seconds * 1000);
        // A hidden screen gets the interval but no running timer; the next show goes through
        // Form_Load and starts it. Starting also begins a whole new interval, so the table now on
        // the scoreboard gets its full time.
        if (isVisible()) Timer_comp.start();
    }
}

void Form_menu_torneio::Picture_jogador_Click(int place)
{
    // The point is added to what the box holds, not to the stored score: with 12 typed but not
    // entered, a click stores 13.
    savePontos(place, 1);
}

void Form_menu_torneio::Text_pontos_Enter(int place)
{
    savePontos(place, 0);
}

void Form_menu_torneio::savePontos(int place, int add)
{
    const int t = placeMesa(place);
    if (!t || place < 1 || place > 4) return;
    QLineEdit* box = Text_pontos[place - 1];
    const bool first = place % 2 == 1;
    // The limit is lowered by what will be added, so the sum cannot pass kPontosMax: a click
    // accepts 998 and stores 999, but is refused at 999, which Enter still accepts.
    const std::optional<int> n = wholeIn(box->text(), 0, kPontosMax - add);
    if (!n) {
        // The refused text goes: the box shows what is stored again.
        box->setText((first ? pontos_jogador1 : pontos_jogador2)[t]);
        refuse(tr4(kPontosErrados, ctx_.idioma).arg(kPontosMax));
        return;
    }
    const QString value = QString::number(*n + add);
    // Box and array change only after the database took the value, so the two keep agreeing with
    // it.
    if (!storeScore(t, first ? Score::Pontos1 : Score::Pontos2, value)) return;
    box->setText(value);
    (first ? pontos_jogador1 : pontos_jogador2)[t] = value;
}

// Both ways of failing, a false result and a thrown DbError, end in one message and false, so
// callers need only give up and leave their state alone.
bool Form_menu_torneio::storeScore(int t, Score which, const QString& value)
{
    try {
        if (campeonato::setScore(t, which, value)) return true;
        dbTrouble(prefixo_mesa + QString::number(t));
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
    return false;
}

// Same course as savePontos(), with one box a table: a refused text is replaced by the stored
// sets, and a good one is stored before it is shown.
void Form_menu_torneio::Text_sets_Enter(int slot)
{
    const int t = slotMesa(slot);
    if (!t) return;
    QLineEdit* box = setsBox(slot);
    const std::optional<int> n = wholeIn(box->text(), 0, kSetsMax);
    if (!n) {
        box->setText(sets_mesa[t]);
        refuse(tr4(kSetsErrados, ctx_.idioma).arg(kSetsMax));
        return;
    }
    const QString value = QString::number(*n);
    if (!storeScore(t, Score::Sets, value)) return;
    box->setText(value);
    sets_mesa[t] = value;
}

void Form_menu_torneio::Label_jogador_Click(int place)
{
    const int t = placeMesa(place);
    if (!t || place < 1 || place > 4 || !ctx_.screens) return;
    auto* players = qobject_cast<Form_jogadores*>(ctx_.screens->show(QString::fromLatin1(Form_jogadores::kName)));
    if (!players) return;
    // Odd places are a table's first player and even ones its second: place 3 on the page of
    // tables 5 and 6 asks for table 6, seat 1.
    players->askFor({t, place % 2 == 1 ? 1 : 2, place});
    QPointer<Form_menu_torneio> self(this);
    // Replaces the callback of an earlier request. The pick comes back as an argument, so the
    // answer goes to the table asked for even if this page has moved; the guarded pointer covers
    // this screen being destroyed first.
    players->onChoose = [self](const Pick& p, int id) {
        if (self) self->recordPick(p, id);
    };
}

void Form_menu_torneio::recordPick(const Pick& pick, int id)
{
    if (!pick.valid() || pick.mesa > kMesas) return;
    std::optional<Entry> e;
    try {
        // The entry is looked up before the seat is written, so a number that no longer exists
        // leaves the seat with its former player.
        e = campeonato::entry(id);
        if (!e || !campeonato::setPlace(pick.mesa, pick.lugar, id)) return;
    } catch (const db::DbError& err) {
        dbTrouble(err.message());
        return;
    }
    const int t = pick.mesa;
    const QString foto = photoOrDefault(e->foto);
    (pick.lugar == 1 ? nome_jogador1 : nome_jogador2)[t] = e->nome;
    (pick.lugar == 1 ? foto_jogador1 : foto_jogador2)[t] = foto;
    // The page may have moved on meanwhile: only a place now showing that table changes.
    for (int slot = 1; slot <= 2; ++slot) {
        if (slotMesa(slot) != t) continue;
        // Slot and seat give the place again: slot 2 with seat 1 is place 3.
        const int place = (slot - 1) * 2 + pick.lugar;
        Label_jogador[place - 1]->setText(e->nome);
        showPhoto(place, foto);
    }
}

void Form_menu_torneio::showPhoto(int place, const QString& path)
{
    QLabel* l = Picture_jogador[place - 1];
    l->setPixmap(cachedPhoto(path, l->size()));
    // Kept so that the handler for decoded photos can ask for the same picture again.
    l->setProperty("photo", path);
}

void Form_menu_torneio::colourSlot(int slot)
{
    const int t = slotMesa(slot);
    // An empty slot is grey; testing t first keeps the unused index 0 from being read.
    setBackground(slot == 1 ? shape_mesa1 : shape_mesa2, t && mesa_activa[t] ? kVerde : kCinza);
}

void Form_menu_torneio::refuse(const QString& text) { tell(ctx_, tr4(kTitulo, ctx_.idioma), text); }

void Form_menu_torneio::dbTrouble(const QString& detail)
{
    tell(ctx_, tr4(kTitulo, ctx_.idioma), tr4(kErroBase, ctx_.idioma).arg(detail));
}

} // namespace zozi::tournament
