#pragma once

#include <QColor>
#include <QLabel>

// A line of words with one link in it ("No store yet. Add one in Add Store."), the link drawn in
// the note's own colour, bold and underlined, so that it reads as well as the words around it in
// both themes. linkActivated() is emitted when the link is pressed.
class LinkNote : public QLabel
{
    Q_OBJECT

public:
    explicit LinkNote(QWidget* parent = nullptr);

    // The words before the link, the link's words and the words after it; a note without link
    // words is plain text.
    void setNote(const QString& before, const QString& link = {}, const QString& after = {});
    void setColour(const QColor& colour);
    bool hasLink() const { return !m_link.isEmpty(); }

private:
    void refresh();

    QString m_before;
    QString m_link;
    QString m_after;
    QColor m_colour = Qt::white;
};
