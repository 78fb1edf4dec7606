#pragma once

#include "utils/receipt.h"
#include "widgets/receipt_printing.h"

#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// The print dialog of receipts, behind an interface so that tests never open it.
class PrinterChooser
{
public:
    virtual ~PrinterChooser() = default;
    // Lets the user choose and set up the printer; false when the dialog was cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
};

// One receipt laid out for one paper, drawn the same way on screen, into a PDF and on a printer,
// in the bundled Josefin Sans. A roll is as long as the receipt; a sheet is A4 with the receipt in
// a column at its top.
class ReceiptDocument
{
public:
    ReceiptDocument(Receipt receipt, ReceiptPaper paper);

    const Receipt& receipt() const { return m_receipt; }
    ReceiptPaper paper() const { return m_paper; }

    // The page in millimetres.
    QSizeF pageSizeMm() const;
    // Draws the receipt on a page pageWidth device pixels wide whose top left is at the painter's
    // origin; gives the height used, in device pixels. The device says how large a millimetre is.
    qreal paint(QPainter& painter, const QPaintDevice& device, qreal pageWidth) const;
    // The height paint() would use, without drawing.
    qreal height(const QPaintDevice& device, qreal pageWidth) const;

    // Writes the receipt as a one-page PDF; false when the file cannot be written.
    bool savePdf(const QString& path) const;
    // Lets the chooser (null: the platform's print dialog, through CUPS on Linux) pick a printer
    // set to the receipt's page, and draws the receipt on it. Printing is a module loaded on the
    // first print (widgets/receipt_printing.h); without it the print fails.
    receipt_printing::Result print(QWidget* parent, PrinterChooser* chooser) const;

private:
    qreal layout(QPainter* painter, const QPaintDevice& device, qreal pageWidth) const;

    Receipt m_receipt;
    ReceiptPaper m_paper;
};
