#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QAction;

// A labelled text field with a leading icon and, for secrets, an eye that shows or hides the text.
// value() stays absent until the user first edits the field; an emptied field holds empty text.
class TextField : public QWidget
{
    Q_OBJECT

public:
    TextField(const QString& label, const QString& hint, const QString& iconName, QWidget* parent = nullptr);

    // Shows under the field how many characters it holds of the limit ("87/100"), as it fills;
    // past the limit it says the text is too long. Spaces at either end are not counted.
    void setLengthLimit(int limit);
    QLabel* lengthCounter() const { return m_counter; }

    // Hides the text and adds the eye toggle.
    void setSecret(bool secret);
    bool textHidden() const;

    std::optional<QString> value() const { return m_value; }
    // Empties the field and makes value() absent again, as if it had never been edited.
    void clear();
    QLineEdit* lineEdit() const { return m_edit; }
    // background: what the field is drawn on, when known, so that its hint keeps 4.5:1 there;
    // without it the hint is the text at two thirds.
    void setColours(const QColor& text, const QColor& accent, const QColor& background = {});

Q_SIGNALS:
    void edited(const QString& text);

private:
    void toggleHidden();
    void updateEye();
    void updateCounter();

    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_counter = nullptr;
    int m_lengthLimit = 0;
    QAction* m_leading = nullptr;
    QAction* m_eye = nullptr;
    QString m_iconName;
    QColor m_text = Qt::white;
    QColor m_accent = Qt::white;
    std::optional<QString> m_value;
};
