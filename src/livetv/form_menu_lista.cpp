/*
 * Runs one list screen for either pictures or videos, chosen by the kind given at construction,
 * and keeps the stored list, the marks on its rows and the preview in step. load() and a
 * successful add or remove end in fill(), which rebuilds the rows from the database and marks
 * absent files once the disk has answered. Selecting a row passes through lista_Click(), a file
 * check off the screen thread, and showRow(), which starts the preview. Two counters decide
 * whether a late answer still counts: fills_ for the marks of the whole list, asks_ for the row
 * being previewed.
 */
#include "form_menu_lista.h"

#include "common/filechoice.h"
#include "common/picturecache.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "editrows.h"
#include "preview.h"
#include "livetv/form_livetv.h"
#include "livetv/widgets.h"

#include <QCloseEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace zozi::livetv {

using screenframe::place;

namespace {
// Blue-green-red order, like the kBgr colours beside it: blue 0x80, green 0x80, red 0xFF.
constexpr quint32 kLightRed = 0x8080FF;
const Captions kTituloImagens{"Imagens", "Images", "Imágenes", "Images"};
const Captions kTituloVideos{"Videos", "Videos", "Videos", "Vidéos"};
const Captions kErro{"Não foi possível guardar a lista: %1", "The list could not be stored: %1",
                     "No fue posible guardar la lista: %1", "La liste n'a pas pu être enregistrée: %1"};
const Captions kFalta{"Ficheiro em falta", "File missing", "Archivo no encontrado", "Fichier absent"};
const Captions kNaoImagem{"O ficheiro %1 não é uma imagem que se possa mostrar.", "The file %1 is not a picture that can be shown.",
                          "El archivo %1 no es una imagen que se pueda mostrar.",
                          "Le fichier %1 n'est pas une image qui puisse être affichée."};
const Captions kPostoDeParte{"Posto de parte: fez falhar o leitor", "Set aside: it made the player fail",
                             "Apartado: hizo fallar el reproductor", "Mis de côté: il a fait échouer le lecteur"};
} // namespace

// Replaceable from outside. showRow() calls it while the screen has no player yet, and copes with
// an empty function or a null result by showing no video.
std::function<std::unique_ptr<Playback>()> Form_menu_lista::playbackFactory = [] { return makePreviewPlayback(); };

QString Form_menu_lista::filter(Kind kind)
{
    // Upper and lower case: files from cameras and other systems carry either.
    auto patterns = [](const QStringList& exts) {
        QStringList p;
        // + binds tighter than <<, so two finished patterns are appended for one extension: jpg
        // gives *.jpg and *.JPG.
        for (const QString& e : exts) p << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        return p.join(QLatin1Char(' '));
    };
    if (kind == Kind::Imagens)
        return QStringLiteral("Pictures (%1)").arg(patterns({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                                             QStringLiteral("png"), QStringLiteral("gif")}));
    return QStringLiteral("Videos (%1)").arg(patterns({QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("avi"),
                                                       QStringLiteral("mp4"), QStringLiteral("wmv"), QStringLiteral("mkv")}));
}

// Creates the preview widgets of the given kind alone; the pointers of the other kind stay null,
// and later methods test Picture1 and WindowsMediaPlayer1 to learn which preview they have.
// Captions that depend on the language are left to load().
Form_menu_lista::Form_menu_lista(MainContext& ctx, Kind kind, QWidget* parent)
    : MenuFrameScreen(ctx, kind == Kind::Imagens ? kNameImagens : kNameVideos, parent), kind_(kind)
{
    lista = list(kind == Kind::Imagens ? "lista_img" : "lista_videos", QRect(40, 128, 265, 433));
    Text_link = edit("Text_link", QRect(320, 128, 500, 25));
    Text_link->setReadOnly(true);
    if (kind == Kind::Imagens) {
        Picture1 = new QLabel(this);
        Picture1->setObjectName(QStringLiteral("Picture1"));
        Picture1->setScaledContents(true);
        Picture1->setStyleSheet(QStringLiteral("background: black;"));
        place(Picture1, QRect(320, 160, 500, 375));
    } else {
        WindowsMediaPlayer1 = new VideoSurface(this);
        WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
        place(WindowsMediaPlayer1, QRect(320, 168, 500, 340));
        Command_play = button("Command_play", QRect(320, 512, 80, 28), kBgrLightBlue);
        Command_play->setText(QStringLiteral("▶"));
        Command_stop = button("Command_stop", QRect(408, 512, 80, 28), kBgrLightBlue);
        Command_stop->setText(QStringLiteral("■"));
        connect(Command_play, &QPushButton::clicked, this, [this] {
            // previewPath_ is filled by showRow() after its checks and emptied by stopPreview(),
            // so Play does nothing for a row that is missing or set aside.
            if (!previewPath_.isEmpty() && player_) player_->play(sourceFor(previewPath_));
        });
        connect(Command_stop, &QPushButton::clicked, this, [this] {
            // Closes the player but keeps previewPath_, unlike stopPreview(), so that Play can
            // start the same file again.
            if (player_) player_->close();
        });
    }
    Label_falta = caption("Label_falta", QRect(496, 544, 324, 25));
    Label_falta->setStyleSheet(QStringLiteral("color: #c00000;"));
    Label_falta->hide();
    Command3 = button("Command3", QRect(832, 160, 153, 60), kBgrLightBlue);
    Command2 = button("Command2", QRect(832, 256, 153, 60), kLightRed);
    Command_voltar = button("Command_voltar", QRect(832, 512, 153, 60), kBgrLightGreen);
    // A click or the arrow keys (which select as they move): the preview always shows the
    // row that Remove acts on.
    connect(lista, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when a selection is emptied, and then there is no row to show.
        const QList<QListWidgetItem*> chosen = lista->selectedItems();
        if (!chosen.isEmpty()) lista_Click(lista->row(chosen.first()));
    });
    connect(Command3, &QPushButton::clicked, this, &Form_menu_lista::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_menu_lista::Command2_Click);
    connect(Command_voltar, &QPushButton::clicked, this, &Form_menu_lista::Command_voltar_Click);
}

Form_menu_lista::~Form_menu_lista() = default;

void Form_menu_lista::load()
{
    const int i = idioma();
    const bool img = kind_ == Kind::Imagens;
    Command3->setText(img ? tr4({"Nova Imagem", "New Image", "Nueva Imagen", "Nouvelle Image"}, i)
                          : tr4({"Novo Video", "New Video", "Nuevo Vídeo", "Nouvelle Vidéo"}, i));
    Command2->setText(img ? tr4({"Remover Imagem", "Remove Image", "Eliminar Imagen", "Retirez Image"}, i)
                          : tr4({"Remover Video", "Remove Video", "Eliminar Vídeo", "Retirez Vidéo"}, i));
    Command_voltar->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    Label_falta->setText(tr4(kFalta, i));
    Label_falta->hide();
    Text_link->clear();
    if (Picture1) showPictureSoon(Picture1, QString());
    fill();
}

// Rebuilds the rows from the table, then asks the disk about them. A database error is told and
// the rest still runs with whatever rows were added, so the screen stays usable.
void Form_menu_lista::fill()
{
    // A file answer still on its way belongs to the old rows; raising the number before they go
    // keeps it from starting a preview.
    ++asks_;
    lista->clear();
    QStringList paths;
    try {
        for (const rows::Row& r : rows::list(table())) {
            auto* it = new QListWidgetItem(r.text, lista);
            // The database id travels with the item, so Remove names the stored row by key and not
            // by position or text.
            it->setData(kKeyRole, r.id);
            paths << r.text;
            if (setAside(r.text)) {
                // Brought the live screen's player down twice: not played again in this run.
                it->setData(kSetAsideRole, true);
                it->setForeground(QColor(0xC0, 0, 0));
                it->setToolTip(tr4(kPostoDeParte, idioma()));
            }
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
    // Nothing is chosen after a fill, so Remove does nothing until a row is picked.
    lista->setCurrentRow(-1);
    // A file that is away (a stick or share not there just now) stays listed, marked. The
    // disk is asked off the screen thread: an unreachable share must not hold the screen.
    const quint64 fill = ++fills_;
    // The answer can come after the screen is gone; the guarded pointer is null by then.
    QPointer<Form_menu_lista> self(this);
    checkFiles(this, paths, [self, fill, paths](const QList<bool>& present) {
        // Stale if another fill() ran meanwhile. If fill 3 is still waiting when an added file
        // causes fill 4, answer 3 finds fills_ at 4 and is dropped.
        if (!self || fill != self->fills_) return;
        // present[r] belongs to paths[r] and so to row r, as rows and paths grew in the same loop.
        // The text is compared as well, so a mark lands only on the entry that was asked about.
        for (int r = 0; r < self->lista->count() && r < paths.size(); ++r) {
            QListWidgetItem* it = self->lista->item(r);
            if (it->text() != paths[r]) continue;
            const bool missing = !present[r];
            it->setData(kMissingRole, missing);
            // A file that is there keeps its colour and tooltip, which preserves the set-aside
            // mark from the loop above; a missing one has its tooltip replaced.
            if (missing) {
                it->setForeground(QColor(0xC0, 0, 0));
                it->setToolTip(tr4(kFalta, self->idioma()));
            }
        }
    });
}

// Serves the selection signal as well as a direct call with a row number; a number outside the
// list gives no item and is ignored. Path and notice change at once, while the preview waits for
// the disk.
void Form_menu_lista::lista_Click(int row)
{
    QListWidgetItem* it = lista->item(row);
    if (!it) return;
    // Coming from the signal, the row is already selected. A direct call must select it, and the
    // blocker stops that from entering this method again through itemSelectionChanged.
    if (lista->currentRow() != row || !it->isSelected()) {
        const QSignalBlocker quiet(lista);
        lista->setCurrentRow(row);
    }
    const QString path = it->text();
    Text_link->setText(path);
    // Nothing of the row before stays up while the disk is asked, off the screen thread.
    Label_falta->hide();
    stopPreview();
    if (Picture1) showPictureSoon(Picture1, QString());
    // With two quick clicks the first may hold number 7 while asks_ already stands at 8, so only
    // the second row's answer is shown.
    const quint64 ask = ++asks_;
    checkFiles(this, {path}, [this, ask, row, path](const QList<bool>& present) {
        // Another row, a refilled list or a closed screen: the answer is for nothing on show.
        QListWidgetItem* now = lista->item(row);
        if (ask != asks_ || !now || now->text() != path) return;
        // value(0) is false for an empty answer, which therefore counts as a missing file.
        showRow(now, !present.value(0));
    });
}

void Form_menu_lista::showRow(QListWidgetItem* it, bool missing)
{
    const QString path = it->text();
    // Missing outranks set aside: a file that is both gets the missing notice, since aside is then
    // false.
    const bool aside = !missing && setAside(path);
    it->setData(kMissingRole, missing);
    // The palette colour takes the red off a file that was away when the list was filled and has
    // come back since.
    it->setForeground(missing || aside ? QColor(0xC0, 0, 0) : lista->palette().text().color());
    Label_falta->setText(tr4(aside ? kPostoDeParte : kFalta, idioma()));
    Label_falta->setVisible(missing || aside);
    if (missing || aside) return;
    if (Picture1) {
        showPictureSoon(Picture1, path);
        return;
    }
    // Made for the first video that may play and then reused, so the frame signal is connected
    // once. A null result is tried again with the next row.
    if (!player_ && playbackFactory) {
        player_ = playbackFactory();
        if (player_) connect(player_.get(), &Playback::frameReady, WindowsMediaPlayer1, &VideoSurface::setFrame);
    }
    previewPath_ = path;
    WindowsMediaPlayer1->clearFrame();
    if (player_) player_->play(sourceFor(path));
}

// Pictures never count as set aside, and neither does a video while no live screen exists, because
// the live screen holds that record.
bool Form_menu_lista::setAside(const QString& entry) const
{
    const Form_livetv* l = kind_ == Kind::Videos ? live() : nullptr;
    return l && l->isSetAside(entry);
}

QString Form_menu_lista::previewSource() const { return player_ ? player_->source().toString() : QString(); }

void Form_menu_lista::Command3_Click()
{
    QPointer<Form_menu_lista> self(this);
    chooseFile(this, filter(kind_), [self](const QString& path) {
        if (self) self->chosen(path);
    });
}

void Form_menu_lista::chosen(const QString& path)
{
    // Cancelled, or the screen was closed meanwhile: nothing is stored.
    if (path.isEmpty() || !isVisible()) return;
    // add() returns nothing, so this simply ends the method: a video is stored without a look at
    // its content.
    if (kind_ == Kind::Videos) return add(path);
    // A file that does not decode would only show black on the players' screen.
    QPointer<Form_menu_lista> self(this);
    checkPicture(this, path, [self, path](bool ok) {
        // Asked a second time, as the screen can be closed while the picture is being checked.
        if (!self || !self->isVisible()) return;
        if (ok) self->add(path);
        else self->tell(kTituloImagens, tr4(kNaoImagem, self->idioma()).arg(path));
    });
}

// The whole table is read again after the write, so the new row carries its database key. On an
// error the old rows and their selection stay.
void Form_menu_lista::add(const QString& path)
{
    try {
        rows::add(table(), path);
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    fill();
}

void Form_menu_lista::Command2_Click()
{
    QListWidgetItem* it = lista->currentItem();
    // A row can be current without being selected, so both are asked before anything is deleted.
    if (!it || !it->isSelected()) return;
    try {
        rows::remove(table(), it->data(kKeyRole).toLongLong());
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    fill();
}

void Form_menu_lista::Command_voltar_Click() { close(); }

void Form_menu_lista::closeEvent(QCloseEvent* e)
{
    // Raised first, so that a file answer arriving during or after the close cannot start the
    // preview again.
    ++asks_;
    closeFileDialogs(this);
    stopPreview();
    // The mode shows from the next start; the list reaches the running live screen now.
    try {
        writeConfigValue(QStringLiteral("Visualizacao"),
                         QString::fromLatin1(kind_ == Kind::Imagens ? kModoImagens : kModoVideos));
    } catch (const db::DbError& err) {
        // A failed write is told but does not hold the close: the live screen still reloads and
        // the base class still gets the event.
        dbTrouble(err.message());
    }
    if (Form_livetv* l = live()) {
        if (kind_ == Kind::Imagens) l->reloadImagens();
        else l->reloadVideos();
    }
    MenuFrameScreen::closeEvent(e);
}

// May be called repeatedly and for either kind, as player and surface are tested first. The player
// object is kept for the next row; only what it plays is closed.
void Form_menu_lista::stopPreview()
{
    if (player_) player_->close();
    previewPath_.clear();
    if (WindowsMediaPlayer1) WindowsMediaPlayer1->clearFrame();
}

void Form_menu_lista::dbTrouble(const QString& detail)
{
    tell(kind_ == Kind::Imagens ? kTituloImagens : kTituloVideos, tr4(kErro, idioma()).arg(detail));
}

} // namespace zozi::livetv
