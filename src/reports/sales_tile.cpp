/*
 * Draws rounded, shadowed boxes that glide to a new size and colour, and builds on them a tile
 * with a caption above an amount. A tile's size follows the window: fitTo remembers the window's
 * size and sets the inner heights, then applyTheme works out the box and hands it to setBox. The
 * first setBox takes effect at once, and later ones animate from whatever is on screen.
 */
#include "reports/sales_tile.h"

#include "utils/app_state.h"
#include "utils/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

// Size and colour have separate animations, so a change of colour does not disturb a resize under
// way. Both animations are children of the box and go with it.
AnimatedBox::AnimatedBox(qreal radius, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_size(new QVariantAnimation(this)), m_tint(new QVariantAnimation(this))
{
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(158, 158, 158, 128));
    shadow->setBlurRadius(7 + 5);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
    for (QVariantAnimation* animation : {m_size, m_tint})
        animation->setDuration(animationMs);
    connect(m_size, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedSize(value.toSize()); });
    connect(m_tint, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_colour = value.value<QColor>();
        update();
    });
}

void AnimatedBox::setBox(const QSize& size, const QColor& colour)
{
    // The first call has no earlier size or colour to glide from.
    if (!m_placed) {
        m_placed = true;
        m_colour = colour;
        setFixedSize(size);
        return;
    }
    // A running animation is compared by its goal, not by its present size, so repeated calls with
    // the same goal do not restart it. Halfway from 200 to 260 px wide, a call for 260 changes
    // nothing, while one for 300 starts afresh from 230.
    if (size != (m_size->state() == QAbstractAnimation::Running ? m_size->endValue().toSize() : this->size())) {
        m_size->stop();
        m_size->setStartValue(this->size());
        m_size->setEndValue(size);
        m_size->start();
    }
    // The same rule for the colour, with m_colour as the shade now painted.
    if (colour != (m_tint->state() == QAbstractAnimation::Running ? m_tint->endValue().value<QColor>() : m_colour)) {
        m_tint->stop();
        m_tint->setStartValue(m_colour);
        m_tint->setEndValue(colour);
        m_tint->start();
    }
}

void AnimatedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, m_colour);
}

SalesTile::SalesTile(const AppState& appState, const QString& amount, const QString& caption, QWidget* parent)
    : AnimatedBox(10, parent), m_appState(appState), m_caption(new QLabel(caption, this)),
      m_amount(new QLabel(amount, this)), m_topGap(new QWidget(this)), m_middleGap(new QWidget(this))
{
    setObjectName(QStringLiteral("salesTile"));
    m_caption->setObjectName(QStringLiteral("salesCaption"));
    m_amount->setObjectName(QStringLiteral("salesAmount"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    m_amount->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topGap);
    layout->addWidget(m_caption);
    layout->addWidget(m_middleGap);
    layout->addWidget(m_amount, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // A starting size, so that m_window is set and the box placed before the real window is known.
    // The tile is then 260 x 177 px, and the first fit to another size is animated.
    fitTo(QSize(1366, 768));
}

void SalesTile::setAmount(const QString& amount)
{
    m_amount->setText(amount);
}

QString SalesTile::amount() const
{
    return m_amount->text();
}

QString SalesTile::caption() const
{
    return m_caption->text();
}

void SalesTile::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

void SalesTile::fitTo(const QSize& window)
{
    m_window = window;
    // At a window height of 768 each gap is 18 px and the amount 54 px high.
    const int gap = qRound(window.height() * 0.023);
    m_topGap->setFixedHeight(gap);
    m_middleGap->setFixedHeight(gap);
    m_amount->setFixedHeight(qRound(window.height() * 0.07));
    applyTheme();
}

void SalesTile::applyTheme()
{
    const bool dark = m_appState.darkMode();
    // Uses the remembered window, so a change of mode alone leaves the size as it is and only the
    // colour glides.
    setBox(QSize(qRound(m_window.width() * 0.19), qRound(m_window.height() * 0.23)),
           QColor::fromRgba(dark ? theme::darkTitleBox : palette::silver));
    m_caption->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 16px; font-weight: 600;")
                                 .arg(theme::textColorName(dark)));
    m_amount->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 0 16px;"
                                           " font-size: 20px; font-weight: bold;")
                                .arg(QColor::fromRgba(theme::primary).name()));
}
