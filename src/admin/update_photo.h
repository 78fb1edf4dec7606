#pragma once

#include "widgets/app_context.h"

#include <QString>
#include <QWidget>
#include <optional>

class BottomSheet;
class ImagePicker;
class QPushButton;
class QToolButton;

// The form that replaces a service's photo, shown in a bottom sheet of the photo page: a close
// button, the image box and "Update Service Photo". It sends the photo itself; the page decides
// where to go after a success.
class UpdatePhoto : public QWidget
{
    Q_OBJECT

public:
    UpdatePhoto(AppContext& context, const QString& id, QWidget* parent = nullptr);

    // Opens the form in a sheet over host that leaves host usable.
    static BottomSheet* open(AppContext& context, QWidget* host, const QString& id);

    ImagePicker* imagePicker() const { return m_picker; }

    void submit();
    void sendPhoto();
    void clearTextFields();

Q_SIGNALS:
    void closeRequested();
    // After the success notice of a changed photo.
    void photoUpdated();

private:
    void applyTheme();

    AppContext& m_context;
    QString m_id;
    QToolButton* m_close;
    ImagePicker* m_picker;
    QPushButton* m_update;
    std::optional<bool> m_styledDark;
};
