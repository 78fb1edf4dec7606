#pragma once

#include "models/agent_match.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>

// One found agent of the intake's search: a person icon and the name on one line, faded out where
// too long; the phone below it. A click runs the chosen action.
class AgentChoiceRow : public QWidget
{
public:
    AgentChoiceRow(std::shared_ptr<const AgentMatch> agent, QColor textColour, std::function<void()> chosen,
                   QWidget* parent);

    QString name() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<const AgentMatch> m_agent;
    QColor m_text;
    std::function<void()> m_chosen;
};
