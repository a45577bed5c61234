// Receipts that waited for a number: offered once numbered, and the operator told once that
// the receipt file cannot be used.
#include "usercontrol1.h"

#include "common/db.h"
#include "common/language.h"
#include "receipt.h"

namespace zozi {

namespace {
const Captions kAtencaoTalao{"Atenção", "Attention", "Atención", "Attention"};
const Captions kTalaoPorNumerar{
    "O ficheiro dos talões não se pode usar (%1). Os pagamentos continuam a ser registados; os seus talões ficam à "
    "espera de número e são numerados e oferecidos para impressão quando o ficheiro estiver bom.",
    "The receipt file cannot be used (%1). Payments are still recorded; their receipts wait for a number and are "
    "numbered and offered for printing once the file is sound.",
    "El fichero de los tickets no se puede usar (%1). Los pagos se siguen registrando; sus tickets esperan número y "
    "se numeran y ofrecen para imprimir cuando el fichero esté bien.",
    "Le fichier des tickets est inutilisable (%1). Les paiements sont toujours enregistrés ; leurs tickets attendent "
    "un numéro et seront numérotés et proposés à l'impression quand le fichier sera réparé."};
} // namespace

// Both callers come here after the attempt to store the money, even a failed one, because receipts
// numbered along the way still have to be taken up. semNumero is the error text put into the
// notice; empty means there is nothing to tell.
void UserControl1::talaoPorNumerar(const std::vector<NumberedReceipt>& numerados, const QString& semNumero)
{
    TileServices* sv = servicos();
    for (const NumberedReceipt& r : numerados) {
        // The counter only rises, whatever the list's order: from 120, receipts 118 and 121 leave
        // it at 121.
        ctx_.numtal = std::max(ctx_.numtal, r.numero);
        // Caught per receipt, so one failed history row neither stops the later ones nor keeps its
        // receipt from being offered below.
        try {
            recordReceiptHistory(r, nullptr);
        } catch (const db::DbError&) {
            // Written when it is printed, or at the next start.
        }
    }
    if (sv && !numerados.empty()) sv->offerReceipts(numerados);
    if (!sv) return;
    // A call without an error re-arms the notice, so a later failure is told again. The flag lives
    // with the printer, so tiles sharing these services share one notice.
    if (semNumero.isEmpty()) {
        sv->receiptPrinter().avisouTaloesPorNumerar = false;
    } else if (!sv->receiptPrinter().avisouTaloesPorNumerar) {
        sv->receiptPrinter().avisouTaloesPorNumerar = true;
        avisa(tr4(kAtencaoTalao, ctx_.idioma), tr4(kTalaoPorNumerar, ctx_.idioma).arg(semNumero));
    }
}

} // namespace zozi
