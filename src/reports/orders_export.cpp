/*
 * Fills a CSV file through a chain of requests: start() opens it and writes the header, then each
 * answer appends its rows and asks for the page after them, until the last one commits the file.
 * The written count, the total and the last id carry the state from one answer to the next.
 * Success, failure and cancelling all end in finish(), which reports the outcome once; answers
 * that come later are ignored.
 */
#include "reports/orders_export.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/table_csv.h"
#include "reports/orders_page.h"
#include "utils/theme.h"
#include "widgets/app_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

// The bar is made without a parent because the page places it. Its colours are taken once, from
// the theme in force when the export is created.
OrdersExport::OrdersExport(AppContext& context, const User& user, const QString& path, QObject* parent)
    : QObject(parent), m_context(context), m_user(user), m_file(path), m_bar(new QWidget), m_label(new QLabel(m_bar)),
      m_progress(new QProgressBar(m_bar))
{
    m_bar->setObjectName(QStringLiteral("ordersExportBar"));
    m_label->setObjectName(QStringLiteral("ordersExportText"));
    m_progress->setObjectName(QStringLiteral("ordersExportProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_bar);
    cancel->setObjectName(QStringLiteral("ordersExportCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QPushButton::clicked, this, &OrdersExport::cancel);
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    layout->addWidget(m_label);
    layout->addWidget(m_progress, 1);
    layout->addWidget(cancel);
    const bool dark = context.appState.darkMode();
    m_bar->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 15px; }"
                       "QPushButton { color: white; background: %2; border: none;"
                       " border-radius: 10px; padding: 8px 18px; font-weight: 600; }")
            .arg(dark ? QStringLiteral("white") : QStringLiteral("black"), QColor::fromRgba(theme::primary).name()));
    showProgress();
}

// An export destroyed midway discards what it wrote, so a file already at that path stays as it
// was. The QPointer is null if the bar went first, and the delete then does nothing.
OrdersExport::~OrdersExport()
{
    if (!m_done)
        m_file.cancelWriting();
    delete m_bar;
}

// A failed open emits finished before this call returns, so the signal must be connected before
// start() is called.
void OrdersExport::start()
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        finish(Outcome::NotWritten);
        return;
    }
    // The byte-order mark lets spreadsheets read the names as UTF-8.
    m_file.write("\xEF\xBB\xBF");
    m_file.write(table_csv::headerLine(OrderRows::tableColumns()).toUtf8());
    askNext();
}

void OrdersExport::cancel()
{
    if (m_done)
        return;
    m_file.cancelWriting();
    finish(Outcome::Cancelled);
}

void OrdersExport::askNext()
{
    endpoints::OrdersPage page;
    page.rows = pageRows;
    page.after = m_after;
    m_context.api.sendUtf8(endpoints::fetchOrdersDesktop(m_user.shop, page), this, [this](Utf8Answer answer) {
        // The answer may arrive after a cancel, when the file has already been given up.
        if (m_done)
            return;
        ListAnswer<Order> list = readList<Order>(std::move(answer), endpoints::keys::orders);
        switch (list.kind) {
        // No orders are left, or there were none at all: the file is still committed, perhaps with
        // the header alone.
        case ListAnswer<Order>::Kind::Empty:
            break;
        case ListAnswer<Order>::Kind::Records: {
            const bool first = m_after.isEmpty();
            if (first)
                m_total = list.total;
            const QList<TableColumn> columns = OrderRows::tableColumns();
            QString lines;
            for (const std::shared_ptr<const Order>& order : std::as_const(list.records)) {
                TableRow row;
                row.reserve(OrderRows::ColumnCount);
                // One cell is made for each column, in the enum's order, to line up with the list
                // from tableColumns().
                for (int c = 0; c < OrderRows::ColumnCount; ++c)
                    row.append(OrderRows::cell(*order, OrderRows::Column(c)));
                lines += table_csv::rowLine(columns, row);
            }
            if (m_file.write(lines.toUtf8()) < 0) {
                m_file.cancelWriting();
                finish(Outcome::NotWritten);
                return;
            }
            m_written += list.records.size();
            showProgress();
            // A server that does not page sent them all at once, without a count.
            const bool more = first ? m_total.has_value() : true;
            // With 1200 orders the pages bring 500, 500 and 200, and the short third page ends the
            // chain. With exactly 1000, the second page is full but the count is reached, so no
            // empty third page is asked for.
            if (more && list.records.size() >= pageRows && m_written < m_total.value_or(0) &&
                list.records.constLast()->id) {
                m_after = *list.records.constLast()->id;
                askNext();
                return;
            }
            break;
        }
        case ListAnswer<Order>::Kind::Unusable:
        case ListAnswer<Order>::Kind::Failed:
            m_error = list.kind == ListAnswer<Order>::Kind::Unusable
                          ? QStringLiteral("the server's answer did not read")
                      : list.tooLarge ? QStringLiteral("the server's answer was too large")
                                      : list.error;
            m_file.cancelWriting();
            finish(Outcome::Stopped);
            return;
        }
        // QSaveFile puts the new file in place only here, and commit() returns false if an earlier
        // write failed, including those made in start().
        finish(m_file.commit() ? Outcome::Written : Outcome::NotWritten);
    });
}

void OrdersExport::showProgress()
{
    const QLocale locale;
    if (m_total) {
        m_progress->setRange(0, int(std::min<qint64>(*m_total, 1'000'000'000)));
        // QProgressBar ignores a value beyond its maximum, so a written count above the total is
        // held at the total.
        m_progress->setValue(int(std::min(m_written, *m_total)));
        m_label->setText(
            QStringLiteral("Exporting orders: %1 of %2").arg(locale.toString(m_written), locale.toString(*m_total)));
    } else {
        // A range of 0 to 0 makes QProgressBar show a busy bar, since the total is not known yet
        // or never given.
        m_progress->setRange(0, 0);
        m_label->setText(QStringLiteral("Exporting orders: %1").arg(locale.toString(m_written)));
    }
}

void OrdersExport::finish(Outcome outcome)
{
    if (m_done)
        return;
    // Set before the signal, so that a slot calling cancel() finds the export already over.
    m_done = true;
    if (m_bar)
        m_bar->hide();
    Q_EMIT finished(outcome);
}
