/*
 * Edits the stored TV channels and previews the selected one. Selecting a row reads the channel
 * from the database, fills the boxes and, for the media kind, plays its address once
 * checkAddress() has passed it; Command4_Click() uses the same check before store() writes a new
 * or changed channel. A file check answers later, so asks_ numbers the requests and a newer action
 * voids older answers. kept_ remembers the channel last picked or stored, for closeEvent() to
 * write to the configuration when the boxes do not hold a finished one.
 */
#include "form_menu_onlinetv.h"

#include "common/filereads.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "editrows.h"
#include "preview.h"
#include "livetv/form_livetv.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QRadioButton>

namespace zozi::livetv {

using screenframe::place;

namespace {
constexpr quint32 kLightRed = 0x8080FF;
const Captions kTitulo{"Canais de TV", "TV Channels", "Canales de TV", "Chaînes de TV"};
const Captions kErro{"Não foi possível guardar os canais: %1", "The channels could not be stored: %1",
                     "No fue posible guardar los canales: %1", "Les chaînes n'ont pas pu être enregistrées: %1"};
const Captions kEnderecoErrado{
    "O endereço tem de começar por http://, https://, rtsp://, rtmp:// ou rtmps://, ou ser um ficheiro deste computador.",
    "The address must start with http://, https://, rtsp://, rtmp:// or rtmps://, or be a file on this computer.",
    "La dirección debe empezar por http://, https://, rtsp://, rtmp:// o rtmps://, o ser un archivo de este ordenador.",
    "L'adresse doit commencer par http://, https://, rtsp://, rtmp:// ou rtmps://, ou être un fichier de cet ordinateur."};
const Captions kSemNome{"Escreva o nome do canal.", "Type the channel's name.", "Escriba el nombre del canal.",
                        "Tapez le nom de la chaîne."};
const Captions kPostoDeParte{"Posto de parte: fez falhar o leitor", "Set aside: it made the player fail",
                             "Apartado: hizo fallar el reproductor", "Mis de côté: il a fait échouer le lecteur"};
const Captions kSemPrevia{"Pré-visualização indisponível", "Preview unavailable", "Vista previa no disponible",
                          "Aperçu indisponible"};

// Whether the address has a form the program can play; a file it names is looked for apart.
bool wellFormedAddress(const QString& address)
{
    if (tvAddressWellFormed(address)) return true;
    const QUrl url(address.trimmed());
    return url.isValid() && url.scheme().compare(QLatin1String("rtmps"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}
} // namespace

// Called while the screen has no player yet, so a replacement must be assigned before the first
// channel is played.
std::function<std::unique_ptr<Playback>()> Form_menu_onlinetv::playbackFactory = [] { return makePreviewPlayback(); };

Form_menu_onlinetv::Form_menu_onlinetv(MainContext& ctx, QWidget* parent) : MenuFrameScreen(ctx, kName, parent)
{
    Text_nome = edit("Text_nome", QRect(40, 128, 265, 25));
    lista_tv = list("lista_tv", QRect(40, 168, 265, 381));
    Option1 = new QRadioButton(QStringLiteral("WMP"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Flash"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    for (QRadioButton* o : {Option1, Option2}) {
        o->setAutoFillBackground(true);
        setBackground(o, kBgrLightYellow);
        // Qt does not let the checked button of an auto-exclusive group be unchecked on its own,
        // yet empty boxes need both off. setKind() keeps the two apart instead.
        o->setAutoExclusive(false);
    }
    place(Option1, QRect(424, 136, 97, 25));
    place(Option2, QRect(592, 136, 89, 25));
    // Without auto-exclusion a click on a checked button unchecks it; setKind() sets both afresh,
    // so the clicked one always ends up checked.
    connect(Option1, &QRadioButton::clicked, this, [this] { setKind(true); });
    connect(Option2, &QRadioButton::clicked, this, [this] { setKind(false); });
    Label_Link = caption("Label_Link", QRect(344, 188, 45, 20));
    Label_Link->setText(QStringLiteral("Link:"));
    Text_link = edit("Text_link", QRect(392, 184, 385, 25));
    WindowsMediaPlayer1 = new VideoSurface(this);
    WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    place(WindowsMediaPlayer1, QRect(360, 240, 400, 300));
    WindowsMediaPlayer1->hide();
    Command3 = button("Command3", QRect(832, 144, 153, 60), kBgrLightBlue);
    Command4 = button("Command4", QRect(832, 224, 153, 60), kBgrLightOrange);
    Command2 = button("Command2", QRect(832, 304, 153, 60), kLightRed);
    Command_voltar = button("Command_voltar", QRect(832, 512, 153, 60), kBgrLightGreen);
    // A click or the arrow keys (which select as they move): the boxes always hold the row
    // that Change and Remove act on.
    connect(lista_tv, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = lista_tv->selectedItems();
        if (!chosen.isEmpty()) lista_tv_Click(lista_tv->row(chosen.first()));
    });
    connect(Command3, &QPushButton::clicked, this, &Form_menu_onlinetv::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form_menu_onlinetv::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_menu_onlinetv::Command2_Click);
    connect(Command_voltar, &QPushButton::clicked, this, &Form_menu_onlinetv::Command_voltar_Click);
}

Form_menu_onlinetv::~Form_menu_onlinetv() = default;

QString Form_menu_onlinetv::changeCaption() const
{
    return tr4({"Alterar Canal", "Change Channel", "Cambiar Canal", "Changer Canal"}, idioma());
}

void Form_menu_onlinetv::load()
{
    const int i = idioma();
    Command3->setText(tr4({"Novo Canal", "New Channel", "Nueva Canal", "Nouvelle Canal"}, i));
    Command4->setText(changeCaption());
    Command2->setText(tr4({"Remover Canal", "Remove Channel", "Eliminar Canal", "Retirez Canal"}, i));
    Command_voltar->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    adding_ = false;
    // Starts with no remembered channel: closing the screen untouched then writes an empty name
    // and kind 1.
    kept_.reset();
    fill();
    clearBoxes();
    stopPreview();
    setButtons(true, true, true, true, true);
}

void Form_menu_onlinetv::fill()
{
    lista_tv->clear();
    try {
        for (const rows::Channel& c : rows::channels()) {
            auto* it = new QListWidgetItem(c.nome, lista_tv);
            it->setData(kKeyRole, c.id);
            if (setAside(c.link)) {
                // Brought the live screen's player down twice: not played again in this run.
                it->setData(kSetAsideRole, true);
                it->setForeground(QColor(0xC0, 0, 0));
                it->setToolTip(tr4(kPostoDeParte, idioma()));
            }
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
    // With no row chosen selectedKey() is empty, so neither Change nor Remove can reach a stored
    // channel until one is picked.
    lista_tv->setCurrentRow(-1);
}

void Form_menu_onlinetv::clearBoxes()
{
    Text_nome->clear();
    Text_link->clear();
    setKind(std::nullopt);
}

// Three states: true checks Option1, false checks Option2, and an empty value unchecks both, as
// clearBoxes() needs.
void Form_menu_onlinetv::setKind(std::optional<bool> media)
{
    Option1->setChecked(media && *media);
    Option2->setChecked(media && !*media);
}

std::optional<qint64> Form_menu_onlinetv::selectedKey() const
{
    const QListWidgetItem* it = lista_tv->currentItem();
    if (!it || !it->isSelected()) return std::nullopt;
    return it->data(kKeyRole).toLongLong();
}

void Form_menu_onlinetv::lista_tv_Click(int row)
{
    QListWidgetItem* it = lista_tv->item(row);
    // While adding, the boxes hold a channel not stored yet, which a row's contents must not
    // overwrite.
    if (!it || adding_) return;
    // A direct call may name a row not selected yet; the blocker keeps selecting it from running
    // this method twice.
    if (lista_tv->currentRow() != row || !it->isSelected()) {
        const QSignalBlocker quiet(lista_tv);
        lista_tv->setCurrentRow(row);
    }
    std::optional<rows::Channel> c;
    try {
        // The item carries only name and key, so address and kind are read now, as they stand in
        // the table.
        c = rows::channel(it->data(kKeyRole).toLongLong());
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    // The channel is no longer in the table: boxes, buttons and preview stay as they were.
    if (!c) return;
    // A chosen channel can be changed or removed whatever the last action was.
    setButtons(true, true, true, true, true);
    Text_nome->setText(c->nome);
    Text_link->setText(c->link);
    // "0" is the media kind and any other value counts as Flash; Command4_Click() writes "0" or
    // "1" to match.
    const bool media = c->TIPO == QLatin1String("0");
    setKind(media);
    // closeEvent() falls back on this pair when the name box is empty or a new channel was left
    // unfinished.
    kept_ = std::pair(c->nome, media);
    stopPreview();
    WindowsMediaPlayer1->show();
    const QString nome = c->nome;
    const QString link = c->link;
    // A Flash channel has no player here.
    if (!media) {
        // This path skips checkAddress(), which would raise the number; without this, a late
        // answer for the row before could start its video under this channel.
        ++asks_;
        WindowsMediaPlayer1->setNotice(tr4(kSemPrevia, idioma()), nome);
        return;
    }
    // Only an address the program can play is opened.
    checkAddress(link, [this, nome, link](bool playable) {
        // May run before checkAddress() returns or later, after a disk check, so name and address
        // were copied into it.
        if (!playable) {
            WindowsMediaPlayer1->setNotice(tr4(kSemPrevia, idioma()), nome);
            return;
        }
        // Asked at the moment of playing, since the mark on the row dates from the last fill().
        if (setAside(link)) {
            WindowsMediaPlayer1->setNotice(tr4(kPostoDeParte, idioma()), nome);
            return;
        }
        WindowsMediaPlayer1->setNotice(QString());
        // One player serves all later channels, which keeps the frame signal connected once; a
        // null result is tried again next time.
        if (!player_ && playbackFactory) {
            player_ = playbackFactory();
            if (player_) connect(player_.get(), &Playback::frameReady, WindowsMediaPlayer1, &VideoSurface::setFrame);
        }
        if (player_) player_->play(sourceFor(link));
    });
}

// Reports through then: false at once for a malformed address, true at once for one that names no
// file, and for a file later, with whether it is there. If a newer request came meanwhile, then is
// not called at all, so callers must not count on it.
void Form_menu_onlinetv::checkAddress(const QString& address, std::function<void(bool playable)> then)
{
    // Taken before the early returns, so that a malformed address also voids an older file answer.
    const quint64 ask = ++asks_;
    if (!wellFormedAddress(address)) return then(false);
    const std::optional<QString> file = tvAddressFile(address);
    if (!file) return then(true);
    checkFiles(this, {*file}, [this, ask, then = std::move(then)](const QList<bool>& present) {
        // The operator moved on (another row, New, Remove, Back) meanwhile: nothing to tell.
        if (ask == asks_) then(present.value(0));
    });
}

// Spaces around the address do not matter, and without a live screen nothing counts as set aside.
bool Form_menu_onlinetv::setAside(const QString& address) const
{
    const Form_livetv* l = live();
    return l && l->isSetAside(address.trimmed());
}

QString Form_menu_onlinetv::previewSource() const { return player_ ? player_->source().toString() : QString(); }

void Form_menu_onlinetv::Command3_Click()
{
    // An answer still on its way must not start a preview or store a change while the new channel
    // is being typed.
    ++asks_;
    adding_ = true;
    Command4->setText(QStringLiteral("OK"));
    // Back stays: it leaves the screen without the channel not stored yet.
    setButtons(false, true, false, true, false);
}

void Form_menu_onlinetv::Command4_Click()
{
    if (Text_nome->text().trimmed().isEmpty()) {
        tell(kTitulo, tr4(kSemNome, idioma()));
        Text_nome->setFocus();
        return;
    }
    // A copy of the boxes, since they may change before the file check answers. The id stays 0
    // until store() puts in the key of a changed channel; with neither option checked the kind is
    // "1".
    const rows::Channel c{0, Text_nome->text(), Text_link->text().trimmed(),
                          Option1->isChecked() ? QStringLiteral("0") : QStringLiteral("1")};
    // For store() an empty key means a new channel, so the next line has to stop a change without
    // a selected row, which would otherwise be added as one.
    const std::optional<qint64> key = adding_ ? std::nullopt : selectedKey();
    if (!adding_ && !key) return;
    // Stored once the address is known to play here; otherwise the operator is told.
    checkAddress(c.link, [this, c, key](bool playable) {
        // Nothing has been altered yet: adding_ and the boxes stay, so the address can be
        // corrected and the button pressed again.
        if (!playable) {
            tell(kTitulo, tr4(kEnderecoErrado, idioma()));
            return;
        }
        store(c, key);
    });
}

// Both branches write first and touch the screen afterwards, so a database error leaves the mode,
// the boxes and kept_ as they were.
void Form_menu_onlinetv::store(rows::Channel c, std::optional<qint64> key)
{
    const bool media = c.TIPO == QLatin1String("0");
    if (!key) {
        try {
            rows::addChannel(c);
        } catch (const db::DbError& e) {
            dbTrouble(e.message());
            return;
        }
        adding_ = false;
        kept_ = std::pair(c.nome, media);
        Command4->setText(changeCaption());
        screenframe::fitCaption(Command4);
        fill();
        // Change and Remove wait for a row to be picked; lista_tv_Click() then switches everything
        // on.
        setButtons(true, false, false, true, true);
    } else {
        c.id = *key;
        try {
            rows::changeChannel(c);
        } catch (const db::DbError& e) {
            dbTrouble(e.message());
            return;
        }
        kept_ = std::pair(c.nome, media);
        fill();
        // After a change, New and Remove are off until a row is picked again.
        setButtons(false, true, false, true, true);
    }
    // This empties the name box, which is why kept_ was set before: closing now still writes the
    // channel just stored.
    clearBoxes();
    stopPreview();
}

void Form_menu_onlinetv::Command2_Click()
{
    const std::optional<qint64> key = selectedKey();
    if (adding_ || !key) return;
    // A file check pending for this channel could otherwise store a change to it or start its
    // preview after it is gone.
    ++asks_;
    try {
        rows::removeChannel(*key);
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    // The removed channel must not be written to the configuration when the screen closes.
    kept_.reset();
    fill();
    clearBoxes();
    stopPreview();
    // New comes back only when a row is picked; until then the list, Remove and Back are on.
    setButtons(false, false, true, true, true);
}

void Form_menu_onlinetv::Command_voltar_Click() { close(); }

void Form_menu_onlinetv::closeEvent(QCloseEvent* e)
{
    ++asks_;
    stopPreview();
    // A channel being added and not stored is dropped: the one kept before it stays.
    const bool pending = std::exchange(adding_, false);
    QString nome = Text_nome->text();
    bool media = Option1->isChecked();
    // With channel A picked, New pressed and B typed, Back finds pending true and kept_ holding A,
    // so A is written. If nothing was kept, an unfinished channel gives an empty name. Otherwise
    // the boxes count as they stand, even if edited and not stored.
    if ((pending || nome.isEmpty()) && kept_) {
        nome = kept_->first;
        media = kept_->second;
    } else if (pending) {
        nome.clear();
        media = false;
    }
    // Shown from the live screen's next start; all three or none.
    try {
        writeConfigValues({{QStringLiteral("Visualizacao"), QString::fromLatin1(kModoTv)},
                           {QStringLiteral("canal_tv"), nome},
                           {QStringLiteral("tipo_tv"), media ? 0 : 1}});
    } catch (const db::DbError& err) {
        // The error is told, and the screen closes all the same.
        dbTrouble(err.message());
    }
    MenuFrameScreen::closeEvent(e);
}

// Leaves the surface hidden with no frame or notice; lista_tv_Click() shows it again straight
// after calling this. The player object is kept for reuse.
void Form_menu_onlinetv::stopPreview()
{
    if (player_) player_->close();
    WindowsMediaPlayer1->clearFrame();
    WindowsMediaPlayer1->setNotice(QString());
    WindowsMediaPlayer1->hide();
}

// The order is New, Change, Remove, Back, list. Command3_Click() passes false, true, false, true,
// false, which leaves just OK and Back.
void Form_menu_onlinetv::setButtons(bool novo, bool change, bool remove, bool back, bool list)
{
    Command3->setEnabled(novo);
    Command4->setEnabled(change);
    Command2->setEnabled(remove);
    Command_voltar->setEnabled(back);
    lista_tv->setEnabled(list);
}

void Form_menu_onlinetv::dbTrouble(const QString& detail) { tell(kTitulo, tr4(kErro, idioma()).arg(detail)); }

} // namespace zozi::livetv
