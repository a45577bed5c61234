/*
 * Builds and runs the tournament's player screen: a list of stored entries, a detail area for one
 * entry, and buttons to add, change, remove or pick one. Clicking a row reads the entry from the
 * database into the fields, and saving gathers the fields into an Entry and writes it back. The
 * handlers share two pieces of state: id_jogador_actual, the loaded entry or 0 for none, and
 * adding_, set while a new entry is typed. Showing the window resets both, and picking hands the
 * loaded number to onChoose after the window closes.
 */
#include "form_jogadores.h"

#include "common/clickable.h"
#include "common/filechoice.h"
#include "common/picturecache.h"
#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "app/context.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace zozi::tournament {

using screenframe::named;
using screenframe::place;

namespace {
// Colours here are in blue-green-red order, so the lowest byte is red: in 0x8080FF the FF is the
// red part.
constexpr quint32 kLightRed = 0x8080FF;   // red 255, green 128, blue 128
constexpr quint32 kLightGrey = 0xE0E0E0;

// The texts stand in the order Portuguese, English, Spanish, French; tr4 picks one by ctx_.idioma,
// so a new caption must keep this order.
const Captions kIndividual{"Individual", "Single", "Individual", "Individuel"};
const Captions kEquipa{"Equipa", "Team", "Equipo", "Equipe"};
const Captions kNome{"Nome a Apresentar", "Name to Present", "Nombre a Mostrar", "Nom d'affichage"};
const Captions kJogador1{"Nome do Jogador 1", "Player 1 Name", "Nombre del Jugador 1", "Nom du Joueur 1"};
const Captions kJogador2{"Nome do Jogador 2", "Player 2 Name", "Nombre del Jugador 2", "Nom du Joueur 2"};
const Captions kContacto{"Contacto", "Contact", "Contacto", "Contact"};
const Captions kEmail{"Email", "Email", "Email", "Email"};
const Captions kNovo{"Novo Jogador", "New Player", "Nuevo Jugador", "Nouveau Joueur"};
const Captions kAlterar{"Alterar Jogador", "Change Player", "Cambiar Jugador", "Changer Joueur"};
const Captions kRemover{"Remover Jogador", "Remove Player", "Eliminar Jugador", "Retirez Joueur"};
const Captions kEscolher{"Escolher Jogador", "Pick Player", "Escolher Jugador", "Choisissez Joueur"};
const Captions kVoltar{"Voltar", "Back", "Volver", "Retourner"};
const Captions kTituloJogadores{"Jogadores", "Players", "Jugadores", "Joueurs"};
// dbTrouble puts the database's own error text in place of %1, so each translation must keep that
// mark.
const Captions kErroJogador{"Não foi possível guardar o jogador: %1", "The player could not be stored: %1",
                         "No fue posible guardar el jugador: %1", "Le joueur n'a pas pu être enregistré: %1"};
const Captions kSemNome{"Escreva o nome a apresentar.", "Type the name to present.", "Escriba el nombre a mostrar.",
                        "Tapez le nom d'affichage."};
const Captions kSemNumeros{"Não há mais números de jogador livres.", "No player numbers are left.",
                           "No quedan números de jugador libres.", "Il ne reste plus de numéros de joueur."};

// The size is in pixels, not points, because the widgets are placed in fixed pixel rectangles; a
// point size would grow with the screen's resolution setting.
QFont bold(const char* family, int pixels)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

QLabel* caption(QWidget* parent, const char* name, const QRect& r)
{
    auto* l = named(new QLabel(parent), name);
    l->setAutoFillBackground(true);
    setBackground(l, kBgrLightYellow);
    l->setFont(bold("DejaVu Sans", 14));
    place(l, r);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const QRect& r)
{
    auto* e = named(new QLineEdit(parent), name);
    place(e, r);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QRect& r, quint32 bgr)
{
    auto* b = named(new QPushButton(parent), name);
    setBackground(b, bgr);
    b->setFont(bold("Liberation Sans", 16));
    place(b, r);
    return b;
}
} // namespace

QString Form_jogadores::photoFilter()
{
    // Files from cameras and other systems often carry upper-case extensions.
    return QStringLiteral("Pictures (*.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP *.png *.PNG)");
}

// Widgets are created once, at design coordinates and without texts; Form_Load fills in the texts
// at each showing, so a changed language is picked up. Creation order matters: later siblings lie
// above earlier ones, so the panels must come before the fields that sit on them.
Form_jogadores::Form_jogadores(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração de contadores"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);
    frame = makeFrame(this);

    // With frameOnly the label paints just its outline and lets the big panel behind it show
    // through; only Shape_fundo is filled.
    auto panel = [this](const char* name, const QRect& r, bool frameOnly) {
        auto* l = named(new QLabel(this), name);
        l->setAutoFillBackground(!frameOnly);
        setBackground(l, kBgrLightYellow);
        l->setFrameShape(QFrame::Box);
        place(l, r);
    };
    panel("Shape_fundo", QRect(16, 112, 987, 640), false);
    panel("Shape_frame_foto", QRect(336, 152, 473, 249), true);
    panel("Shape_frame1", QRect(336, 416, 313, 225), true);
    panel("Shape_frame2", QRect(664, 416, 313, 225), true);

    lista_jogadores = named(new QListWidget(this), "lista_jogadores");
    lista_jogadores->setFont(bold("DejaVu Sans", 14));
    place(lista_jogadores, QRect(40, 136, 265, 576));
    // A photo decoded meanwhile takes the place of the stand-in.
    connect(&PictureCache::instance(), &PictureCache::ready, this, [this] {
        // The property holds the path on show. photoChosen makes it invalid when the picture is
        // cleared, so a decode that ends late does not bring a picture back.
        if (const QVariant p = Picture_jogador->property("photo"); p.isValid()) showPhoto(p.toString());
    });
    // itemClicked comes from a mouse click, not from a change of current row, so the setCurrentRow
    // inside the handler does not call it again.
    connect(lista_jogadores, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { lista_jogadores_Click(lista_jogadores->row(it)); });

    // A black backing in the same rectangle as the picture, created first so it lies beneath; a
    // photo that does not fill 188 x 196 is centred over it.
    Shape_picture = named(new QLabel(this), "Shape_picture");
    Shape_picture->setAutoFillBackground(true);
    setBackground(Shape_picture, 0x000000);
    place(Shape_picture, QRect(368, 168, 188, 196));
    Picture_jogador = named(new QLabel(this), "Picture_jogador");
    Picture_jogador->setAlignment(Qt::AlignCenter);
    place(Picture_jogador, QRect(368, 168, 188, 196));
    onClick(Picture_jogador, [this] { Picture_jogador_Click(); });
    Text_foto = edit(this, "Text_foto", QRect(368, 368, 417, 25));
    // Disabled for typing, but more than a display: fromScreen takes the photo path to store from
    // this box, so code that changes the photo must also set its text.
    Text_foto->setEnabled(false);

    Option_individual = named(new QRadioButton(this), "Option_individual");
    Option_equipa = named(new QRadioButton(this), "Option_equipa");
    for (QRadioButton* o : {Option_individual, Option_equipa}) {
        o->setAutoFillBackground(true);
        setBackground(o, kBgrLightYellow);
        o->setFont(bold("DejaVu Sans", 14));
        // Both may be clear (no entry shown); the screen keeps them apart itself.
        o->setAutoExclusive(false);
    }
    place(Option_individual, QRect(624, 192, 121, 33));
    place(Option_equipa, QRect(624, 232, 121, 33));
    // clicked is used rather than toggled because setKind's setChecked calls do not emit it. With
    // exclusivity off, a click on the option already set would clear it; setKind sets it again.
    connect(Option_individual, &QRadioButton::clicked, this, [this] { setKind(false); });
    connect(Option_equipa, &QRadioButton::clicked, this, [this] { setKind(true); });

    Label2 = caption(this, "Label2", QRect(576, 296, 209, 25));
    Text_nome_a_apresentar = edit(this, "Text_nome_a_apresentar", QRect(576, 320, 209, 25));
    // Three caption and field pairs, shared by both player columns: each field starts 24 below its
    // caption and each pair 64 below the last, as in 440 and 464, then 504 and 528.
    const int tops[6] = {440, 464, 504, 528, 568, 592};
    Label1 = caption(this, "Label1", QRect(360, tops[0], 265, 25));
    Text_jogador1 = edit(this, "Text_jogador1", QRect(360, tops[1], 265, 25));
    Label3 = caption(this, "Label3", QRect(360, tops[2], 265, 25));
    Text_contacto1 = edit(this, "Text_contacto1", QRect(360, tops[3], 265, 25));
    Label4 = caption(this, "Label4", QRect(360, tops[4], 265, 25));
    Text_email1 = edit(this, "Text_email1", QRect(360, tops[5], 265, 25));
    Label5 = caption(this, "Label5", QRect(688, tops[0], 265, 25));
    Text_jogador2 = edit(this, "Text_jogador2", QRect(688, tops[1], 265, 25));
    Label6 = caption(this, "Label6", QRect(688, tops[2], 265, 25));
    Text_contacto2 = edit(this, "Text_contacto2", QRect(688, tops[3], 265, 25));
    Label7 = caption(this, "Label7", QRect(688, tops[4], 265, 25));
    Text_email2 = edit(this, "Text_email2", QRect(688, tops[5], 265, 25));

    // The numbers do not follow the screen order: Command3 adds, Command1 changes or confirms,
    // Command2 removes, Command4 picks.
    Command3 = button(this, "Command3", QRect(832, 144, 153, 60), kBgrLightBlue);
    Command1 = button(this, "Command1", QRect(832, 232, 153, 60), kBgrLightOrange);
    Command2 = button(this, "Command2", QRect(832, 320, 153, 60), kLightRed);
    Command4 = button(this, "Command4", QRect(632, 664, 153, 60), kLightGrey);
    Command_voltar = button(this, "Command_voltar", QRect(824, 664, 153, 60), kBgrLightGreen);
    connect(Command3, &QPushButton::clicked, this, &Form_jogadores::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &Form_jogadores::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_jogadores::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &Form_jogadores::Command4_Click);
    connect(Command_voltar, &QPushButton::clicked, this, &Form_jogadores::Command_voltar_Click);
}

void Form_jogadores::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; reloading then would wipe what is being typed.
    if (!e->spontaneous()) Form_Load();
}

// Brings the screen back to its starting state at each showing, whatever state it was closed in: a
// Command1 left reading OK gets its normal caption again.
void Form_jogadores::Form_Load()
{
    const int i = ctx_.idioma;
    Option_individual->setText(tr4(kIndividual, i));
    Option_equipa->setText(tr4(kEquipa, i));
    Label2->setText(tr4(kNome, i));
    Label1->setText(tr4(kJogador1, i));
    Label5->setText(tr4(kJogador2, i));
    Label3->setText(tr4(kContacto, i));
    Label6->setText(tr4(kContacto, i));
    Label4->setText(tr4(kEmail, i));
    Label7->setText(tr4(kEmail, i));
    Command3->setText(tr4(kNovo, i));
    Command1->setText(tr4(kAlterar, i));
    Command2->setText(tr4(kRemover, i));
    Command4->setText(tr4(kEscolher, i));
    Command_voltar->setText(tr4(kVoltar, i));
    fitFrame(this, frame, ctx_.main);
    // Must follow the setText calls, since the fit depends on the caption.
    for (QPushButton* b : {Command3, Command1, Command2, Command4, Command_voltar}) screenframe::fitCaption(b);

    adding_ = false;
    id_jogador_actual = 0;
    fillList();
    // The default photo is shown but the path box stays empty, as no entry is loaded.
    clearDetail(QString());
    setButtons(true, true, true, true, true);
    lista_jogadores->setEnabled(true);
}

// Rebuilds the list from the database. Each item carries its entry number in UserRole, so the sort
// order and equal names do not matter when a row is clicked. If the query throws, the list is left
// empty.
void Form_jogadores::fillList()
{
    lista_jogadores->clear();
    try {
        for (const auto& [id, nome] : campeonato::sortedNames(ctx_.idioma)) {
            // Passing the list as parent appends the item and gives the list ownership; clear()
            // deletes it.
            auto* it = new QListWidgetItem(nome, lista_jogadores);
            it->setData(Qt::UserRole, id);
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
}

// Loads the clicked entry fresh from the database. On an error, or when the entry no longer
// exists, it returns before touching id_jogador_actual, so the number and the fields still belong
// to the entry shown before.
void Form_jogadores::lista_jogadores_Click(int row)
{
    QListWidgetItem* it = lista_jogadores->item(row);
    if (!it || adding_) return;
    lista_jogadores->setCurrentRow(row);
    std::optional<Entry> e;
    try {
        e = campeonato::entry(it->data(Qt::UserRole).toInt());
    } catch (const db::DbError& err) {
        dbTrouble(err.message());
        return;
    }
    if (!e) return;
    id_jogador_actual = e->id;
    Text_nome_a_apresentar->setText(e->nome);
    Text_jogador1->setText(e->jogador1);
    Text_contacto1->setText(e->contacto1);
    Text_email1->setText(e->email1);
    Text_jogador2->setText(e->jogador2);
    Text_contacto2->setText(e->contacto2);
    Text_email2->setText(e->email2);
    setKind(e->equipa);
    QString foto = e->foto;
    if (photoOrDefault(foto) != foto) {
        // The photo went away: the entry gets the default photo for good.
        foto = defaultPhoto();
        try {
            // If this write fails the trouble is reported, yet the screen goes on with the default
            // photo.
            campeonato::setPhoto(e->id, foto);
        } catch (const db::DbError& err) {
            dbTrouble(err.message());
        }
    }
    showPhoto(foto);
    Text_foto->setText(foto);
    // Saving and removing switch off change, remove and pick; loading an entry turns them on
    // again.
    setButtons(true, true, true, true, true);
}

// Turns the detail area into an empty form for a new entry, with Command1 as its OK button. The
// default photo's path goes into the path box, so an entry stored without choosing a photo gets
// that path.
void Form_jogadores::Command3_Click()
{
    adding_ = true;
    Command1->setText(QStringLiteral("OK"));
    clearDetail(defaultPhoto());
    setKind(false);
    // The number is issued when OK stores the entry; until then nothing is written.
    id_novo_jogador = 0;
    // Back stays: it leaves the screen and drops the entry not stored yet.
    setButtons(false, true, false, false, true);
    // With the list off, no row can be highlighted while the fields hold the new entry.
    lista_jogadores->setEnabled(false);
    Text_nome_a_apresentar->setFocus();
}

// Stores the fields, as a new entry while adding_ is set and otherwise over the loaded one. Each
// early return leaves the fields and the mode as they are, so the typed text is kept and the
// button can be pressed again.
void Form_jogadores::Command1_Click()
{
    // A name of blanks alone counts as empty; the trimming serves this test only, and the name is
    // stored as typed.
    if (Text_nome_a_apresentar->text().trimmed().isEmpty()) {
        tell(ctx_, tr4(kTituloJogadores, ctx_.idioma), tr4(kSemNome, ctx_.idioma));
        Text_nome_a_apresentar->setFocus();
        return;
    }
    Entry e = fromScreen();
    try {
        if (adding_) {
            const int id = campeonato::addEntry(e);
            // Zero means no number was free; adding_ stays set.
            if (!id) {
                tell(ctx_, tr4(kTituloJogadores, ctx_.idioma), tr4(kSemNumeros, ctx_.idioma));
                return;
            }
            id_novo_jogador = id;
            adding_ = false;
            Command1->setText(tr4(kAlterar, ctx_.idioma));
            screenframe::fitCaption(Command1);
        } else {
            if (!id_jogador_actual) return;
            // fromScreen does not fill in the number, so the loaded entry's must be set before the
            // update.
            e.id = id_jogador_actual;
            if (!campeonato::updateEntry(e)) return;
        }
    } catch (const db::DbError& err) {
        dbTrouble(err.message());
        return;
    }
    // Read again because a new or changed name can move to another place in the sorted list.
    fillList();
    lista_jogadores->setEnabled(true);
    // No entry is loaded after this, so change, remove and pick wait for the next click on a row.
    setButtons(true, false, false, false, true);
    clearDetail(defaultPhoto());
    id_jogador_actual = 0;
}

void Form_jogadores::Command2_Click()
{
    const int id = id_jogador_actual;
    // The two fallback entries cannot be removed; the click is ignored without a message.
    if (!id || id == kFallback1 || id == kFallback2) return;
    try {
        if (!campeonato::removeEntry(id)) return;
    } catch (const db::DbError& err) {
        dbTrouble(err.message());
        return;
    }
    id_jogador_actual = 0;
    fillList();
    clearDetail(QString());
    setButtons(true, false, false, false, true);
}

void Form_jogadores::Picture_jogador_Click()
{
    // The answer arrives through a callback, by which time the form may be destroyed; the guarded
    // pointer is then null and the answer is dropped.
    QPointer<Form_jogadores> self(this);
    chooseFile(this, photoFilter(), [self](const QString& path) {
        if (self) self->photoChosen(path);
    });
}

void Form_jogadores::photoChosen(const QString& path)
{
    // The screen closed meanwhile: the answer has nowhere to go.
    if (!isVisible()) return;
    // The choice changes the screen alone; it reaches the database when Command1 stores the entry.
    Text_foto->setText(path);
    if (path.isEmpty()) {
        Picture_jogador->clear();
        Picture_jogador->setProperty("photo", QVariant());
        return;
    }
    showPhoto(path);
}

void Form_jogadores::Command4_Click()
{
    // Nothing chosen, or nowhere to put it: nothing happens.
    if (!id_jogador_actual || !pick_ || !pick_->valid()) return;
    // The pick, the number and the callback are copied before close(), so the call after it reads
    // no member of the form. Closing first also means this window is out of the way when the
    // callback runs.
    const Pick p = *pick_;
    const int id = id_jogador_actual;
    auto done = onChoose;
    close();
    if (done) done(p, id);
}

void Form_jogadores::Command_voltar_Click() { close(); }

// The Back button, a pick and the window's own close control all pass through here, so the
// clean-up belongs here and not in the button handlers.
void Form_jogadores::closeEvent(QCloseEvent* e)
{
    // An entry being added and not stored is dropped; an open photo dialog goes too.
    closeFileDialogs(this);
    adding_ = false;
    QWidget::closeEvent(e);
}

// Empties the fields and shows the default photo. The path box is given separately because it
// decides what would be stored: empty when nothing is loaded, the default path when a new entry
// starts.
void Form_jogadores::clearDetail(const QString& pathBox)
{
    for (QLineEdit* e : {Text_nome_a_apresentar, Text_jogador1, Text_contacto1, Text_email1, Text_jogador2,
                         Text_contacto2, Text_email2})
        e->clear();
    setKind(std::nullopt);
    showPhoto(defaultPhoto());
    Text_foto->setText(pathBox);
}

// No value clears both options, false marks the individual and true the team, so the two are not
// set together.
void Form_jogadores::setKind(std::optional<bool> equipa)
{
    Option_individual->setChecked(equipa && !*equipa);
    Option_equipa->setChecked(equipa && *equipa);
}

void Form_jogadores::showPhoto(const QString& path)
{
    Picture_jogador->setPixmap(cachedPhoto(path, Picture_jogador->size()));
    // Kept so that the picture can be drawn again once the cache has decoded it.
    Picture_jogador->setProperty("photo", path);
}

// The flags go by purpose, not by button number: false, true, false, false, true leaves just
// Command1 and Back usable, as while adding.
void Form_jogadores::setButtons(bool novo, bool change, bool remove, bool choose, bool back)
{
    Command3->setEnabled(novo);
    Command1->setEnabled(change);
    Command2->setEnabled(remove);
    Command4->setEnabled(choose);
    Command_voltar->setEnabled(back);
}

// Copies the fields as they stand, without checks. With neither option marked, equipa is false and
// the entry counts as an individual.
Entry Form_jogadores::fromScreen() const
{
    Entry e;
    e.nome = Text_nome_a_apresentar->text();
    e.jogador1 = Text_jogador1->text();
    e.contacto1 = Text_contacto1->text();
    e.email1 = Text_email1->text();
    e.jogador2 = Text_jogador2->text();
    e.contacto2 = Text_contacto2->text();
    e.email2 = Text_email2->text();
    e.foto = Text_foto->text();
    e.equipa = Option_equipa->isChecked();
    return e;
}

void Form_jogadores::dbTrouble(const QString& detail)
{
    tell(ctx_, tr4(kTituloJogadores, ctx_.idioma), tr4(kErroJogador, ctx_.idioma).arg(detail));
}

} // namespace zozi::tournament
