#pragma once

#include "models/user.h"
#include "widgets/page.h"

class BottomSheet;
class NetworkImage;
class QToolButton;

// One service's photo, large, on a black page; the pencil opens the photo updater in a sheet. A
// changed photo leaves for a fresh home page.
class ViewPhoto : public Page
{
    Q_OBJECT

public:
    // image: the photo's address as the service record has it.
    ViewPhoto(AppContext& context, const User& user, const QString& image, const QString& name, const QString& id,
              QWidget* parent = nullptr);

    NetworkImage* photo() const { return m_photo; }
    QToolButton* editAction() const { return m_edit; }

    BottomSheet* openPhotoEditor();

private:
    void leaveForHome();

    User m_user;
    QString m_id;
    NetworkImage* m_photo;
    QToolButton* m_edit;
};
