#pragma once

#include "widgets/app_context.h"
#include "widgets/file_chooser.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

// A photo file read whole, checked against what the server takes and encoded for the form.
struct PhotoFile
{
    enum class Problem
    {
        None,
        Unreadable,
        TooLarge,
        NotAnImage
    };

    Problem problem = Problem::None;
    // Standard base64 of the whole file, padded, without line breaks. Kept as bytes: the form text
    // is made from it only when it is sent.
    QByteArray base64;
    // Scaled to fit the box given to readPhotoFile; null when none was asked for.
    QImage preview;
};

// Refuses a file over photo::maxBytes before reading it. Safe to call off the interface thread.
PhotoFile readPhotoFile(const QString& path, QSize previewBox = QSize());
// The red notice for a refused file; empty for Problem::None.
QString photoProblemText(PhotoFile::Problem problem);

// The image box of the photo forms: the caption ("Select an image", or the chosen file's path),
// the chosen photo's rounded preview, the photo-album button and, while a file is chosen, the clear
// button. A chosen file is read and encoded off the interface thread; until it is ready, and when
// it is refused, the previous choice stays.
class ImagePicker : public QWidget
{
    Q_OBJECT

public:
    ImagePicker(AppContext& context, QWidget* parent = nullptr);
    ~ImagePicker() override;

    static FileChooser::Request dialogRequest();

    std::optional<QString> imageFile() const { return m_file; }
    std::optional<QString> imageBase64() const;
    bool reading() const { return m_reading; }
    QSize previewSize() const;

    // Opens the file dialog; a cancelled dialog changes nothing.
    void choose();
    // Starts reading the file as if the dialog had returned it.
    void load(const QString& path);
    void clear();
    void setColours(const QColor& text, const QColor& accent);
    // The caption while no file is chosen ("Select an image" unless told).
    void setEmptyCaption(const QString& caption);

Q_SIGNALS:
    void changed();

private:
    void accept(const QString& path, const PhotoFile& photo);
    void refresh();

    AppContext& m_context;
    QLabel* m_caption;
    QWidget* m_preview;
    QToolButton* m_album;
    QToolButton* m_clear;
    std::optional<QString> m_file;
    std::optional<QByteArray> m_base64;
    QImage m_previewImage;
    QString m_emptyCaption = QStringLiteral("Select an image");
    bool m_reading = false;
    // Bumped by every choice and clear, so that a late read of an older choice is dropped.
    quint64 m_generation = 0;
};
