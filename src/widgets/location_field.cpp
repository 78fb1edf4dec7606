/*
 * Offers place suggestions under a text field and turns a picked one into coordinates. An edit
 * stores the text and asks for suggestions; the answer fills a list panel whose rows a delegate
 * paints. Picking a row, by mouse or by keyboard, stores its main text, asks for the place's
 * details and empties the panel. Both lookups are asynchronous and carry a generation number, so
 * that an answer overtaken by a newer request, a pick or a clear is dropped. The row number links
 * panel and data, so the two are always filled together.
 */
#include "widgets/location_field.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/icons.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "utils/theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlaces, "tallowick.places", QtInfoMsg)

namespace {

constexpr int rowHeight = 58;
constexpr int secondaryRole = Qt::UserRole + 1;
constexpr int fadeWidth = 28;

// One suggestion: a pin, the main text over the secondary text, each on one line and faded at the
// end when too long; rows are parted by thin lines in the primary colour.
class PlaceRowDelegate : public QStyledItemDelegate
{
public:
    explicit PlaceRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    // Only stores the colours; the caller has to repaint the view afterwards.
    void setColours(const QColor& main, const QColor& secondary, const QColor& pin)
    {
        m_main = main;
        m_secondary = secondary;
        m_pin = pin;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The same height for each row, which the panel's uniform item sizes rely on.
        return {option.rect.width(), rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect row = option.rect;
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor hover = QColor::fromRgba(theme::primary);
            hover.setAlpha(40);
            painter->fillRect(row, hover);
        }
        const int pin = 24;
        // The pixmap is made at the ratio of the device painted on, so the pin stays sharp on a
        // scaled screen.
        painter->drawPixmap(QRect(row.left() + 8, row.center().y() - pin / 2, pin, pin),
                            Icons::pixmap(u"location_on", pin, m_pin, painter->device()->devicePixelRatioF()));
        // The text starts 44 pixels in: 8 of margin, 24 of pin and 12 of gap. Of the row's 58
        // pixels 46 are left between the insets, 23 for each line of text.
        const QRect texts = row.adjusted(8 + pin + 12, 6, -8, -6);
        QFont mainFont = option.font;
        mainFont.setPixelSize(15);
        mainFont.setWeight(QFont::Medium);
        QFont secondaryFont = option.font;
        secondaryFont.setPixelSize(12);
        const int half = texts.height() / 2;
        drawFaded(painter, QRect(texts.left(), texts.top(), texts.width(), half), mainFont, m_main,
                  index.data(Qt::DisplayRole).toString());
        // Takes the height minus the upper half, so that an odd pixel goes to this line instead of
        // being lost.
        drawFaded(painter, QRect(texts.left(), texts.top() + half, texts.width(), texts.height() - half), secondaryFont,
                  m_secondary, index.data(secondaryRole).toString());
        // The line is a divider, so the last row has none.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(QColor::fromRgba(theme::primary), 0.6));
            painter->drawLine(QPointF(row.left() + 4, row.bottom() + 0.5),
                              QPointF(row.right() - 4, row.bottom() + 0.5));
        }
        painter->restore();
    }

private:
    // Text wider than its room is cut and fades out over its last pixels.
    static void drawFaded(QPainter* painter, const QRect& rect, const QFont& font, const QColor& colour,
                          const QString& text)
    {
        if (rect.width() <= 0 || text.isEmpty())
            return;
        const QFontMetrics metrics(font);
        const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        // Text that fits is drawn straight to the painter; only longer text pays for the extra
        // image below.
        if (metrics.horizontalAdvance(text) <= rect.width()) {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(rect, align | Qt::TextSingleLine, text);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        // The fade erases part of what is already drawn, so it needs a layer of its own: done on
        // the view's painter it would also erase the row's background. The layer is scaled by the
        // device ratio to keep the text sharp.
        QImage layer(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(QPoint(0, 0), rect.size()), align | Qt::TextSingleLine, text);
        // DestinationIn keeps the text's colour and scales its opacity by the gradient's. In a
        // rect 200 wide the text stays whole up to 172 and is gone at 200; the fill touches just
        // that strip.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(rect.width() - fadeWidth, 0, rect.width(), 0);
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        p.fillRect(QRect(rect.width() - fadeWidth, 0, fadeWidth, rect.height()), fade);
        // Painting on the layer ends before the layer is itself drawn.
        p.end();
        painter->drawImage(rect.topLeft(), layer);
    }

    QColor m_main = Qt::black;
    QColor m_secondary = Qt::darkGray;
    QColor m_pin = QColor::fromRgba(theme::primary);
};

} // namespace

LocationField::LocationField(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_field(new TextField(QStringLiteral("Store Location"), QStringLiteral("E.g. Nairobi, Kasarani"),
                            QStringLiteral("place"), this)),
      m_panel(new QListWidget(this))
{
    m_field->lineEdit()->setObjectName(QStringLiteral("locationField"));
    m_panel->setObjectName(QStringLiteral("placeSuggestions"));
    // Has to be in place before setColours runs at the end of the constructor, as that casts the
    // panel's delegate to this type.
    m_panel->setItemDelegate(new PlaceRowDelegate(m_panel));
    m_panel->setUniformItemSizes(true);
    m_panel->setMouseTracking(true);
    m_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panel->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_panel->setCursor(Qt::PointingHandCursor);
    m_panel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_field);
    layout->addWidget(m_panel);

    connect(m_field, &TextField::edited, this, [this](const QString& text) {
        m_location = text;
        getPlaces(text);
    });
    // A mouse click picks the row; so do Enter and a double click, once the first pick emptied it.
    connect(m_panel, &QListWidget::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    connect(m_panel, &QListWidget::activated, this, [this](const QModelIndex& index) { pick(index.row()); });
    // Down from the field walks into the suggestions.
    m_field->lineEdit()->installEventFilter(this);
    setColours(false, Qt::black, QColor::fromRgba(theme::primary));
}

void LocationField::getPlaces(const QString& text)
{
    // Typing "Na" and then "Nai" sends requests 1 and 2. If the answer to 1 comes last, its number
    // no longer matches and it is dropped, so it cannot replace the newer suggestions.
    const quint64 generation = ++m_placesGeneration;
    m_context.api.get(endpoints::placesAutocomplete(m_context.api.settings(), text), this,
                      [this, generation](const Answer& answer) {
                          if (generation != m_placesGeneration || answer.failed || refused(answer.body.toUtf8()))
                              return;
                          std::optional<QList<Place>> places = Place::parseLocationList(answer.body.toUtf8());
                          // An answer that cannot be parsed leaves the present suggestions
                          // standing; a parsed but empty list hides the panel.
                          if (places)
                              setSuggestions(std::move(*places));
                      });
}

void LocationField::decodeLocation(const QString& placeId)
{
    // Counted apart from the suggestion requests: pick raises that other counter right after
    // calling this, which must not drop the details answer.
    const quint64 generation = ++m_detailsGeneration;
    m_context.api.get(endpoints::placeDetails(m_context.api.settings(), placeId), this,
                      [this, generation](const Answer& answer) {
                          if (generation != m_detailsGeneration || answer.failed || refused(answer.body.toUtf8()))
                              return;
                          if (const std::optional<Coordinates> where = placeCoordinates(answer.body.toUtf8())) {
                              m_latitude = where->latitude;
                              m_longitude = where->longitude;
                          }
                      });
}

// Tells both lookups whether the service turned the request down. Each refusal gives true, so the
// caller stops, but only the field's first one is logged and shown; otherwise a refused service
// would raise a message at every keystroke.
bool LocationField::refused(const QByteArray& body)
{
    const std::optional<PlaceLookupRefusal> refusal = placeLookupRefusal(body);
    if (!refusal)
        return false;
    if (m_refusalReported)
        return true;
    m_refusalReported = true;
    QString message = refusal->errorMessage;
    const QString key = m_context.api.settings().placesApiKey;
    // The message goes to the log, so the key is masked in it first. An empty key is left out,
    // since replacing an empty pattern would put asterisks between all the characters.
    if (!key.isEmpty())
        message.replace(key, QStringLiteral("***"));
    qCWarning(lcPlaces).noquote() << "the place lookup was refused:" << refusal->status << message;
    Toast::show(this, QStringLiteral("Place suggestions are unavailable"), palette::red, Toast::Length::Long);
    return true;
}

void LocationField::pick(int row)
{
    // One double click can arrive here twice, as clicked and as activated. The first pick has
    // emptied the list by then, so the second finds no such row and ends here.
    if (row < 0 || row >= m_suggestions.size())
        return;
    const Place place = m_suggestions.at(row);
    decodeLocation(place.placeId.value_or(QString()));
    m_location = place.mainText.value_or(QString());
    // Not an edit: no suggestions are asked for this text, and none still under way are shown.
    QLineEdit* edit = m_field->lineEdit();
    edit->setText(*m_location);
    // Focus goes back to the field before the panel that holds it goes away, so that typing goes
    // on after the picked text.
    edit->setFocus();
    ++m_placesGeneration;
    setSuggestions({});
    // With nothing selected, the next key adds to the picked text instead of replacing it.
    edit->deselect();
}

void LocationField::clear()
{
    // Both counters move on, so that an answer still under way cannot bring back suggestions or
    // coordinates after the field was emptied.
    ++m_placesGeneration;
    ++m_detailsGeneration;
    m_field->clear();
    m_location.reset();
    m_latitude = 0.0;
    m_longitude = 0.0;
    setSuggestions({});
}

void LocationField::setSuggestions(QList<Place> places)
{
    // Items are added in the order of m_suggestions, because pick uses the panel's row as an index
    // into that list. Sorting or filtering the panel alone would make it pick the wrong place.
    m_suggestions = std::move(places);
    m_panel->clear();
    for (const Place& place : std::as_const(m_suggestions)) {
        auto* item = new QListWidgetItem(place.mainText.value_or(QString()), m_panel);
        item->setData(secondaryRole, place.secondaryText.value_or(QString()));
        // The tooltip carries the full text, which the row may have faded out: "Kasarani" with
        // "Nairobi, Kenya" reads "Kasarani, Nairobi, Kenya".
        item->setToolTip(place.secondaryText
                             ? place.mainText.value_or(QString()) + QStringLiteral(", ") + *place.secondaryText
                             : place.mainText.value_or(QString()));
    }
    m_panel->setVisible(!m_suggestions.isEmpty());
    sizePanel();
}

void LocationField::sizePanel()
{
    // A fifth of the window's height, but never less than one row: 900 gives 180, while 200 would
    // give 40 and is raised to 58. Longer lists scroll.
    m_panel->setFixedHeight(qMax(rowHeight, int(window()->height() * 0.2)));
}

void LocationField::setColours(bool darkMode, const QColor& text, const QColor& accent, const QColor& background)
{
    m_dark = darkMode;
    m_field->setColours(text, accent, background);
    auto* delegate = static_cast<PlaceRowDelegate*>(m_panel->itemDelegate());
    // The pins take the field's accent: the brand colour would vanish on the dark tile.
    delegate->setColours(QColor::fromRgba(theme::textColor(darkMode)),
                         darkMode ? QColor(255, 255, 255, 180) : QColor(0x61, 0x61, 0x61), accent);
    m_panel->setStyleSheet(
        QStringLiteral("QListWidget#placeSuggestions { background: %1; border: none; border-radius: 25px;"
                       " padding: 12px 14px; outline: none; }")
            .arg(QColor::fromRgba(darkMode ? theme::darkTile : theme::lightTile).name()));
    // The view does not notice that its delegate's colours changed, so it is told to repaint.
    m_panel->viewport()->update();
}

void LocationField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizePanel();
}

void LocationField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Until the field is placed in its window, window() may be another widget, so the height is
    // worked out again on show.
    sizePanel();
}

bool LocationField::eventFilter(QObject* watched, QEvent* event)
{
    // Down is taken over only while there are suggestions to enter; otherwise the line edit gets
    // it as usual.
    if (watched == m_field->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_panel->isVisible() && m_panel->count() > 0) {
        m_panel->setFocus();
        // With the first row current, the arrow keys move on from there and Enter picks through
        // activated.
        m_panel->setCurrentRow(0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
