#pragma once

#include <QWidget>

class QLabel;

// The product name as a logo in two styled halves, with a small caption two lines below it.
class BrandTitle : public QWidget
{
    Q_OBJECT

public:
    explicit BrandTitle(const QString& caption, QWidget* parent = nullptr);

    void setColour(const QColor& colour);

private:
    QLabel* m_name;
    QLabel* m_caption;
};
