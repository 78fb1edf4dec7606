/*
 * Lets the user choose a photo, checks and encodes the file on a pool thread, and shows a rounded
 * preview. A choice runs from choose through load to readPhotoFile on the worker, and comes back
 * to accept on the interface thread. The generation number ties the two ends together: a result is
 * taken only while its number is still the current one. The picker's state is touched on the
 * interface thread alone, and the preview widget paints straight from the picker's image, so a
 * change to that image must be followed by refresh.
 */
#include "admin/image_picker.h"

#include "api/photo_limits.h"
#include "controls/icons.h"
#include "controls/toast.h"
#include "utils/colors.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QSize previewBox(280, 160);
constexpr qreal previewRadius = 12;

// The chosen photo, fitted inside its box with rounded corners.
class RoundedPreview : public QWidget
{
public:
    // The picker passes its image in before that member is constructed, so this constructor may
    // only bind the reference and must not read the image.
    explicit RoundedPreview(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image)
    {
        setObjectName(QStringLiteral("imagePreview"));
        setFixedSize(previewBox);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull())
            return;
        // Fits by the tighter side and centres the rest: a 1000 x 500 image becomes 280 x 140 with
        // 10 free above and below. Smaller images are enlarged to the box as well.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, previewRadius, previewRadius);
        p.setClipPath(clip);
        p.drawImage(target, m_image);
    }

private:
    // A reference, not a copy: the picker assigns new images to the same member, and the next
    // paint shows them.
    const QImage& m_image;
};

} // namespace

// Every refusal returns before the encoding at the end, so a result with a problem has an empty
// base64. The function touches nothing but its arguments and locals, which lets it run on a
// worker.
PhotoFile readPhotoFile(const QString& path, QSize box)
{
    PhotoFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = PhotoFile::Problem::Unreadable;
        return result;
    }
    // A file of exactly photo::maxBytes passes; one byte more is refused.
    if (file.size() > photo::maxBytes) {
        result.problem = PhotoFile::Problem::TooLarge;
        return result;
    }
    // A file that grows while it is read is cut at one byte over the limit, and refused.
    const QByteArray bytes = file.read(photo::maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.problem = PhotoFile::Problem::Unreadable;
        return result;
    }
    if (bytes.size() > photo::maxBytes) {
        result.problem = PhotoFile::Problem::TooLarge;
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The bytes decide the format, so a wrong file name extension neither helps nor hurts.
    reader.setDecideFormatFromContent(true);
    if (!photo::acceptedFormat(reader.format())) {
        result.problem = PhotoFile::Problem::NotAnImage;
        return result;
    }
    // The default QSize() is invalid; then only the format is checked, nothing is decoded and
    // preview stays null.
    if (box.isValid()) {
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Asking for a scaled read avoids holding the full picture: a 4000 x 2000 photo for a 280
        // x 160 box is read at 280 x 140. A photo that already fits keeps its size.
        if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
        result.preview = reader.read();
        if (result.preview.isNull()) {
            result.problem = PhotoFile::Problem::NotAnImage;
            return result;
        }
    }
    result.base64 = bytes.toBase64();
    return result;
}

QString photoProblemText(PhotoFile::Problem problem)
{
    switch (problem) {
    case PhotoFile::Problem::None:
        return QString();
    case PhotoFile::Problem::Unreadable:
        return QStringLiteral("The file could not be read");
    case PhotoFile::Problem::TooLarge:
        return QStringLiteral("The image is larger than %1 MiB").arg(photo::maxBytes / (qint64{1024} * 1024));
    case PhotoFile::Problem::NotAnImage:
        return QStringLiteral("The file is not a JPEG, PNG, BMP or GIF image");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point at a case left out.
    return QString();
}

ImagePicker::ImagePicker(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_caption(new QLabel(this)),
      m_preview(new RoundedPreview(m_previewImage, this)), m_album(new QToolButton(this)),
      m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("imagePicker"));
    m_caption->setObjectName(QStringLiteral("imageCaption"));
    m_caption->setWordWrap(true);
    m_caption->setMinimumWidth(previewBox.width());
    m_caption->setMaximumWidth(previewBox.width() + 120);
    m_album->setObjectName(QStringLiteral("pickImageButton"));
    m_album->setToolTip(tr("Choose a photo"));
    m_clear->setObjectName(QStringLiteral("clearImageButton"));
    m_clear->setToolTip(tr("Forget the chosen photo"));
    for (QToolButton* button : {m_album, m_clear}) {
        button->setAutoRaise(true);
        button->setIconSize({28, 28});
        button->setCursor(Qt::PointingHandCursor);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(m_caption);
    texts->addWidget(m_preview, 0, Qt::AlignLeft);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(texts);
    layout->addWidget(m_album, 0, Qt::AlignVCenter);
    layout->addWidget(m_clear, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    connect(m_album, &QToolButton::clicked, this, &ImagePicker::choose);
    connect(m_clear, &QToolButton::clicked, this, &ImagePicker::clear);
    // The button icons are made only in setColours, so without this call both buttons would be
    // blank until the owner sets its colours.
    setColours(Qt::white, Qt::white);
    refresh();
}

// A running read is not waited for: its QPointer turns null and the result is dropped.
ImagePicker::~ImagePicker() = default;

FileChooser::Request ImagePicker::dialogRequest()
{
    // The dialog opens on the first filter: every image it takes, so that no kind is hidden.
    return {QStringLiteral("Select an image"),
            {QStringLiteral("Image Files (*.jpg *.jpeg *.png *.bmp *.gif)"),
             QStringLiteral("JPEG Files (*.jpg *.jpeg)"), QStringLiteral("Bitmap Files (*.bmp)"),
             QStringLiteral("PNG Files (*.png)"), QStringLiteral("GIF Files (*.gif)"),
             QStringLiteral("All Files (*.*)")}};
}

std::optional<QString> ImagePicker::imageBase64() const
{
    // Base64 is plain ASCII, so Latin-1 converts it exactly. Each call builds the whole string
    // anew.
    return m_base64 ? std::optional<QString>(QString::fromLatin1(*m_base64)) : std::nullopt;
}

QSize ImagePicker::previewSize() const
{
    return m_previewImage.size();
}

void ImagePicker::choose()
{
    FileChooser& chooser = fileChooser(m_context);
    // A cancelled dialog does not reach load, so a read already under way keeps its number and
    // still delivers.
    if (const std::optional<QString> path = chooser.chooseFile(window(), dialogRequest()))
        load(*path);
}

void ImagePicker::load(const QString& path)
{
    const quint64 generation = ++m_generation;
    m_reading = true;
    QPointer<ImagePicker> self(this);
    // The preview is read in device pixels: at a ratio of 1.5 the box is 420 x 240.
    const QSize box = previewBox * devicePixelRatioF();
    // The worker gets copies of path and box and only carries self along; the pointer is looked at
    // once the call is back on the interface thread.
    QThreadPool::globalInstance()->start([self, generation, path, box] {
        PhotoFile photo = readPhotoFile(path, box);
        // The application object receives the queued call because the picker may be gone by then.
        // Checking self before the generation keeps a deleted picker from being read.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, path, photo = std::move(photo)] {
                if (self && self->m_generation == generation)
                    self->accept(path, photo);
            },
            Qt::QueuedConnection);
    });
}

void ImagePicker::accept(const QString& path, const PhotoFile& photo)
{
    // Only the newest read gets here, so an outdated one cannot end the reading state of its
    // successor.
    m_reading = false;
    if (photo.problem != PhotoFile::Problem::None) {
        Toast::show(this, photoProblemText(photo.problem), palette::red, Toast::Length::Long);
        return;
    }
    m_file = path;
    m_base64 = photo.base64;
    m_previewImage = photo.preview;
    // Changes how the image is measured, not its pixels, so previewSize() still answers in device
    // pixels.
    m_previewImage.setDevicePixelRatio(devicePixelRatioF());
    refresh();
    Q_EMIT changed();
}

void ImagePicker::clear()
{
    ++m_generation;
    // The read outdated by the line above never reaches accept, so the flag has to be reset here.
    m_reading = false;
    m_file.reset();
    m_base64.reset();
    m_previewImage = QImage();
    refresh();
    Q_EMIT changed();
}

void ImagePicker::setColours(const QColor& text, const QColor& accent)
{
    m_caption->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(text.name()));
    m_album->setIcon(Icons::icon(u"photo_album", accent, 28));
    m_clear->setIcon(Icons::icon(u"clear", QColor::fromRgba(palette::red), 28));
}

void ImagePicker::setEmptyCaption(const QString& caption)
{
    m_emptyCaption = caption;
    refresh();
}

void ImagePicker::refresh()
{
    m_caption->setText(m_file ? QStringLiteral("Selected image: ") + *m_file : m_emptyCaption);
    m_preview->setVisible(m_file.has_value());
    // The preview only holds a reference and cannot notice a new image, so it is told to repaint.
    m_preview->update();
    m_clear->setVisible(m_file.has_value());
}
