#pragma once

#include <QFrame>

class QTextBrowser;

namespace iw
{

struct HelpTopicText;

// The small pop-up of "Whats This?": one field's topic beside the field.
// Escape or a click elsewhere closes it; a link in it asks for the full topic.
class WhatsThisBox : public QFrame
{
    Q_OBJECT
public:
    explicit WhatsThisBox(QWidget* parent = nullptr);

    // Shows `topic` just below `field`.
    void showFor(const HelpTopicText& topic, QWidget* field);
    QString shownTopic() const { return m_topic; }

signals:
    void topicRequested(const QString& id);

private:
    QTextBrowser* m_text = nullptr;
    QString m_topic;
};

} // namespace iw
