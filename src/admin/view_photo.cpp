#include "admin/view_photo.h"

#include "admin/update_photo.h"
#include "controls/bottom_sheet.h"
#include "controls/network_image.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr Argb black = 0xFF000000;
}

ViewPhoto::ViewPhoto(AppContext& context, const User& user, const QString& image, const QString& name,
                     const QString& id, QWidget* parent)
    : Page(context, black, black, parent), m_user(user), m_id(id), m_photo(new NetworkImage(this))
{
    setObjectName(QStringLiteral("viewPhoto"));
    TitleBar* bar = createBackBar(name, true);
    m_edit = bar->addAction(QStringLiteral("edit"), tr("Change the photo"));
    m_edit->setObjectName(QStringLiteral("editPhotoAction"));
    m_photo->setObjectName(QStringLiteral("largePhoto"));
    m_photo->setFit(NetworkImage::Fit::Cover);
    m_photo->setIndicatorColour(Qt::white);
    m_photo->setAddress(image);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_photo, 1);

    connect(m_edit, &QToolButton::clicked, this, &ViewPhoto::openPhotoEditor);
}

BottomSheet* ViewPhoto::openPhotoEditor()
{
    if (BottomSheet* open = BottomSheet::openOver(this))
        return open;
    BottomSheet* sheet = UpdatePhoto::open(context(), this, m_id);
    connect(qobject_cast<UpdatePhoto*>(sheet->content()), &UpdatePhoto::photoUpdated, this, &ViewPhoto::leaveForHome);
    return sheet;
}

void ViewPhoto::leaveForHome()
{
    context().navigator.home(m_user);
}
