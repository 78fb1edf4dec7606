#pragma once

#include <QSizeF>
#include <QString>
#include <functional>

class PrinterChooser;
class QPaintDevice;
class QPainter;
class QWidget;

// Printing a receipt: Qt Print Support and the platform's print dialog. It lives in a module
// (tallowick_print, src/printing) loaded with the first print, so that a start never loads them.
namespace receipt_printing {

// Raised whenever this interface changes; a module built against another one is refused.
inline constexpr int interfaceVersion = 1;

struct Job
{
    // The page in millimetres, printed without margins.
    QSizeF pageSizeMm;
    // Draws the receipt on a page pageWidth device pixels wide, as ReceiptDocument::paint does.
    std::function<void(QPainter& painter, const QPaintDevice& device, qreal pageWidth)> paint;
    // Chooses the printer; null for the platform's print dialog.
    PrinterChooser* chooser = nullptr;
    QWidget* parent = nullptr;
};

enum class Outcome
{
    Printed,
    // The print dialog was cancelled.
    Cancelled,
    // The printer could not start, or the module is missing.
    Failed
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    QString printerName;
};

// The module's one exported function, by this name: false when built against another interface
// version (the result is then left as it was).
using Entry = bool (*)(int interfaceVersion, const Job& job, Result& result);
inline constexpr char entryName[] = "tallowick_print_receipt";

} // namespace receipt_printing
