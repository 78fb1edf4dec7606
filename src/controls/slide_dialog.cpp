/*
 * Builds a titled box around a content widget and animates it into the middle of the dialog. The
 * constructor leaves the box at progress 0, and open() shows the dialog and starts the animation,
 * whose values go to place(). That moves the box, sets its opacity and stores the progress, from
 * which paintEvent() takes the darkness of the layer and a resize the position to restore. The
 * cross, Escape and a press outside the box all end in reject().
 */
#include "controls/slide_dialog.h"

#include "controls/icons.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

SlideDialog::SlideDialog(const AppState& appState, QWidget* screen, const QString& title, QWidget* content)
    : CoveringDialog(screen->window()), m_box(new QWidget(this)), m_title(new QLabel(title, m_box)),
      m_close(new QToolButton(m_box)), m_scroll(new QScrollArea(m_box)), m_entrance(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("slideDialog"));
    setAttribute(Qt::WA_DeleteOnClose);

    const bool dark = appState.darkMode();
    const QString background = QColor::fromRgba(dark ? theme::darkCard : theme::lightPage).name();
    const QString text = theme::textColorName(dark);
    m_box->setObjectName(QStringLiteral("dialogBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet(QStringLiteral("QWidget#dialogBox { background: %1; border-radius: 16px; }"
                                        "QLabel { color: %2; background: transparent; }"
                                        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                             .arg(background, text));
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    m_title->setFont(titleFont);
    m_close->setObjectName(QStringLiteral("dialogCloseButton"));
    m_close->setIcon(Icons::icon(u"close", QColor::fromRgba(theme::textColor(dark))));
    m_close->setIconSize({24, 24});
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    m_scroll->setObjectName(QStringLiteral("dialogContent"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content, which is therefore deleted with the dialog.
    m_scroll->setWidget(content);
    const QSize window = screen->window()->size();
    // Measured once from the window as it is now: 1000 by 800 gives 300 by 240. A later resize
    // moves the box but leaves this size.
    m_scroll->setFixedSize(int(window.width() * 0.3), int(window.height() * 0.3));

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_close);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addLayout(titleRow);
    layout->addWidget(m_scroll);
    // The box needs its final size before place() is called, since the resting position is worked
    // out from its width and height.
    m_box->adjustSize();

    m_entrance->setDuration(entranceMs);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { place(value.toReal()); });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        // The effect renders through an offscreen pixmap; once opaque it is only a cost.
        m_box->setGraphicsEffect(nullptr);
    });

    // Set before the first place(), which turns the opacity to 0, so that the box does not flash
    // up opaque before the entrance starts. The box owns the effect, and replacing it with null at
    // the end deletes it.
    m_box->setGraphicsEffect(new QGraphicsOpacityEffect(m_box));
    place(0);
}

void SlideDialog::setEntranceDuration(int ms)
{
    m_entrance->setDuration(ms);
}

void SlideDialog::open()
{
    show();
    m_entrance->start();
}

QEasingCurve SlideDialog::entranceCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // One segment from (0, 0) to (1, 1). The control points' heights of -0.55 and 1.55 lie outside
    // 0 to 1, which takes the curve below its start and beyond its end.
    curve.addCubicBezierSegment(QPointF(0.68, -0.55), QPointF(0.265, 1.55), QPointF(1, 1));
    return curve;
}

QPoint SlideDialog::restingPosition() const
{
    return QPoint((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
}

void SlideDialog::place(qreal progress)
{
    m_progress = progress;
    static const QEasingCurve curve = entranceCurve();
    // The curve's 0 gives -200, its 1 gives 0, and an overshoot to 1.05 puts the box 10 below its
    // resting place. Opacity and layer follow the plain progress instead, so they do not
    // overshoot.
    const int offset = qRound((curve.valueForProgress(progress) - 1) * slideDistance);
    m_box->move(restingPosition() + QPoint(0, offset));
    // The effect is gone once the entrance has finished; the cast then yields null and a later
    // resize only moves the box.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_box->graphicsEffect()))
        effect->setOpacity(progress);
    update();
}

void SlideDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(127 * std::clamp(m_progress, 0.0, 1.0))));
}

void SlideDialog::mousePressEvent(QMouseEvent* event)
{
    // Both the box's geometry and the event's position are in the dialog's coordinates. Presses on
    // the box get here too when no child of it takes them, hence the test.
    if (m_tapOutsideCloses && !m_box->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    event->accept();
}

void SlideDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        reject();
    // Accepted without calling the base class, so that Enter does not press a default button and
    // no key travels on to the parent.
    event->accept();
}

bool SlideDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The covering dialog follows the window's size first.
    const bool handled = CoveringDialog::eventFilter(watched, event);
    // Placed again with the stored progress, so a resize during the entrance keeps the box at its
    // point on the way, and one after it centres the box again.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place(m_progress);
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) {
        // Stay above pages pushed while open.
        raise();
    }
    return handled;
}
