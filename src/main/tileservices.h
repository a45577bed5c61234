#pragma once
// What a table tile needs of the main screen. The main screen implements it; tests fake it.
#include <QString>
#include <vector>

class QPushButton;

namespace zozi {

class ReceiptPrinter;
struct NumberedReceipt;

class TileServices {
public:
    virtual ~TileServices() = default;

    // The light button of tile index i (table i + 1); never null for 0..47.
    virtual QPushButton* lightButton(int index) = 0;
    // Shows the unpaid-game notice without holding anyone; a null text leaves its label as it is.
    virtual void showAviso(const QString& text) = 0;
    // Opens the automatic tariff screen, or brings it forward, so that it serves the
    // programar_tarifa_especial / programar_tarifa_normal requests.
    virtual void openProgramaTarifas() = 0;
    // A message for the operator that never blocks the polling.
    virtual void tellOperator(const QString& title, const QString& text) = 0;
    // Where receipts are printed.
    virtual ReceiptPrinter& receiptPrinter() = 0;
    // Receipts numbered late (they waited for taloes.db), offered for printing as the ones
    // left unprinted are at start.
    virtual void offerReceipts(const std::vector<NumberedReceipt>& receipts) { (void)receipts; }
};

} // namespace zozi
