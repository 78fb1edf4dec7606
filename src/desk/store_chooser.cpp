/*
 * Keeps a clickable header above a list of store buttons that folds open and shut. The fold state
 * has no field of its own: it is the hidden flag of m_lines, which isExpanded() reads. Each setter
 * ends in refresh(), which derives the arrow and the empty note from that flag, m_noStores and the
 * note's text, so the setters can be called in any order.
 */
#include "desk/store_chooser.h"

#include "controls/icons.h"
#include "controls/link_note.h"

#include <QPushButton>
#include <QVBoxLayout>

StoreChooser::StoreChooser(std::function<void(const QString&)> chosen, QWidget* parent)
    : QWidget(parent), m_header(new QPushButton(this)), m_lines(new QWidget(this)),
      m_linesLayout(new QVBoxLayout(m_lines)), m_emptyNote(new LinkNote(this)), m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("storeChooser"));
    setAttribute(Qt::WA_StyledBackground);
    m_header->setObjectName(QStringLiteral("storeChooserTitle"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setFlat(true);
    m_linesLayout->setContentsMargins(8, 0, 8, 8);
    m_linesLayout->setSpacing(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_lines);
    layout->addWidget(m_emptyNote);
    // Sets the hidden flag, so the chooser starts folded.
    m_lines->hide();
    m_emptyNote->setObjectName(QStringLiteral("storeChooserEmptyNote"));
    m_emptyNote->setContentsMargins(12, 0, 12, 10);
    m_emptyNote->hide();
    connect(m_emptyNote, &QLabel::linkActivated, this, [this] {
        if (m_linked)
            m_linked();
    });
    connect(m_header, &QPushButton::clicked, this, [this] { setExpanded(!m_lines->isVisible()); });
}

void StoreChooser::setTitle(const QString& title)
{
    m_title = title;
    refresh();
}

void StoreChooser::setExpanded(bool expanded)
{
    m_lines->setVisible(expanded);
    refresh();
}

bool StoreChooser::isExpanded() const
{
    // Asks for the hidden flag, not for visibility: isVisible() is false as long as a parent is
    // not shown, so a chooser opened before its page appears would read as folded.
    return !m_lines->isHidden();
}

void StoreChooser::setStores(const QStringList& names)
{
    // takeAt() hands over the layout item but leaves the button alive, so both are deleted.
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& name : names) {
        auto* line = new QPushButton(name, m_lines);
        line->setObjectName(QStringLiteral("storeLine"));
        line->setFlat(true);
        line->setCursor(Qt::PointingHandCursor);
        line->setStyleSheet(m_lineStyle);
        connect(line, &QPushButton::clicked, this, [this, name] { m_chosen(name); });
        m_linesLayout->addWidget(line);
    }
    m_noStores = names.isEmpty();
    refresh();
}

void StoreChooser::setEmptyNote(const QString& before, const QString& link, const QString& after,
                                std::function<void()> linked)
{
    m_emptyNote->setNote(before, link, after);
    m_linked = std::move(linked);
    refresh();
}

void StoreChooser::setColours(const QColor& text, const QColor& box)
{
    m_text = text;
    setStyleSheet(QStringLiteral("QWidget#storeChooser { background: %1; border-radius: 8px; }").arg(box.name()));
    m_header->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; text-align: left;"
                                           " padding: 10px 12px; border: none; font-size: 14px; }")
                                .arg(text.name()));
    // Lines built later by setStores() take the style kept here; those already built are restyled
    // below.
    m_lineStyle = QStringLiteral("QPushButton { color: %1; text-align: left; padding: 8px 12px; border: none; }"
                                 "QPushButton:hover { background: rgba(128, 128, 128, 40); }")
                      .arg(text.name());
    for (QPushButton* line : m_lines->findChildren<QPushButton*>())
        line->setStyleSheet(m_lineStyle);
    m_emptyNote->setColour(text);
    refresh();
}

void StoreChooser::refresh()
{
    m_header->setText(m_title);
    m_header->setIcon(Icons::icon(isExpanded() ? u"expand_less" : u"expand_more", m_text));
    // Mirrors the button, which puts the arrow to the right of the title.
    m_header->setLayoutDirection(Qt::RightToLeft);
    // With an empty store list but no note text, or before the first setStores(), the note stays
    // hidden even when opened.
    m_emptyNote->setVisible(isExpanded() && m_noStores && !m_emptyNote->text().isEmpty());
}
