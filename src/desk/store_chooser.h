#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class LinkNote;
class QPushButton;
class QVBoxLayout;

// The intake's expandable store chooser: its title, and when opened, one line per store. Tapping
// a line runs the chosen action with the store's name.
class StoreChooser : public QWidget
{
public:
    StoreChooser(std::function<void(const QString&)> chosen, QWidget* parent);

    void setTitle(const QString& title);
    void setExpanded(bool expanded);
    bool isExpanded() const;
    void setStores(const QStringList& names);
    // Shown, when opened, in place of the lines of a shop that has no store; its link, if it has
    // link words, runs linked.
    void setEmptyNote(const QString& before, const QString& link, const QString& after, std::function<void()> linked);
    LinkNote* emptyNote() const { return m_emptyNote; }
    void setColours(const QColor& text, const QColor& box);

private:
    void refresh();

    QPushButton* m_header;
    QWidget* m_lines;
    QVBoxLayout* m_linesLayout;
    LinkNote* m_emptyNote;
    std::function<void()> m_linked;
    bool m_noStores = false;
    std::function<void(const QString&)> m_chosen;
    QString m_title;
    QString m_lineStyle;
    QColor m_text = Qt::white;
};
