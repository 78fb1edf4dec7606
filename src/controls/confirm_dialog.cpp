/*
 * Builds a modal box with a title, room for a body and a row of buttons, and brings it in by
 * animating a picture of it. showEvent() lays the box out, grabs it into a pixmap, hides it and
 * starts the animation; each step repaints the picture at the current progress, and the end drops
 * the pixmap and shows the live box. A snapshot that is not null therefore tells paintEvent() that
 * the entrance is on. OK only emits confirmed() and leaves closing to the caller, while Cancel and
 * the cross reject.
 */
#include "controls/confirm_dialog.h"

#include "controls/icons.h"
#include "controls/slide_dialog.h"
#include "controls/submit_hold.h"
#include "utils/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

QString primaryButtonStyle()
{
    // One base colour serves the three states: lighter(115) multiplies its brightness by 1.15 for
    // hovering, and darker(115) divides it by 1.15 for pressing.
    return QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: none;"
                          " border-radius: 6px; font-size: 13px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(QColor::fromRgba(theme::primary).name(), QColor::fromRgba(theme::primary).lighter(115).name(),
             QColor::fromRgba(theme::primary).darker(115).name());
}

ConfirmDialog::ConfirmDialog(QWidget* window, bool darkMode, const QString& titleText, Entrance entrance)
    : CoveringDialog(window), m_box(new QWidget(this)), m_entrance(new QVariantAnimation(this)), m_style(entrance)
{
    setObjectName(QStringLiteral("confirmDialog"));
    // Because closing deletes the dialog, it has to be created with new, and pointers to it must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    m_box->setObjectName(QStringLiteral("confirmDialogBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setFixedWidth(420);
    const QColor header = QColor::fromRgba(darkMode ? theme::darkTile : theme::primary);
    const QColor body = darkMode ? QColor::fromRgba(theme::darkPanel) : QColor(Qt::white);
    // The header repeats the box's 12 px radius on its top corners, since its own background would
    // otherwise fill them out square.
    m_box->setStyleSheet(QStringLiteral("QWidget#confirmDialogBox { background: %1; border-radius: 12px; }"
                                        "QWidget#confirmDialogHeader { background: %2; border-top-left-radius: 12px;"
                                        " border-top-right-radius: 12px; }")
                             .arg(body.name(), header.name()));
    auto* headerBar = new QWidget(m_box);
    headerBar->setObjectName(QStringLiteral("confirmDialogHeader"));
    headerBar->setAttribute(Qt::WA_StyledBackground);
    auto* title = new QLabel(titleText, headerBar);
    title->setObjectName(QStringLiteral("confirmDialogTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    auto* close = new QToolButton(headerBar);
    close->setObjectName(QStringLiteral("confirmDialogClose"));
    close->setIcon(Icons::icon(u"close", Qt::white));
    close->setIconSize({22, 22});
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(tr("Close"));
    m_close = close;
    auto* headerLayout = new QHBoxLayout(headerBar);
    headerLayout->setContentsMargins(18, 14, 8, 14);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(close, 0, Qt::AlignTop);

    m_ok = new QPushButton(QStringLiteral("OK"), m_box);
    auto* ok = m_ok;
    ok->setObjectName(QStringLiteral("confirmDialogOk"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_box);
    auto* cancel = m_cancel;
    cancel->setObjectName(QStringLiteral("confirmDialogCancel"));
    for (QPushButton* button : {ok, cancel}) {
        button->setFixedSize(100, 40);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(primaryButtonStyle());
    }
    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    buttons->setContentsMargins(18, 18, 18, 18);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addSpacing(12);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(headerBar);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(18, 12, 18, 0);
    boxLayout->addLayout(m_bodyLayout);
    boxLayout->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_box, 0, Qt::AlignCenter);

    // Signal to signal: nothing here closes the dialog, so it stays open until the caller accepts
    // it.
    connect(ok, &QPushButton::clicked, this, &ConfirmDialog::confirmed);
    submit::ignoreDoubleClicks(ok);
    // The qualified call bypasses the override below, so Cancel works even when an answer is
    // required.
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    // A pointer to a virtual member still reaches the override, so the cross, unlike Cancel, obeys
    // the required answer.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(entrance == Entrance::Spin ? spinMs : slideMs);
    m_entrance->setEasingCurve(entrance == Entrance::Spin ? QEasingCurve(QEasingCurve::OutCubic)
                                                          : SlideDialog::entranceCurve());
    // update() has several overloads; the empty qOverload picks the one without arguments, which
    // repaints the whole layer.
    connect(m_entrance, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        // Clearing the snapshot makes paintEvent() stop drawing the picture, just as the live box
        // takes its place.
        m_snapshot = QPixmap();
        m_box->show();
        update();
    });
}

void ConfirmDialog::setAnswerRequired(bool required)
{
    m_answerRequired = required;
    m_close->setVisible(!required);
}

// QDialog sends Escape through this virtual method too, so the one test covers both the key and
// the cross.
void ConfirmDialog::reject()
{
    if (!m_answerRequired)
        QDialog::reject();
}

bool ConfirmDialog::isEntering() const
{
    return m_entrance->state() == QAbstractAnimation::Running;
}

void ConfirmDialog::showEvent(QShowEvent* event)
{
    CoveringDialog::showEvent(event);
    // A show event during the entrance must not restart it, as the box is hidden by then. After a
    // finished run both conditions are clear, and a new show plays the entrance again.
    if (m_entrance->state() != QAbstractAnimation::Stopped || !m_snapshot.isNull())
        return;
    // The box gets its final size only from the layout, so this has to come before the grab, and
    // the grab before hiding.
    layout()->activate();
    m_snapshot = m_box->grab();
    m_box->hide();
    m_entrance->start();
}

// While it enters, the box is drawn from a picture, faded and turned about its centre.
void ConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal progress = m_entrance->currentValue().isValid() ? m_entrance->currentValue().toReal() : 1.0;
    const bool entering = !m_snapshot.isNull();
    const int dim = m_style == Entrance::Spin ? 102 : 128;
    // The slide's curve overshoots, so progress can pass 1; without the bound the layer would
    // briefly turn darker than its final shade. Halfway through a spin the alpha is 102 * 0.5 =
    // 51.
    p.fillRect(rect(), QColor(0, 0, 0, int(dim * (entering ? qBound(0.0, progress, 1.0) : 1.0))));
    if (!entering)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(qBound(0.0, progress, 1.0));
    // With the origin at the centre, the rotation turns the picture about its own middle, and it
    // is drawn from minus half its size.
    p.translate(QRectF(rect()).center());
    // Progress is not bounded here. A quarter of the spin is 90 degrees; a slide starts a full
    // distance above, and its overshoot carries the picture slightly below its place before it
    // settles.
    if (m_style == Entrance::Spin)
        p.rotate(360.0 * progress);
    else
        p.translate(0, -SlideDialog::slideDistance * (1.0 - progress));
    // The pixmap counts device pixels: at a ratio of 2, a grab 840 wide is drawn 420 wide, the
    // size of the live box.
    const QSizeF size = QSizeF(m_snapshot.size()) / m_snapshot.devicePixelRatio();
    p.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), m_snapshot, QRectF(m_snapshot.rect()));
}

void ConfirmDialog::setButtonTexts(const QString& ok, const QString& cancel)
{
    // Longer texts than "OK" and "Cancel" widen their buttons rather than being cut off.
    for (const auto& [button, text] : {std::pair{m_ok, ok}, std::pair{m_cancel, cancel}}) {
        button->setText(text);
        // The 32 leaves room beside the text: one 90 wide gives 122, while one 60 wide stays at
        // the minimum of 100.
        button->setFixedWidth(qMax(100, button->fontMetrics().horizontalAdvance(text) + 32));
    }
}

QPushButton* ConfirmDialog::addButton(const QString& text)
{
    auto* button = new QPushButton(text, m_box);
    button->setFixedSize(qMax(100, button->fontMetrics().horizontalAdvance(text) + 32), 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primaryButtonStyle());
    // Inserting at OK's index pushes OK to the right, and the gap goes in between. With OK at 1,
    // the new button takes 1, the gap 2 and OK 3; a later button lands between this one and OK.
    const int ok = m_buttons->indexOf(m_ok);
    m_buttons->insertWidget(ok, button);
    m_buttons->insertSpacing(ok + 1, 12);
    return button;
}

// A second call adds its widget below the first instead of replacing it. Bodies set after showing
// are missing from the entrance picture.
void ConfirmDialog::setBody(QWidget* body)
{
    m_bodyLayout->addWidget(body);
}

void ConfirmDialog::setBoxWidth(int width)
{
    m_box->setFixedWidth(width);
}
