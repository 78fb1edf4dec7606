#pragma once

#include "controls/covering_dialog.h"

#include <QPixmap>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

// White bold text on the primary colour, the buttons of cards and confirmations.
QString primaryButtonStyle();

// A confirmation over the window: a title row with a close cross, an optional body, and "OK" and
// "Cancel". It is drawn inside the window over a black layer, emits confirmed() on OK and stays
// open (the caller accepts it once the change went through); the cross, Cancel and Escape reject
// it. It deletes itself once closed.
class ConfirmDialog : public CoveringDialog
{
    Q_OBJECT

public:
    enum class Entrance
    {
        // Over 300 ms, fading in and turning once about its centre, on black at 40 %.
        Spin,
        // Over 200 ms, sliding down from 200 above while fading in on an overshooting curve, on
        // black at 50 %.
        SlideDown
    };

    static constexpr int spinMs = 300;
    static constexpr int slideMs = 200;

    ConfirmDialog(QWidget* window, bool darkMode, const QString& title, Entrance entrance = Entrance::Spin);

    void setButtonTexts(const QString& ok, const QString& cancel);
    // One more button in the row, before OK, in the same look; the caller connects it.
    QPushButton* addButton(const QString& text);
    // Shown between the title and the buttons; the dialog takes it.
    void setBody(QWidget* body);
    // The box is 420 wide unless a body needs more.
    void setBoxWidth(int width);
    bool isEntering() const;
    // Only the buttons end the dialog: Escape does nothing and the close cross is hidden. For a
    // question whose Cancel has a consequence that must be chosen, never fallen into.
    void setAnswerRequired(bool required);
    // Escape and the cross reject unless an answer is required; Cancel always does.
    void reject() override;

Q_SIGNALS:
    void confirmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_box;
    QVariantAnimation* m_entrance;
    Entrance m_style;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_close = nullptr;
    bool m_answerRequired = false;
    QHBoxLayout* m_buttons = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QPixmap m_snapshot;
};
