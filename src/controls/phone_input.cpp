/*
 * Lets the user pick a country and type a national number, and turns the two into one
 * international number. The country list and the number checks come from PhoneRules, and the flags
 * are cut from one bundled image. Typing updates the error text and then emits the number;
 * choosing a country in the sheet goes through setRegion, which does the same for digits already
 * typed. The chosen country lives in m_country and the digits only in the line edit, so number and
 * validity are worked out afresh whenever they are asked for.
 */
#include "controls/phone_input.h"

#include "controls/bottom_sheet.h"
#include "controls/icons.h"
#include "utils/contrast.h"
#include "utils/phone_rules.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The size of one flag in the sheet image, in pixels. The button and the list draw flags at twice
// this size, 32 by 22.
constexpr int flagWidth = 16;
constexpr int flagHeight = 11;
// Each list item carries its region code and dial code under these roles; the delegate, the filter
// and the chosen signal all read them from there.
constexpr int regionRole = Qt::UserRole;
constexpr int dialRole = Qt::UserRole + 1;

// A code that QLocale does not know is shown as it stands, so a country always has some name to
// sort and search by.
QString displayName(const QString& region)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(region);
    if (territory == QLocale::AnyTerritory)
        return region;
    return QLocale::territoryToString(territory);
}

const QImage& flagSheet()
{
    static const QImage sheet(QStringLiteral(":/assets/images/flags.png"));
    return sheet;
}

// Draws flag, name and dial code on one row; a delegate keeps the list of some 240 countries cheap.
class CountryDelegate : public QStyledItemDelegate
{
public:
    CountryDelegate(const QColor& text, QObject* parent) : QStyledItemDelegate(parent), m_text(text) {}

    // The same size for each row, which the list's setUniformItemSizes(true) relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, 40}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            QColor hover = m_text;
            hover.setAlpha(30);
            p->fillRect(option.rect, hover);
        }
        const QString region = index.data(regionRole).toString();
        const QPixmap flag = PhoneInput::flag(region, 2);
        const QRect r = option.rect.adjusted(16, 0, -16, 0);
        // The flag is drawn at factor 2 and so is 22 pixels high; going up by flagHeight, half of
        // that, centres it in the row.
        p->drawPixmap(r.left(), r.center().y() - flagHeight, flag);
        p->setPen(m_text);
        // The name starts 48 pixels in (32 for the flag, 16 as a gap) and leaves 70 at the right
        // for the dial code. The elision width takes off the same 118 (32 + 86); change one and
        // the other must follow, or long names get clipped or cut short too early.
        p->drawText(r.adjusted(flagWidth * 2 + 16, 0, -70, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  r.width() - flagWidth * 2 - 86));
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("+%1").arg(index.data(dialRole).toInt()));
        p->restore();
    }

private:
    QColor m_text;
};

} // namespace

const QList<PhoneInput::Country>& PhoneInput::countries()
{
    // Built on the first call and kept for the whole run, including an empty list if the rules
    // were not available at that moment. The references and the order handed out therefore stay
    // the same.
    static const QList<Country> all = [] {
        QList<Country> list;
        if (const PhoneRules* rules = PhoneRules::instance()) {
            for (const PhoneRules::Region& region : rules->regions())
                list.append({region.code, displayName(region.code), region.dialCode});
        }
        std::sort(list.begin(), list.end(),
                  [](const Country& a, const Country& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
        return list;
    }();
    return all;
}

std::optional<PhoneInput::Country> PhoneInput::country(const QString& region)
{
    // The match is exact and case-sensitive: "ke" does not find "KE".
    for (const Country& country : countries()) {
        if (country.region == region)
            return country;
    }
    return std::nullopt;
}

// Draws each region and factor once and then answers from the cache. Call it from the GUI thread
// only, since it works with QPixmap and the static cache has no lock.
QPixmap PhoneInput::flag(const QString& region, int factor)
{
    static QHash<QString, QPixmap> cache;
    const QString key = region + QString::number(factor);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    QImage cell;
    // Only two capital ASCII letters give a place in the sheet; other codes leave the cell null
    // and end up as the lettered tile.
    if (region.size() == 2 && region.at(0).isUpper() && region.at(1).isUpper() && region.at(0).unicode() < 128 &&
        region.at(1).unicode() < 128) {
        const int row = region.at(0).unicode() - 'A';
        const int column = region.at(1).unicode() - 'A';
        // The first letter picks the row and the second the column: "KE" is row 10, column 4, so
        // the cell starts at x 64, y 110.
        cell = flagSheet().copy(column * flagWidth, row * flagHeight, flagWidth, flagHeight);
    }
    // A cell counts as blank until one pixel that is not fully transparent turns up. A null cell
    // has no pixels, so the loops do not run and it stays blank.
    bool blank = true;
    for (int y = 0; blank && y < cell.height(); ++y) {
        for (int x = 0; blank && x < cell.width(); ++x)
            blank = qAlpha(cell.pixel(x, y)) == 0;
    }
    QPixmap pixmap(flagWidth * factor, flagHeight * factor);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (blank) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x9E, 0x9E, 0x9E));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(pixmap.rect(), 2, 2);
        QFont font;
        font.setPixelSize(flagHeight * factor * 2 / 3);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pixmap.rect(), Qt::AlignCenter, region);
    } else {
        p.drawImage(pixmap.rect(), cell);
    }
    // Painting has to end before the pixmap is copied into the cache and returned.
    p.end();
    cache.insert(key, pixmap);
    return pixmap;
}

QString PhoneInput::international(const QString& region, const QString& typedDigits)
{
    const PhoneRules* rules = PhoneRules::instance();
    // Without the rules there is no dial code to put in front: the digits go as typed.
    if (!rules)
        return typedDigits;
    const std::optional<Country> chosen = country(region);
    const int dial = chosen ? chosen->dialCode : 0;
    QString national = typedDigits;
    // The parsed form is used only if it belongs to the chosen country. For "KE" with dial code
    // 254, "0712345678" parsed as 712345678 gives "+254712345678"; if the parse names another
    // country code, the typed digits follow +254 unchanged.
    if (const std::optional<PhoneRules::Number> parsed = rules->parse(region, typedDigits);
        parsed && parsed->countryCode == dial)
        national = parsed->nationalSignificant;
    return QStringLiteral("+%1%2").arg(dial).arg(national);
}

bool PhoneInput::isValidNumber(const QString& region, const QString& typedDigits)
{
    const PhoneRules* rules = PhoneRules::instance();
    // Without the rules every number passes, so the error text stays hidden.
    return !rules || rules->isValidForRegion(region, typedDigits);
}

PhoneInput::PhoneInput(const QString& label, const QString& hint, const QString& region, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_countryButton(new QToolButton(this)),
      m_edit(new QLineEdit(this)), m_error(new QLabel(tr("Invalid Mobile Number"), this))
{
    setObjectName(QStringLiteral("phoneInput"));
    // Set directly rather than through setRegion, so construction emits nothing. A region missing
    // from the list is kept with dial code 0, which leaves the button without a code.
    m_country = country(region).value_or(Country{region, displayName(region), 0});
    m_countryButton->setObjectName(QStringLiteral("phoneCountryButton"));
    m_countryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_countryButton->setIconSize({flagWidth * 2, flagHeight * 2});
    m_countryButton->setAutoRaise(true);
    m_countryButton->setCursor(Qt::PointingHandCursor);
    m_countryButton->setToolTip(tr("Choose country"));
    m_edit->setObjectName(QStringLiteral("phoneNumberField"));
    m_edit->setPlaceholderText(hint);
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // E.164 allows at most 15 digits in all; a national number never needs more.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,15}")), m_edit));
    m_edit->setMinimumHeight(36);
    m_error->setObjectName(QStringLiteral("phoneError"));
    m_error->setStyleSheet(QStringLiteral("color: #FF5252; font-size: 11px;"));
    m_error->hide();

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_countryButton);
    row->addWidget(m_edit, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addLayout(row);
    layout->addWidget(m_error);

    // textEdited fires for the user's edits only, not for setText() or clear(), so changes made by
    // code are not reported from here. The error is brought up to date first, so listeners to
    // changed() find it already right.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        updateError();
        report();
    });
    connect(m_countryButton, &QToolButton::clicked, this, &PhoneInput::openCountryChooser);
    // Also fills in the country button's flag and code, so m_country must be set by now.
    setColours(m_text, m_accent, m_sheetBackground);
}

QString PhoneInput::text() const
{
    return m_edit->text();
}

void PhoneInput::setRegion(const QString& region)
{
    const std::optional<Country> chosen = country(region);
    // An unknown region or the present one changes nothing and emits nothing. Otherwise the new
    // country, button and error are in place before regionChanged goes out, and changed follows
    // it.
    if (!chosen || chosen->region == m_country.region)
        return;
    m_country = *chosen;
    updateCountryButton();
    updateError();
    Q_EMIT regionChanged(region);
    // The number already typed now belongs to another country.
    if (!text().isEmpty())
        report();
}

void PhoneInput::clear()
{
    m_edit->clear();
    // Clearing by code does not fire textEdited, so a message left from the old digits has to be
    // hidden here.
    updateError();
}

void PhoneInput::report()
{
    Q_EMIT changed(number());
}

void PhoneInput::updateError()
{
    // An empty field is not treated as an error, though a partly typed number is.
    m_error->setVisible(!text().isEmpty() && !isValid());
}

void PhoneInput::updateCountryButton()
{
    m_countryButton->setIcon(QIcon(flag(m_country.region, 2)));
    m_countryButton->setText(m_country.dialCode > 0 ? QStringLiteral("+%1 ").arg(m_country.dialCode) : QString());
}

void PhoneInput::setColours(const QColor& text, const QColor& accent, const QColor& sheetBackground)
{
    m_text = text;
    m_accent = accent;
    m_sheetBackground = sheetBackground;
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(text.name()));
    m_countryButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 14px; border: none;"
                                                  " border-bottom: 1px solid %2; padding: 4px; }")
                                       .arg(text.name(), accent.name()));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none;"
                                         " border-bottom: 1px solid %2; padding: 4px; font-size: 14px; }"
                                         "QLineEdit:focus { border-bottom: 2px solid %2; }")
                              .arg(text.name(), accent.name()));
    // The field is drawn on what the chooser's sheet takes after.
    QPalette palette = m_edit->palette();
    // The style sheet above sets no placeholder colour, so the hint gets its colour through the
    // palette.
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(fieldHint(text.rgba(), sheetBackground.rgba())));
    m_edit->setPalette(palette);
    updateCountryButton();
}

BottomSheet* PhoneInput::openCountryChooser()
{
    QWidget* host = window();
    // Any sheet already open over this window is returned as it is, so a second click does not
    // stack another chooser on top.
    if (BottomSheet* open = BottomSheet::openOver(host))
        return open;
    // The chooser takes the region and text colour held now; a later setColours does not reach a
    // sheet that is already open.
    auto* chooser = new CountryChooser(m_country.region, m_text);
    BottomSheet::Style style;
    style.background = m_sheetBackground;
    style.heightFraction = 0.7;
    BottomSheet* sheet = BottomSheet::open(host, chooser, style);
    sheet->setObjectName(QStringLiteral("countrySheet"));
    chooser->searchField()->setFocus();
    // Picking the current country again still closes the sheet, though setRegion ignores it. Focus
    // goes to the number field last, so the user can type on at once.
    connect(chooser, &CountryChooser::chosen, this, [this, sheet](const QString& region) {
        setRegion(region);
        sheet->dismiss();
        m_edit->setFocus();
    });
    return sheet;
}

CountryChooser::CountryChooser(const QString& current, const QColor& text, QWidget* parent)
    : QWidget(parent), m_search(new QLineEdit(this)), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("countryChooser"));
    m_search->setObjectName(QStringLiteral("countrySearchField"));
    m_search->setPlaceholderText(tr("Search country"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(u"search", text), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    QColor faint = text;
    faint.setAlpha(90);
    // HexArgb keeps the alpha of the faint border; a plain name() would write it fully opaque.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: 1px solid %2;"
                                           " border-radius: 8px; padding: 4px 8px; font-size: 14px; }")
                                .arg(text.name(), faint.name(QColor::HexArgb)));
    m_list->setObjectName(QStringLiteral("countryList"));
    m_list->setItemDelegate(new CountryDelegate(text, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Hovering is reported without a pressed button only when tracking is on; the delegate's
    // highlight needs it.
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    for (const PhoneInput::Country& country : PhoneInput::countries()) {
        // Passing the list as parent appends the item and makes the list its owner. Items follow
        // the order of countries(), so the first one shown is the first by name.
        auto* item = new QListWidgetItem(country.name, m_list);
        item->setData(regionRole, country.region);
        item->setData(dialRole, country.dialCode);
        if (country.region == current)
            m_list->setCurrentItem(item);
    }
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem(), QAbstractItemView::PositionAtCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 8, 24, 8);
    layout->setSpacing(8);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    connect(m_search, &QLineEdit::textChanged, this, &CountryChooser::filter);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT chosen(item->data(regionRole).toString()); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Q_EMIT chosen(item->data(regionRole).toString()); });
    // Enter in the search field takes the topmost country still shown; when the filter has hidden
    // them all, nothing is emitted.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < m_list->count(); ++i) {
            if (!m_list->item(i)->isHidden()) {
                Q_EMIT chosen(m_list->item(i)->data(regionRole).toString());
                return;
            }
        }
    });
}

void CountryChooser::filter(const QString& query)
{
    const QString wanted = query.trimmed();
    QString digits = wanted;
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    // Digits with or without a leading plus search the dial codes by prefix: "+25" keeps 254 and
    // 255 but not 125. A lone "+" leaves no digits and is looked up as text instead.
    const bool byDial =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        bool match = true;
        if (byDial)
            match = QString::number(item->data(dialRole).toInt()).startsWith(digits);
        else if (!wanted.isEmpty())
            match = item->text().contains(wanted, Qt::CaseInsensitive) ||
                    item->data(regionRole).toString().compare(wanted, Qt::CaseInsensitive) == 0;
        item->setHidden(!match);
    }
}

// Counts the items the filter left in, whether or not they are scrolled into view.
int CountryChooser::shownCount() const
{
    int shown = 0;
    for (int i = 0; i < m_list->count(); ++i)
        shown += m_list->item(i)->isHidden() ? 0 : 1;
    return shown;
}
