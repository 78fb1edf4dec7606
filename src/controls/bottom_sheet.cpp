/*
 * Slides a panel up over a host widget and removes it again, with one animated value from 0
 * (hidden) to 1 (fully up) behind both the position and the strength of the dimming. open() builds
 * the sheet, shows it and starts the slide; every step calls place(). dismiss() runs the value
 * back to 0, and only the end of that run hides the sheet, emits dismissed() and deletes it.
 */
#include "controls/bottom_sheet.h"

#include "controls/covering_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int slideMs = 250;

class SheetSurface : public QWidget
{
public:
    SheetSurface(QColor background, qreal radius, QWidget* parent)
        : QWidget(parent), m_background(background), m_radius(radius)
    {
        setObjectName(QStringLiteral("bottomSheetSurface"));
    }

    void setBackground(const QColor& colour)
    {
        m_background = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With a radius of 20 and a height of 400 the shape is 420 high, so its lower curves fall
        // outside the widget and are cut off.
        QPainterPath path;
        // Rounded upper corners only: the lower ones sit on the host's bottom edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, m_radius), m_radius, m_radius);
        p.fillPath(path, m_background);
    }

    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    QColor m_background;
    qreal m_radius;
};

} // namespace

BottomSheet* BottomSheet::open(QWidget* host, QWidget* content, const Style& style)
{
    auto* sheet = new BottomSheet(host, content, style);
    sheet->show();
    sheet->raise();
    // Escape reaches keyPressEvent() only while the focus is in the sheet.
    sheet->setFocus();
    sheet->m_slide->start();
    return sheet;
}

// A sheet sliding out is still a child of the host until it is deleted, so it is passed over and a
// new one may open meanwhile.
BottomSheet* BottomSheet::openOver(const QWidget* host)
{
    for (BottomSheet* sheet : host->findChildren<BottomSheet*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!sheet->m_dismissing)
            return sheet;
    }
    return nullptr;
}

BottomSheet::BottomSheet(QWidget* host, QWidget* content, const Style& style)
    : QWidget(host), m_host(host), m_sheet(new SheetSurface(style.background, style.cornerRadius, this)),
      m_content(content), m_style(style), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("bottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, int(style.cornerRadius / 2), 0, 0);
    layout->addWidget(content);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, &BottomSheet::place);
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        // The end of the opening slide arrives here too and must leave the sheet alone.
        if (!m_dismissing)
            return;
        hide();
        Q_EMIT dismissed();
        // Deferred because this runs inside a signal of the animation, which is a child of the
        // sheet.
        deleteLater();
    });
    host->installEventFilter(this);
    place();
}

void BottomSheet::setBackground(const QColor& colour)
{
    static_cast<SheetSurface*>(m_sheet)->setBackground(colour);
}

// A host 600 high with a fraction of 0.8 gives 480. With 0 the content's size hint decides, but
// never more than the host's height.
int BottomSheet::sheetHeight() const
{
    const int hostHeight = m_host ? m_host->height() : height();
    if (m_style.heightFraction > 0)
        return int(hostHeight * m_style.heightFraction);
    return qMin(hostHeight, m_sheet->sizeHint().height());
}

// Only the position follows the slide; the height stays whole, so the content is not squeezed.
// With a host of 600, a sheet of 480 and the value at 0.5, the top is at 360.
void BottomSheet::place()
{
    if (!m_host)
        return;
    const QRect host = m_host->rect();
    const int sheet = sheetHeight();
    const qreal shown = m_slide->currentValue().isValid() ? m_slide->currentValue().toReal() : 0.0;
    // Without the dimmed layer this widget itself is the moving strip, which leaves the rest of
    // the host open to the mouse.
    if (!m_style.barrier) {
        setGeometry(0, host.height() - int(sheet * shown), host.width(), sheet);
        m_sheet->setGeometry(0, 0, host.width(), sheet);
        return;
    }
    setGeometry(host);
    m_sheet->setGeometry(0, height() - int(sheet * shown), width(), sheet);
    update();
}

void BottomSheet::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    m_slide->stop();
    // Starting from the current value lets a sheet dismissed halfway up turn back without a jump.
    m_slide->setStartValue(m_slide->currentValue().isValid() ? m_slide->currentValue() : QVariant(1.0));
    m_slide->setEndValue(0.0);
    m_slide->setEasingCurve(QEasingCurve::InCubic);
    m_slide->setDuration(slideMs);
    m_slide->start();
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    if (!m_style.barrier)
        return;
    QPainter p(this);
    const qreal shown = m_slide->currentValue().isValid() ? m_slide->currentValue().toReal() : 0.0;
    QColor barrier = dimmedLayerColour();
    // The dimming fades with the slide: at 0.5 it has half its alpha.
    barrier.setAlphaF(barrier.alphaF() * shown);
    p.fillRect(rect(), barrier);
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // Keeps the press from travelling on to the host underneath.
    event->accept();
    if (m_style.dismissOnBarrierTap && !m_sheet->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The host's layout does not manage the sheet, so its resizes are followed here. The event is
    // not consumed and still reaches the host.
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
