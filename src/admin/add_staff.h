#pragma once

#include "models/user.h"
#include "widgets/page.h"

class ContactFields;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class ShrinkText;

// Adds a staff user, who signs in at the desk, to the company: name, e-mail address, phone number
// and user level. Opened over the home page; a success leads to the staff list.
class AddStaff : public Page
{
    Q_OBJECT

public:
    AddStaff(AppContext& context, const User& user, QWidget* parent = nullptr);

    void submit();
    void addUser();

    Roles userLevel() const { return m_userLevel; }
    ContactFields* contact() const { return m_contact; }

    // What the administrator tells a new staff user about signing in for the first time.
    static QString firstSignInNote(const QString& name, const QString& email);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    User m_user;
    Roles m_userLevel = Roles::FrontOffice;
    QFrame* m_panel;
    QLabel* m_icon;
    QLabel* m_heading;
    ContactFields* m_contact;
    ShrinkText* m_levelCaption;
    QButtonGroup* m_levels;
    QList<QRadioButton*> m_levelChoices;
    QPushButton* m_add;
};
