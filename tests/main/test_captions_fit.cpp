// Every caption of the counter's screens fits its control at the screen sizes halls use; the
// monitor's size is given on the command line (1024x768 when none).
#include "common/db.h"
#include "cashup/report_engine.h"
#include "main/form_aviso.h"
#include "program/startup.h"
#include "support/program_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QToolBar>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

using namespace zozi;
using namespace zozi::testing;

namespace {

// Not a constant: main may replace it from the command line before the platform is set up. The
// tests then use it as the expected monitor size and as the limit for window widths.
QSize gScreen(1024, 768);

// What does not fit, one line per control: its name and text.
QStringList clipped(QWidget* window)
{
    // An empty list means that what was measured fits. An entry carries the width needed and the
    // width there is, in pixels, so a failure shows how much is missing.
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A control opts out by setting this property; where it was never set the value is
        // invalid, reads as false, and the control is measured.
        if (w->property("fitsOwnCaption").toBool()) continue;
        QString text;
        int room = 0;
        QFont font = w->font();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // A wrapping label breaks its text to its width and a picture label shows no text, so
            // the width of one line says nothing about either.
            if (l->wordWrap() || !l->pixmap().isNull()) continue;
            text = l->text();
            // contentsRect() leaves out the frame but not the label's own margin, which takes its
            // width on both sides.
            room = l->contentsRect().width() - 2 * l->margin();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            // Eight pixels are kept for the button's edges: one 100 wide has 92 for its words.
            room = b->width() - 8;
        } else {
            continue;
        }
        // The & only marks the shortcut letter and is not drawn, so measuring it would make the
        // caption too wide.
        text.remove(QLatin1Char('&'));
        const QFontMetrics m(font);
        // Lines stand below one another, so each may use the full width by itself.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.isEmpty() && m.horizontalAdvance(line) > room)
                out << QStringLiteral("%1 \"%2\" (%3 > %4)").arg(w->objectName(), line).arg(m.horizontalAdvance(line)).arg(room);
    }
    return out;
}

} // namespace

// Starts the real program afresh in its tests, opens its screens and measures the controls found
// there. The caption tests gather all misfits with clipped() before they fail, so one run names
// them together. It depends on main having set up a monitor of gScreen's size before the
// application was created.
class TestCaptionsFit : public QObject {
    Q_OBJECT
private slots:
    // The program started on 48 tables with its language stored beforehand, as an operator leaves it.
    static bool startIn(ProgramRun& run, const QString& idioma)
    {
        // The order matters: the data folder becomes current before the databases are prepared
        // there, and the language is stored in user1 before the program starts with it. An empty
        // answer from prepareDatabases() means success. Qt Test does not run this helper as a
        // test, since it takes arguments and returns a value.
        QDir::setCurrent(run.data.path());
        if (!prepareDatabases().isEmpty()) return false;
        db::Db(QString::fromLatin1(db::kConfig)).exec(QStringLiteral("UPDATE user1 SET idioma=?"), {idioma});
        return run.start(48, 0);
    }

    // A failure here stops the whole run: on a monitor of another size the measurements would say
    // nothing about the size asked for.
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), gScreen); }

    // The one table of languages; the other tests that run per language call it for their own
    // rows.
    void mainScreen_data()
    {
        QTest::addColumn<QString>("idioma");
        for (const char* i : {"PT", "EN", "ES", "FR"}) QTest::newRow(i) << QString(i);
    }
    void mainScreen()
    {
        QFETCH(QString, idioma);
        ProgramRun run({1}, {});
        QVERIFY(startIn(run, idioma));
        Form_contadores& m = run.main();
        // The window has to fill the monitor exactly, or captions could fit only because it is
        // larger than the screen.
        QCOMPARE(m.size(), gScreen);
        QStringList bad = clipped(&m);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));

        // The widest sub-totals the hall can show.
        std::array<qint64, 49> cents{};
        // Entries 0 to 47 stand for the 48 tables and the last one stays zero. 1677721 cents is
        // 16777,21.
        std::array<bool, 49> failed{};
        for (int i = 0; i < 48; ++i) cents[std::size_t(i)] = 1677721;
        // One table is marked as failed, so that what the screen shows for such a table is
        // measured too.
        failed[1] = true;
        m.showSubtotals(cents, failed, 47);
        for (int page = 0; page < 5; ++page) {
            m.showTablePage(page);
            bad = clipped(&m);
            QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
        }
    }

    // Every other screen the operator can open, the settings page among them, in each language.
    void everyScreen_data() { mainScreen_data(); }
    void everyScreen()
    {
        QFETCH(QString, idioma);
        ProgramRun run({1}, {});
        QVERIFY(startIn(run, idioma));
        Screens& screens = run.program->screens();
        QStringList bad;
        int checked = 0;
        for (const QString& name : screens.names()) {
            QWidget* w = screens.get(name);
            // A name without a window is passed over, and the main window has its own test.
            if (!w || w == &run.main()) continue;
            const bool shown = w->isVisible();
            w->show();
            // Screens laid out by layouts have their places only once shown.
            QTRY_VERIFY(w->isVisible());
            for (const QString& c : clipped(w)) bad << name + QStringLiteral(": ") + c;
            // Screens that were hidden are hidden again, while one the program had already opened
            // stays as it was found.
            if (!shown) w->hide();
            ++checked;
        }
        QVERIFY(screens.names().contains(QStringLiteral("Form_palavra_passe")));
        // With few or no screens opened the list of misfits would be empty as well, so the count
        // keeps the test from passing without having measured anything.
        QVERIFY(checked > 15);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    }

    // The receipts query's calendars show their day names whole, and the report preview shows
    // every button of its tool bar, Print and PDF last, none behind "››".
    void receiptsCalendarAndReportPreview_data() { mainScreen_data(); }
    void receiptsCalendarAndReportPreview()
    {
        QFETCH(QString, idioma);
        ProgramRun run({1}, {});
        QVERIFY(startIn(run, idioma));
        QWidget* query = run.program->screens().show(QStringLiteral("form_consl_tal"));
        QVERIFY(query);
        QStringList bad;
        const QList<QCalendarWidget*> calendars = query->findChildren<QCalendarWidget*>();
        QCOMPARE(calendars.size(), 2);
        for (QCalendarWidget* calendar : calendars) {
            // Column widths are settled only once the calendar is laid out, so it is shown here
            // and the wait below lets the event loop do that.
            calendar->show();
            // The name Qt itself gives the table inside a calendar. It is not part of the public
            // interface, so another Qt may name it differently; the check below would then fail.
            auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
            QVERIFY(view);
            QTRY_VERIFY(view->isVisible() && view->columnWidth(0) > 0);
            const QAbstractItemModel* model = view->model();
            for (int c = 0; c < model->columnCount(); ++c) {
                // Row 0 of the calendar's table holds the day names, the dates follow below it.
                const QModelIndex day = model->index(0, c);
                const QString name = day.data().toString();
                // The cell's font may set only some attributes; resolve() fills in the others from
                // the view, which gives the font the name is drawn in.
                const QFont font = day.data(Qt::FontRole).value<QFont>().resolve(view->font());
                // The cell's own margins: three pixels either side.
                const int room = view->columnWidth(c) - 6;
                if (QFontMetrics(font).horizontalAdvance(name) > room)
                    bad << QStringLiteral("%1 \"%2\" (%3 > %4)").arg(calendar->objectName(), name)
                               .arg(QFontMetrics(font).horizontalAdvance(name)).arg(room);
            }
        }
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));

        // A report with only a title and its empty text is enough, since just the preview's tool
        // bar is examined. The query window is passed as parent, which is why the preview is then
        // looked up among its children.
        cashup::ReportOutput out;
        out.usePreview();
        cashup::ReportDoc doc;
        doc.title = QStringLiteral("Relatório");
        doc.emptyText = QStringLiteral("-");
        QString error;
        QCOMPARE(out.produce(query, {doc}, QStringLiteral("ensaio"), &error), cashup::ReportOutput::Result::Previewed);
        auto* preview = query->findChild<QPrintPreviewDialog*>(QStringLiteral("reportPreview"));
        QVERIFY(preview);
        auto* bar = preview->findChild<QToolBar*>();
        auto* pdf = preview->findChild<QAction*>(QStringLiteral("exportPdf"));
        QVERIFY(bar && pdf);
        // widgetForAction() gives null for an action that is not on this bar, so it is tested
        // before its visibility. The wait covers the layout done after the dialog appears.
        QTRY_VERIFY(bar->isVisible() && bar->widgetForAction(pdf) && bar->widgetForAction(pdf)->isVisible());
        // Qt's own name for the button that collects the actions a tool bar has no room for. It
        // may be missing altogether, which is as good as hidden.
        auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!more || !more->isVisible());
        // Keeps the tool bar from fitting merely because the dialog is wider than the monitor.
        QVERIFY2(preview->frameGeometry().width() <= gScreen.width(), qPrintable(QString::number(preview->frameGeometry().width())));
        preview->close();
    }

    // No decoration runs across a panel, and a box sits right beside the words that name it.
    void boxesAndFramesInTheirPlaces()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Screens& screens = run.program->screens();
        QWidget* happy = screens.get(QStringLiteral("Form_prog_maquinas"));
        QVERIFY(happy);
        happy->show();
        auto* shape = happy->findChild<QWidget*>(QStringLiteral("Shape1"));
        auto* frame = happy->findChild<QWidget*>(QStringLiteral("Frame_hh"));
        QVERIFY(shape && frame);
        // geometry() is relative to the parent, so these comparisons mean something only while
        // Shape1, the panel and the four controls have the same parent.
        QVERIFY2(!shape->geometry().intersects(frame->geometry()), "Shape1 runs across the happy-hour panel");
        for (const char* c : {"Combo_maquinas", "Check_todos", "Command_ler", "Command_programar"})
            QVERIFY2(shape->geometry().contains(happy->findChild<QWidget*>(QLatin1String(c))->geometry()), c);

        QWidget* messages = screens.get(QStringLiteral("Form_mensagens"));
        QVERIFY(messages);
        messages->show();
        auto* label = messages->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* check = messages->findChild<QWidget*>(QStringLiteral("Check_tarifario"));
        QVERIFY(label && check);
        const int words = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const QRect room = label->contentsRect().translated(label->pos());
        // Right-aligned words end at the label's right edge, others at its left edge plus their
        // width. With the left edge at 20 and words 100 wide they end at 120, and the box may
        // start no further than 132.
        const int wordsEnd = (label->alignment() & Qt::AlignRight) ? room.right() : room.left() + words;
        QVERIFY2(check->x() - wordsEnd <= 12, qPrintable(QStringLiteral("%1 px between the words and their box")
                                                             .arg(check->x() - wordsEnd)));
    }

    // Style sheets select controls by name, and a name outside ASCII breaks the sheet.
    void objectNamesAreAscii()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        auto ascii = [](QWidget* window) {
            QList<QObject*> all = window->findChildren<QObject*>();
            // findChildren() does not include the window itself.
            all << window;
            for (QObject* o : all) {
                const QString n = o->objectName();
                // A failed check leaves only this lambda: the test is marked as failed, but the
                // windows that follow are still examined.
                for (QChar c : n) QVERIFY2(c.unicode() < 128, qPrintable(window->objectName() + ": " + n));
            }
        };
        ascii(&run.main());
        int checked = 0;
        for (const char* name : {"form_login", "Form_menu", "Form_menu1", "Form_comunicacao", "Form_contador",
                                 "Form_maquina", "Form_fecho", "Form_maquinas"})
            if (QWidget* w = run.program->screens().get(QLatin1String(name))) {
                ascii(w);
                ++checked;
            }
        // Names without a window are skipped, so at least six of the eight have to be found for
        // the result to count.
        QVERIFY(checked > 5);
    }

    void unpaidNotice()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        run.main().showAviso(QStringLiteral("A Mesa 48 tem 16777,21€ por pagar!"));
        auto* aviso = run.main().findChild<Form_aviso*>();
        QVERIFY(aviso);
        QStringList bad = clipped(aviso);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
        // Every table of the hall counted while it is up: each line whole, and the window on the screen.
        for (int n = 1; n < 48; ++n) run.main().showAviso(QStringLiteral("A Mesa %1 tem 16777,21€ por pagar!").arg(n));
        bad = clipped(aviso);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
        // The notices add up instead of replacing one another: table 48 first and then 1 to 47
        // make 48 lines, with 47 breaks between them.
        QCOMPARE(aviso->Label_aviso->text().count(QLatin1Char('\n')), 47);
        // clipped() looks at widths only, so the height of the 48 lines is checked apart.
        QVERIFY(48 * QFontMetrics(aviso->Label_aviso->font()).height() <= aviso->Label_aviso->height());
        QVERIFY(aviso->Label_aviso->geometry().bottom() < aviso->Label1->geometry().top());
        QVERIFY(aviso->screen()->availableGeometry().contains(aviso->geometry()));
    }
};

// The monitor through the headless platform's configuration file.
int main(int argc, char** argv)
{
    // Everything up to the environment variable has to come before QApplication, which picks its
    // platform and reads the monitor's size while it is being constructed.
    std::vector<char*> args(argv, argv + argc);
    if (args.size() > 1 && QByteArray(args[1]).contains('x')) {
        // "1280x1024" gives a width of 1280 and a height of 1024.
        const QList<QByteArray> wh = QByteArray(args[1]).split('x');
        gScreen = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        // Qt Test would take the size for the name of a test function, so it is removed.
        args.erase(args.begin() + 1);
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    // At 96 dpi and a ratio of 1, one pixel of a widget is one pixel of the monitor, so the widths
    // measured are in the units of the size given.
    f.write(QStringLiteral(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": %1, "height": %2,
                               "logicalDpi": 96, "dpr": 1}]})")
                .arg(gScreen.width())
                .arg(gScreen.height())
                .toUtf8());
    // Closing writes out what is buffered; the platform reads the file by its name afterwards.
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    // QApplication keeps a reference to the count and uses the argument array, so both have to
    // outlive it.
    int n = int(args.size());
    QApplication app(n, args.data());
    TestCaptionsFit t;
    return QTest::qExec(&t, n, args.data());
}

#include "test_captions_fit.moc"
