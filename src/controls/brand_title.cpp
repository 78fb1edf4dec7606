/*
 * Builds a two-part logo from one rich-text label, with a caption label under it; setColour()
 * colours both and also writes the logo's text.
 */
#include "controls/brand_title.h"

#include "controls/bundled_fonts.h"

#include <QLabel>
#include <QVBoxLayout>

BrandTitle::BrandTitle(const QString& caption, QWidget* parent)
    : QWidget(parent), m_name(new QLabel(this)), m_caption(new QLabel(caption, this))
{
    // The markup names the Lobster family, so the font is registered before the text is set.
    bundledFonts::useBrand();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(m_caption);
    m_name->setObjectName(QStringLiteral("brandName"));
    m_caption->setObjectName(QStringLiteral("brandCaption"));
    m_caption->setIndent(24);
    // The name label is empty until this first call.
    setColour(Qt::white);
}

void BrandTitle::setColour(const QColor& colour)
{
    m_name->setText(QStringLiteral("<span style=\"font-size:25pt; font-weight:700; letter-spacing:1.2px; color:%1\">"
                                   "Tallo</span><span style=\"font-family:'Lobster'; font-size:25pt; "
                                   "font-weight:700; color:%1\">wick</span>")
                        .arg(colour.name()));
    // name() gives #rrggbb, so any transparency in the colour is lost.
    m_caption->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colour.name()));
}
