/*
 * Shows an order's receipt as it looks on paper and offers to print it or save it as a PDF. An
 * existing order is drawn at once and redrawn when its payment arrives; one just recorded at the
 * desk is drawn after two requests in turn, first its payment, then the order by its reference.
 * Each result passes through setReceipt(), which keeps the receipt that printing and saving use,
 * feeds the view and switches the buttons.
 */
#include "widgets/receipt_dialog.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/style_sheet_parts.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/colors.h"
#include "utils/theme.h"
#include "widgets/file_chooser.h"
#include "widgets/receipt_document.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

// The receipt drawn on its paper, scaled down to the dialog's width where the paper is wider.
class ReceiptView : public QWidget
{
public:
    explicit ReceiptView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("receiptView")); }

    void setDocument(std::optional<ReceiptDocument> document)
    {
        m_document = std::move(document);
        updateGeometry();
        // The height depends on the document as well as the width, so a new document needs it set
        // again even when no resize follows.
        setFixedHeight(heightFor(width()));
        update();
    }

    QSize sizeHint() const override { return {pageWidth(), heightFor(pageWidth())}; }

    int heightFor(int width) const
    {
        if (!m_document)
            return 0;
        // The picture ends below the receipt, as the roll is cut; a sheet is not shown whole.
        const qreal bottom = logicalDpiY() / 25.4 * 6;
        // Measured at full paper width and then scaled: 1000 units of receipt plus 6 mm (about
        // 22.7 pixels at 96 dpi) at scale 0.5 give 511.3, rounded up to 512 so that the last line
        // is not cut.
        return qCeil((m_document->height(*this, pageWidth()) + bottom) * scaleFor(width));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The scroll area sets the width and the height follows from it. The height set here does
        // not alter the width, so the resize it causes computes the same value and the recursion
        // ends.
        setFixedHeight(heightFor(width()));
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_document)
            return;
        QPainter p(this);
        const qreal scale = scaleFor(width());
        const qreal paper = pageWidth() * scale;
        // Offset and white sheet are in widget pixels, so they come before the scaling; the
        // document then paints in unscaled paper units. The offset centres paper narrower than the
        // widget and is about zero for paper scaled to fit.
        p.translate((width() - paper) / 2, 0);
        p.fillRect(QRectF(0, 0, paper, height()), Qt::white);
        p.scale(scale, scale);
        m_document->paint(p, *this, pageWidth());
    }

private:
    // Millimetres to pixels at the screen's resolution: 80 mm at 96 dpi is 80 * 96 / 25.4 = 302.
    // Without a document it is 0, which scaleFor() must not divide by.
    int pageWidth() const { return m_document ? qRound(m_document->pageSizeMm().width() * logicalDpiX() / 25.4) : 0; }
    // Shrinks but does not enlarge: a 794 pixel page in a width of 484 gets 0.61, a 302 pixel one
    // stays at 1.0.
    qreal scaleFor(int width) const
    {
        return pageWidth() > width && pageWidth() > 0 ? qreal(width) / pageWidth() : 1.0;
    }

    std::optional<ReceiptDocument> m_document;
};

namespace {

// Serves both as the box's width and, less the margins, as the width at which setReceipt()
// measures the receipt; the two have to stay in step.
constexpr int boxWidth = 520;

QString referenceNote(const QString& reason)
{
    return QStringLiteral("The order number could not be fetched (%1): the receipt shows the order's reference.")
        .arg(reason);
}

} // namespace

ReceiptDialog::ReceiptDialog(AppContext& context, QWidget* window, const QString& title)
    : ConfirmDialog(window, context.appState.darkMode(), title, Entrance::SlideDown), m_context(context),
      m_view(nullptr), m_scroll(new QScrollArea), m_note(new QLabel), m_save(nullptr)
{
    setObjectName(QStringLiteral("receiptDialog"));
    auto* body = new QWidget;
    m_view = new ReceiptView(body);
    m_scroll->setParent(body);
    m_scroll->setObjectName(QStringLiteral("receiptScroll"));
    m_scroll->setWidget(m_view);
    forgetViewportWhenGone(m_scroll);
    // Makes the view take the viewport's width, which drives its scaling. With the horizontal bar
    // off, a view wider than the viewport could not be scrolled to its right edge.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #9E9E9E; }"));
    m_note->setParent(body);
    m_note->setObjectName(QStringLiteral("receiptNote"));
    m_note->setWordWrap(true);
    const bool dark = context.appState.darkMode();
    m_note->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(theme::textColorName(dark)));
    m_note->hide();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_scroll);
    layout->addWidget(m_note);
    setBody(body);
    setBoxWidth(boxWidth);

    setButtonTexts(QStringLiteral("Print receipt"), QStringLiteral("Close"));
    m_save = addButton(QStringLiteral("Save as PDF"));
    m_save->setObjectName(QStringLiteral("saveReceiptButton"));
    // The base dialog's OK button is found by its object name and renamed. setReceipt() looks it
    // up under the new name, so this has to come before the first call to it.
    if (auto* print = findChild<QPushButton*>(QStringLiteral("confirmDialogOk")))
        print->setObjectName(QStringLiteral("printReceiptButton"));
    connect(this, &ConfirmDialog::confirmed, this, &ReceiptDialog::printReceipt);
    connect(m_save, &QPushButton::clicked, this, &ReceiptDialog::saveReceipt);
    // Starts with no receipt: the scroll area is hidden and both print and save are disabled until
    // one is set. It comes last because setReceipt() uses the save button.
    setReceipt({std::nullopt, QString()});
}

ReceiptContext ReceiptDialog::receiptContext(const AppContext& context, const User& user)
{
    ReceiptContext receipt;
    // The user record's "name" is the company's.
    receipt.company = user.name.value_or(QString());
    receipt.footer = context.settings.receiptFooter;
    return receipt;
}

ReceiptDialog* ReceiptDialog::showOrder(AppContext& context, QWidget* screen, const User& user, const Order& order)
{
    auto* dialog = new ReceiptDialog(context, screen->window(), QStringLiteral("Receipt"));
    const ReceiptContext receipt = receiptContext(context, user);
    // Drawn at once from the order alone, so the user need not wait for the payment answer; if
    // none is usable, this receipt stays.
    dialog->setReceipt(orderReceipt(order, receipt));
    // Then how it was paid, as the server holds it.
    if (order.id) {
        dialog->fetchPayment(endpoints::orderPaymentOf(user.shop, order.id),
                             [dialog, order, receipt](const std::optional<PaymentAnswer>& payment) {
                                 if (!payment)
                                     return;
                                 // The callback's captures are const, so the payment goes into a
                                 // copy.
                                 ReceiptContext paid = receipt;
                                 paid.payment = payment;
                                 dialog->setReceipt(orderReceipt(order, paid));
                             });
    }
    dialog->open();
    return dialog;
}

// Asks for an order's payment and hands then() either amounts with a known state or nullopt, so
// callers need not tell one failure from another. Only code 201 with a payment state counts as an
// answer. showOrder() ignores nullopt, while showDeskOrder() goes on to the order lookup
// regardless.
void ReceiptDialog::fetchPayment(const Request& request,
                                 const std::function<void(const std::optional<PaymentAnswer>&)>& then)
{
    m_context.api.send(request, this, [then](const Answer& answer) {
        const PaymentReply reply = readPaymentReply(answer);
        // A server that predates the request, or does not know the order: the receipt says what the
        // desk knows.
        if (reply.code.kind == CodeAnswer::Kind::Code && reply.code.code == 201 && reply.amounts &&
            reply.amounts->state)
            then(reply.amounts);
        else
            then(std::nullopt);
    });
}

// Opens with a note and no receipt, then chains two requests: the payment answer, present or not,
// is stored in the receipt's context and carried into lookUpOrderNumber(), which draws the
// receipt.
ReceiptDialog* ReceiptDialog::showDeskOrder(AppContext& context, QWidget* screen, const User& user, DeskOrder order,
                                            const std::optional<QString>& mpesaCode)
{
    auto* dialog = new ReceiptDialog(context, screen->window(), QStringLiteral("Order recorded"));
    ReceiptContext receipt = receiptContext(context, user);
    receipt.mpesaCode = mpesaCode;
    dialog->setNote(QStringLiteral("Fetching the order number…"));
    // Copied first: the call below moves the order into the callback, and the order in which its
    // arguments are evaluated is not fixed.
    const QString ref = order.ref;
    dialog->fetchPayment(endpoints::orderPayment(user.shop, ref),
                         [dialog, user, order = std::move(order),
                          receipt = std::move(receipt)](const std::optional<PaymentAnswer>& payment) mutable {
                             receipt.payment = payment;
                             dialog->lookUpOrderNumber(user, std::move(order), std::move(receipt));
                         });
    dialog->open();
    return dialog;
}

// Replaces the desk's reference by the server's order where it can be found. In the other outcomes
// the receipt is built from the desk's own order, and the note says why the number is lacking,
// except after an HTTP 404.
void ReceiptDialog::lookUpOrderNumber(const User& user, DeskOrder order, ReceiptContext receipt)
{
    // Copied for the same reason as in showDeskOrder(): the order is moved into the callback
    // within the same call.
    const QString ref = order.ref;
    m_context.api.send(
        endpoints::orderByRef(user.shop, ref), this,
        [this, order = std::move(order), receipt = std::move(receipt)](const Answer& answer) {
            const RecordAnswer<Order> found = readRecord<Order>(answer, orderByRefRecord);
            const ReceiptResult withReference = deskReceipt(order, receipt);
            switch (found.kind) {
            case RecordAnswer<Order>::Kind::Record:
                setReceipt(orderReceipt(*found.record, receipt));
                // Clears "Fetching the order number…", which setReceipt() leaves standing when the
                // result has no reason of its own.
                setNote(QString());
                return;
            case RecordAnswer<Order>::Kind::Code:
                setReceipt(withReference);
                // Here 404 is a code inside a readable answer: the server handled the request but
                // has no such order. An HTTP status of 404 is a separate case below and stays
                // silent.
                setNote(found.code == 404 ? QStringLiteral("The server does not know this order by "
                                                           "its reference: the receipt shows the "
                                                           "reference.")
                                          : referenceNote(QStringLiteral("the server answered %1").arg(found.code)));
                return;
            case RecordAnswer<Order>::Kind::HttpStatus:
                setReceipt(withReference);
                // A server that predates the request answers 404: nothing to report.
                setNote(found.status == 404 ? QString()
                                            : referenceNote(QStringLiteral("HTTP status %1").arg(found.status)));
                return;
            case RecordAnswer<Order>::Kind::Unusable:
                setReceipt(withReference);
                setNote(referenceNote(QStringLiteral("the answer was not understood")));
                return;
            case RecordAnswer<Order>::Kind::Failed:
                setReceipt(withReference);
                setNote(referenceNote(QStringLiteral("no answer came")));
                return;
            }
        });
}

// The one place where the receipt changes, so that view, buttons and stored receipt stay together.
// An empty result blanks the view and disables printing and saving.
void ReceiptDialog::setReceipt(const ReceiptResult& result)
{
    m_receipt = result.receipt;
    if (m_receipt)
        m_view->setDocument(ReceiptDocument(*m_receipt, m_context.settings.receiptPaper));
    else
        m_view->setDocument(std::nullopt);
    m_scroll->setVisible(m_receipt.has_value());
    if (m_receipt) {
        // The box's width less the body's margins.
        const int natural = m_view->heightFor(boxWidth - 36);
        // At most 55 percent of the parent's height, but at least 200: a parent of 800 allows 440,
        // one of 300 would give 165 and so gets 200. A shorter receipt keeps its own height, a
        // longer one scrolls.
        const int room = qMax(200, parentWidget() ? parentWidget()->height() * 55 / 100 : 480);
        m_scroll->setFixedHeight(qMin(natural, room));
    }
    // An empty reason leaves the current note alone. A caller's own note has to be set after this
    // call, or a reason would overwrite it.
    if (!result.reason.isEmpty())
        setNote(result.reason);
    if (auto* print = findChild<QPushButton*>(QStringLiteral("printReceiptButton")))
        print->setEnabled(m_receipt.has_value());
    m_save->setEnabled(m_receipt.has_value());
}

void ReceiptDialog::setNote(const QString& note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString ReceiptDialog::note() const
{
    return m_note->text();
}

void ReceiptDialog::printReceipt()
{
    if (!m_receipt)
        return;
    // Built afresh from the stored receipt, so the paper setting in force now applies, even if it
    // changed since the view was drawn.
    const ReceiptDocument document(*m_receipt, m_context.settings.receiptPaper);
    const receipt_printing::Result printed = document.print(this, m_context.printerChooser);
    // Cancelling is the user's own choice, so no message follows.
    if (printed.outcome == receipt_printing::Outcome::Cancelled)
        return;
    if (printed.outcome == receipt_printing::Outcome::Printed)
        Toast::show(
            this, tr("Receipt sent to %1").arg(printed.printerName.isEmpty() ? tr("the printer") : printed.printerName),
            palette::green);
    else
        Toast::show(this, tr("The receipt could not be printed"), palette::red, Toast::Length::Long);
}

void ReceiptDialog::saveReceipt()
{
    if (!m_receipt)
        return;
    // The receipt's own file name wins. Without one, the first heading field labelled "Order No."
    // or "Reference" is appended, as in "receipt-ORD00029"; with neither it stays "receipt".
    QString name = m_receipt->fileName.isEmpty() ? QStringLiteral("receipt") : m_receipt->fileName;
    for (const Receipt::Field& field : m_receipt->heading) {
        if (m_receipt->fileName.isEmpty() && (field.label == u"Order No." || field.label == u"Reference")) {
            name += u'-' + field.value;
            break;
        }
    }
    // Anything but ASCII letters, digits, dot, underscore and hyphen becomes an underscore, so
    // "A/12 b" turns into "A_12_b". A slash left in would be read as a folder in the suggested
    // path.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const std::optional<QString> chosen = fileChooser(m_context).chooseSaveFile(
        this, {tr("Save receipt"), {tr("PDF files (*.pdf)")}}, QDir::home().filePath(name + QStringLiteral(".pdf")));
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // The comparison ignores case: "a.PDF" stays as it is, while "a.txt" becomes "a.txt.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const ReceiptDocument document(*m_receipt, m_context.settings.receiptPaper);
    if (!document.savePdf(path)) {
        Toast::show(this, tr("Could not write %1").arg(QFileInfo(path).fileName()), palette::red, Toast::Length::Long);
        return;
    }
    Toast::show(this, tr("Saved %1").arg(QFileInfo(path).fileName()), palette::green);
}
