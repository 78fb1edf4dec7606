/*
 * Lays a receipt out from top to bottom for a roll or an A4 sheet and turns it into a drawing, a
 * PDF or a print job. One pass, layout(), does both the measuring and the painting, so the length
 * found for a roll follows the same steps as the drawing. Distances are given in millimetres and
 * become dots through the resolution of the target device. The page size is worked out before
 * painting, as the PDF and the print job are set up with it.
 */
#include "widgets/receipt_document.h"

#include "controls/bundled_fonts.h"
#include "utils/module_loader.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLoggingCategory>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPrinting, "tallowick.printing", QtInfoMsg)

namespace {

// Sizes in millimetres and points for each paper.
struct PaperLook
{
    qreal widthMm;
    // The printed column; rolls print nearly edge to edge, a sheet keeps the receipt narrow.
    qreal columnMm;
    qreal topMm;
    qreal bottomMm;
    qreal bodyPt;
    qreal titlePt;
    qreal totalPt;
};

PaperLook look(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::Roll80mm:
        return {80, 72, 5, 8, 9, 12, 11};
    case ReceiptPaper::Roll58mm:
        return {58, 50, 4, 8, 7.5, 10, 9};
    case ReceiptPaper::A4:
        return {210, 110, 20, 20, 11, 16, 13};
    }
    // Reached only for a value outside the enumeration, which then gets the sizes of the 80 mm
    // roll.
    return {80, 72, 5, 8, 9, 12, 11};
}

constexpr qreal a4HeightMm = 297;

// 9 points come out as 9 / 72 * 254 = 31.75 dots on a 254 dpi device but as 12 on a 96 dpi one, so
// a font made for one device must not be reused on another.
QFont receiptFont(qreal points, int weight, const QPaintDevice& device)
{
    bundledFonts::useJosefinSans();
    QFont font(QStringLiteral("Josefin Sans"));
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    // Point sizes are turned into pixels by the device the receipt is drawn on, not the screen.
    return QFont(font, &device);
}

// Places the receipt's texts from the top down; paints them only when given a painter.
class Pen
{
public:
    // The resolution across gives the dots per millimetre for both directions (254 / 25.4 = 10 in
    // the PDF), so the device needs the same resolution down. left, width and top are already in
    // dots.
    Pen(QPainter* painter, const QPaintDevice& device, qreal left, qreal width, qreal top)
        : m_painter(painter), m_device(device), m_left(left), m_width(width), m_y(top),
          m_mm(device.logicalDpiX() / 25.4)
    {}

    qreal mm() const { return m_mm; }
    qreal y() const { return m_y; }
    void skip(qreal millimetres) { m_y += millimetres * m_mm; }

    // Wrapped text across the column.
    void text(const QString& text, const QFont& font, Qt::Alignment align, qreal indentMm = 0)
    {
        if (text.isEmpty())
            return;
        // The box is far taller than a receipt, so the width alone limits the text and the
        // measured height is the full one.
        const QRectF box(m_left + indentMm * m_mm, m_y, m_width - indentMm * m_mm,
                         std::numeric_limits<int>::max() / 4.0);
        const int flags = int(align) | Qt::AlignTop | Qt::TextWordWrap;
        const QRectF used = QFontMetricsF(font, &m_device).boundingRect(box, flags, text);
        if (m_painter) {
            m_painter->setFont(font);
            m_painter->drawText(QRectF(box.left(), m_y, box.width(), used.height()), flags, text);
        }
        m_y += used.height();
    }

    // A label on the left and its value on the right. A value too long for the rest of the line
    // goes to a line of its own below the label, broken anywhere if need be (a reference has no
    // spaces).
    void field(const QString& label, const QString& value, const QFont& labelFont, const QFont& valueFont,
               qreal indentMm = 0)
    {
        const QFontMetricsF labelMetrics(labelFont, &m_device);
        const QFontMetricsF valueMetrics(valueFont, &m_device);
        const qreal left = m_left + indentMm * m_mm;
        const qreal labelWidth = labelMetrics.horizontalAdvance(label);
        // What is left for the value after the indent, the label and a gap of 2 mm. At 10 dots per
        // millimetre, a column of 720 with an indent of 30 and a label of 200 leaves 720 - 30 -
        // 200 - 20 = 470 dots; a value 471 wide goes below.
        const qreal beside = m_left + m_width - left - labelWidth - 2 * m_mm;
        const bool fits = valueMetrics.horizontalAdvance(value) <= beside;
        if (m_painter) {
            m_painter->setFont(labelFont);
            m_painter->drawText(QRectF(left, m_y, labelWidth + 1, labelMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                                label);
        }
        if (fits) {
            if (m_painter) {
                m_painter->setFont(valueFont);
                m_painter->drawText(QRectF(left, m_y, m_left + m_width - left, labelMetrics.height()),
                                    Qt::AlignRight | Qt::AlignTop, value);
            }
            m_y += qMax(labelMetrics.height(), valueMetrics.height());
        } else {
            m_y += labelMetrics.height();
            const int flags = Qt::AlignRight | Qt::AlignTop | Qt::TextWrapAnywhere;
            const QRectF box(left, m_y, m_left + m_width - left, std::numeric_limits<int>::max() / 4.0);
            const QRectF used = valueMetrics.boundingRect(box, flags, value);
            if (m_painter) {
                m_painter->setFont(valueFont);
                m_painter->drawText(QRectF(box.left(), m_y, box.width(), used.height()), flags, value);
            }
            m_y += used.height();
        }
        skip(0.6);
    }

    void rule()
    {
        skip(1.6);
        if (m_painter) {
            QPen pen(Qt::black, 0.25 * m_mm, Qt::DashLine);
            m_painter->setPen(pen);
            m_painter->drawLine(QPointF(m_left, m_y), QPointF(m_left + m_width, m_y));
            // Text is drawn with the painter's pen as well, so the dashed one must not stay set.
            m_painter->setPen(Qt::black);
        }
        skip(2);
    }

private:
    QPainter* m_painter;
    const QPaintDevice& m_device;
    qreal m_left;
    qreal m_width;
    qreal m_y;
    qreal m_mm;
};

} // namespace

ReceiptDocument::ReceiptDocument(Receipt receipt, ReceiptPaper paper) : m_receipt(std::move(receipt)), m_paper(paper) {}

QSizeF ReceiptDocument::pageSizeMm() const
{
    const PaperLook paper = look(m_paper);
    if (m_paper == ReceiptPaper::A4)
        return {paper.widthMm, a4HeightMm};
    // Measured at the resolution of the PDF, in which a millimetre is a whole number of dots.
    const qreal dotsPerMm = 10;
    // Fonts need a device to be measured on, and this one-pixel image merely supplies the
    // resolution: 10 dots per millimetre are 10000 per metre, or 254 dpi, the same as savePdf()
    // sets on its writer.
    QImage measure(1, 1, QImage::Format_Mono);
    measure.setDotsPerMeterX(int(dotsPerMm * 1000));
    measure.setDotsPerMeterY(int(dotsPerMm * 1000));
    const qreal used = height(measure, paper.widthMm * dotsPerMm) / dotsPerMm;
    // The used height already holds the top margin. If the layout of an 80 mm roll ends at 121.3
    // mm, the bottom margin of 8 makes 129.3, rounded up to a page of 130 mm.
    return {paper.widthMm, std::ceil(used + paper.bottomMm)};
}

qreal ReceiptDocument::height(const QPaintDevice& device, qreal pageWidth) const
{
    return layout(nullptr, device, pageWidth);
}

qreal ReceiptDocument::paint(QPainter& painter, const QPaintDevice& device, qreal pageWidth) const
{
    painter.save();
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal used = layout(&painter, device, pageWidth);
    painter.restore();
    return used;
}

qreal ReceiptDocument::layout(QPainter* painter, const QPaintDevice& device, qreal pageWidth) const
{
    const PaperLook paper = look(m_paper);
    const qreal mm = device.logicalDpiX() / 25.4;
    // A page narrower than the column is filled from edge to edge; otherwise the column is
    // centred. An 80 mm roll at 10 dots per millimetre gives 720 of 800 dots, starting at 40.
    const qreal width = qMin(pageWidth, paper.columnMm * mm);
    Pen pen(painter, device, (pageWidth - width) / 2, width, paper.topMm * mm);

    const QFont title = receiptFont(paper.titlePt, QFont::Bold, device);
    const QFont body = receiptFont(paper.bodyPt, QFont::Normal, device);
    const QFont strong = receiptFont(paper.bodyPt, QFont::DemiBold, device);
    const QFont total = receiptFont(paper.totalPt, QFont::Bold, device);

    pen.text(m_receipt.company, title, Qt::AlignHCenter);
    pen.skip(0.8);
    pen.text(m_receipt.store, body, Qt::AlignHCenter);
    pen.rule();
    for (const Receipt::Field& field : m_receipt.heading)
        pen.field(field.label, field.value, body, body);
    pen.rule();
    for (qsizetype i = 0; i < m_receipt.lines.size(); ++i) {
        const Receipt::Line& line = m_receipt.lines.at(i);
        if (i > 0)
            pen.skip(1);
        pen.text(line.name, strong, Qt::AlignLeft);
        pen.field(line.quantity, line.total, body, body, 3);
    }
    pen.rule();
    pen.field(m_receipt.totalLabel, m_receipt.total, total, total);
    pen.skip(1);
    for (const Receipt::Field& field : m_receipt.payment)
        pen.field(field.label, field.value, body, body);
    for (const Receipt::Section& section : m_receipt.sections) {
        // The rule belongs to the section, so a receipt without sections has a single rule between
        // payment and footer.
        pen.rule();
        pen.text(section.title, strong, Qt::AlignLeft);
        pen.skip(0.8);
        for (const Receipt::Field& field : section.fields)
            pen.field(field.label, field.value, body, body);
    }
    pen.rule();
    pen.skip(1);
    pen.text(m_receipt.footer, strong, Qt::AlignHCenter);
    return pen.y();
}

bool ReceiptDocument::savePdf(const QString& path) const
{
    // The data goes to a temporary file that replaces path in commit(); returning before that
    // leaves a file already there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(254);
        writer.setPageSize(QPageSize(pageSizeMm(), QPageSize::Millimeter, QStringLiteral("Receipt")));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Receipt"));
        writer.setCreator(QStringLiteral("Tallowick"));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        paint(painter, writer, writer.width());
        // Ending the painter completes the PDF, and the block then destroys the writer before
        // commit() puts the file in place.
        painter.end();
    }
    return file.commit();
}

receipt_printing::Result ReceiptDocument::print(QWidget* parent, PrinterChooser* chooser) const
{
    // Resolved once, at the first print, and kept while the program runs. A failed load is kept
    // too, so later prints fail without another attempt or warning.
    static const auto entry = [] {
        QStringList problems;
        const auto found = reinterpret_cast<receipt_printing::Entry>(modules::resolve(
            modules::candidates(QStringLiteral(TALLOWICK_PRINT_MODULE_FILE)), receipt_printing::entryName, problems));
        if (!found)
            qCWarning(lcPrinting).noquote() << "receipts cannot be printed; the printing module did not load:"
                                            << problems.join(QStringLiteral("; "));
        return found;
    }();
    receipt_printing::Result result;
    // The chooser comes before the parent here, the reverse of the parameters. The paint function
    // points to this document and must not be called after it is gone.
    const receipt_printing::Job job{
        pageSizeMm(),
        [this](QPainter& painter, const QPaintDevice& device, qreal pageWidth) { paint(painter, device, pageWidth); },
        chooser, parent};
    // A false return means a refused interface version, not a cancelled or failed print; result
    // keeps its initial Failed.
    if (entry && !entry(receipt_printing::interfaceVersion, job, result))
        qCWarning(lcPrinting) << "receipts cannot be printed; the printing module was built for another version";
    return result;
}
