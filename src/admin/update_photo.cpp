#include "admin/update_photo.h"

#include "admin/image_picker.h"
#include "admin/service_form.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/bottom_sheet.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/snackbar.h"
#include "controls/submit_hold.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/loading_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor sheetColour(bool dark)
{
    return QColor::fromRgba(dark ? theme::darkPanel : theme::lightPage);
}

} // namespace

UpdatePhoto::UpdatePhoto(AppContext& context, const QString& id, QWidget* parent)
    : QWidget(parent), m_context(context), m_id(id), m_close(new QToolButton(this)),
      m_picker(new ImagePicker(context, this)), m_update(new QPushButton(QStringLiteral("Update Service Photo"), this))
{
    setObjectName(QStringLiteral("updatePhoto"));
    m_close->setObjectName(QStringLiteral("closeUpdatePhotoButton"));
    m_close->setAutoRaise(true);
    m_close->setIconSize({24, 24});
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setToolTip(tr("Close"));
    m_update->setObjectName(QStringLiteral("updatePhotoButton"));
    m_update->setFixedSize(220, 42);
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setStyleSheet(primaryButtonStyle());

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 24);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addWidget(m_picker);
    layout->addWidget(m_update, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_close, &QToolButton::clicked, this, &UpdatePhoto::closeRequested);
    connect(m_update, &QPushButton::clicked, this, &UpdatePhoto::submit);
    submit::ignoreDoubleClicks(m_update);
    connect(&context.appState, &AppState::changed, this, &UpdatePhoto::applyTheme);
    applyTheme();
}

BottomSheet* UpdatePhoto::open(AppContext& context, QWidget* host, const QString& id)
{
    auto* form = new UpdatePhoto(context, id);
    BottomSheet::Style style;
    style.background = sheetColour(context.appState.darkMode());
    // Room for the preview of a photo chosen after the sheet opened.
    style.heightFraction = 0.6;
    style.barrier = false;
    BottomSheet* sheet = BottomSheet::open(host, form, style);
    sheet->setObjectName(QStringLiteral("updatePhotoSheet"));
    connect(form, &UpdatePhoto::closeRequested, sheet, &BottomSheet::dismiss);
    connect(&context.appState, &AppState::changed, sheet,
            [sheet, &context] { sheet->setBackground(sheetColour(context.appState.darkMode())); });
    return sheet;
}

void UpdatePhoto::submit()
{
    // The photo chosen last is the one to send, not the one before it.
    if (m_picker->reading()) {
        Toast::show(this, photoStillReadingText.toString(), palette::red);
        return;
    }
    if (!m_picker->imageFile()) {
        Toast::show(this, QStringLiteral("Image cannot be empty"), palette::red);
        return;
    }
    sendPhoto();
}

void UpdatePhoto::sendPhoto()
{
    submit::hold(m_update);
    Dialogs::sendWithLoading(
        m_context.api, this, endpoints::updateImage(m_id, m_picker->imageBase64()), this, [this](const Answer& answer) {
            const submit::ReleaseAtEnd release(m_update);
            notifyAnswer(this, readParsedCode(answer), serviceUpdateNotices(), {{201, [this] {
                                                                                     clearTextFields();
                                                                                     Q_EMIT photoUpdated();
                                                                                 }}});
        });
}

void UpdatePhoto::clearTextFields()
{
    m_picker->clear();
}

void UpdatePhoto::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_close->setIcon(Icons::icon(u"close", text));
    m_picker->setColours(text, accent);
}
