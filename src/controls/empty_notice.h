#pragma once

#include "utils/colors.h"

#include <QColor>
#include <QWidget>
#include <optional>

class AppState;
class QLabel;

// The empty-state notice: the logo in a badge above a bold text of at most two lines. The tile
// widens for a longer text, so that the usual notices read in full.
class EmptyNotice : public QWidget
{
    Q_OBJECT

public:
    EmptyNotice(const AppState& appState, const QString& text, std::optional<QColor> tileColour = std::nullopt,
                QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // What the label shows: the text cut after its second line.
    QString shownText() const;

    // The tile as painted, and the text's colour on it (4.5:1 at least).
    Argb tileColour() const;
    Argb textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    void elide();
    void colourText();

    const AppState& m_appState;
    QString m_text;
    std::optional<QColor> m_tileColour;
    QLabel* m_label;
};
