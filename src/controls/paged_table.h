#pragma once

#include "controls/paged_table_model.h"
#include "controls/table_buttons.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

// A paged data table: header text, the tick-box column and the source's columns, a footer with
// the rows-per-page choice, a CSV export button, "first–last of total" and page navigation.
// Ctrl+C copies the selected row as tab-separated text.
class PagedTable : public QWidget
{
    Q_OBJECT

public:
    // Asks where to write an export; an empty answer cancels. Tests answer it themselves.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
    // Writes the export to the path itself, for rows not all at hand; it calls finishExport.
    using Exporter = std::function<void(const QString& path)>;

    // The widest a text column is sized; how many rows of a long list are measured for it.
    static constexpr int maxColumnWidth = 360;
    // A column no wider than this keeps its width when the table fits its columns to the view.
    static constexpr int shortColumnWidth = 180;
    static constexpr int measuredRows = 500;

    PagedTable(const AppState& appState, const QString& header, const QList<int>& pageSizes, int rowsPerPage,
               QWidget* parent = nullptr);

    void setHeader(const QString& header);
    // Room kept at the right of the footer, for a button floating over the table's corner.
    void setFooterInset(int right);
    QString header() const;
    void setSource(std::unique_ptr<TableRowSource> source);
    // Takes new rows of the same list: the page shown and the columns' widths stay.
    void replaceRows(std::unique_ptr<TableRowSource> source);
    TableRowSource* source() const { return m_model->source(); }

    PagedTableModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    QList<int> pageSizes() const { return m_pageSizes; }
    void setRowsPerPage(int rows);
    int rowsPerPage() const { return m_model->rowsPerPage(); }
    void setPage(int page);
    // "1–10 of 12".
    QString rangeText() const;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setExportName(const QString& name) { m_exportName = name; }
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }
    // Says whether the export was written, and emits exported() when it was; a cancelled one
    // says nothing.
    void finishExport(const QString& path, bool written);
    // Writes every row, not only the page; false when the file cannot be written.
    bool exportCsv(const QString& path) const;
    // The rows as CSV text.
    QString csvText() const;
    // The selected row's shown texts separated by tabs; empty when the selection is not in this table.
    QString selectedRowText() const;
    void copySelectedRow() const;

Q_SIGNALS:
    void rowsPerPageChanged(int rows);
    void exported(const QString& path);

private:
    void onReset();
    void updateFooter();
    // Sized once per list, so that the columns stay put from page to page: each text column as
    // wide as its header and the widest of the list's rows need (sampled evenly from a long
    // list), at most maxColumnWidth; a longer text is elided and shown whole in its tooltip. The
    // last column takes what is left.
    void sizeColumns();
    // Narrows the text columns, widest first, when the sized columns are wider than the view.
    void fitColumns();
    void applyTheme();
    void exportRequested();

    const AppState& m_appState;
    QList<int> m_pageSizes;
    PagedTableModel* m_model;
    QLabel* m_header;
    QHBoxLayout* m_footer;
    QTableView* m_view;
    QLabel* m_rowsLabel;
    QComboBox* m_pageSize;
    QPushButton* m_export;
    QLabel* m_range;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    FileChooser m_chooseFile;
    Exporter m_exporter;
    QString m_exportName = QStringLiteral("table.csv");
    std::optional<bool> m_styledDark;
    // Each column's sized width, and whether it holds text (a widget column keeps its width).
    QList<std::pair<int, bool>> m_naturalWidths;
    // Each column's header on one line and on two, as wide as the header draws it.
    QList<std::pair<int, int>> m_headerWidths;
    static constexpr int headerPadding = 24;
};
