#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class BottomSheet;

// The international phone-number input of every form that takes a phone: a country button
// (flag and dial code) that opens a searchable country chooser in a bottom sheet, and a field for
// the national digits. On every change it reports the number in international form, "+", the
// country's dial code and the national digits ("+254712345678").
class PhoneInput : public QWidget
{
    Q_OBJECT

public:
    struct Country
    {
        QString region; // ISO 3166 two-letter code, "KE"
        QString name;   // "Kenya"
        int dialCode = 0;
    };

    // Every region the number rules know, ordered by name; none when the rules did not load
    // (PhoneRules::instance()), and then the field reports and accepts the digits as typed.
    static const QList<Country>& countries();
    static std::optional<Country> country(const QString& region);
    // The region's flag, size 16 by 11 scaled by factor; a lettered tile where none is bundled.
    static QPixmap flag(const QString& region, int factor = 2);
    // "+" dial code and the national significant number of the typed digits (a trunk prefix such
    // as Kenya's leading 0 is dropped); the typed digits as they are while they do not parse.
    static QString international(const QString& region, const QString& typedDigits);
    static bool isValidNumber(const QString& region, const QString& typedDigits);

    explicit PhoneInput(const QString& label = QStringLiteral("Phone Number"),
                        const QString& hint = QStringLiteral("712345678"), const QString& region = QStringLiteral("KE"),
                        QWidget* parent = nullptr);

    QString region() const { return m_country.region; }
    int dialCode() const { return m_country.dialCode; }
    void setRegion(const QString& region);
    // The national digits as typed.
    QString text() const;
    // The number as last reported.
    QString number() const { return international(m_country.region, text()); }
    bool isValid() const { return isValidNumber(m_country.region, text()); }
    // Empties the field without a report, as a form does after it sent its values.
    void clear();
    void setColours(const QColor& text, const QColor& accent, const QColor& sheetBackground);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* countryButton() const { return m_countryButton; }
    BottomSheet* openCountryChooser();

Q_SIGNALS:
    void changed(const QString& international);
    void regionChanged(const QString& region);

private:
    void report();
    void updateCountryButton();
    void updateError();

    Country m_country;
    QLabel* m_label;
    QToolButton* m_countryButton;
    QLineEdit* m_edit;
    QLabel* m_error;
    QColor m_text = Qt::white;
    QColor m_accent = Qt::white;
    QColor m_sheetBackground = QColor(0x01, 0x16, 0x1C);
};

// The chooser shown in the bottom sheet: a search field over the list of countries.
class CountryChooser : public QWidget
{
    Q_OBJECT

public:
    CountryChooser(const QString& current, const QColor& text, QWidget* parent = nullptr);

    // Shows only the countries whose name, code or dial code matches.
    void filter(const QString& query);
    int shownCount() const;
    QListWidget* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }

Q_SIGNALS:
    void chosen(const QString& region);

private:
    QLineEdit* m_search;
    QListWidget* m_list;
};
