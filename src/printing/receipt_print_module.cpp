// The printing module (tallowick_print): receipts on a printer, loaded with the first print.
#include "widgets/receipt_document.h"
#include "widgets/receipt_printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

// Prints one receipt job and reports how it went through result, while the return value says only
// whether the interface versions agree. The page is set up first, then a printer is chosen through
// the job's chooser or the print dialog, and then the job paints itself across the full page
// width. A cancelled choice or a painter that cannot start ends the run early, still returning
// true with the outcome set. Printed is reported only after the painter has ended without an
// error.
extern "C" __attribute__((visibility("default"))) bool
tallowick_print_receipt(int interfaceVersion, const receipt_printing::Job& job, receipt_printing::Result& result)
{
    using receipt_printing::Outcome;
    if (interfaceVersion != receipt_printing::interfaceVersion)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(job.pageSizeMm, QPageSize::Millimeter, QStringLiteral("Receipt")));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Receipt"));
    bool chosen = false;
    if (job.chooser) {
        chosen = job.chooser->choosePrinter(job.parent, printer);
    } else {
        QPrintDialog dialog(&printer, job.parent);
        dialog.setWindowTitle(QObject::tr("Print receipt"));
        chosen = dialog.exec() == QDialog::Accepted;
    }
    result.printerName = printer.printerName();
    if (!chosen) {
        result.outcome = Outcome::Cancelled;
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        result.outcome = Outcome::Failed;
        return true;
    }
    job.paint(painter, printer, printer.pageRect(QPrinter::DevicePixel).width());
    result.outcome = painter.end() ? Outcome::Printed : Outcome::Failed;
    return true;
}
