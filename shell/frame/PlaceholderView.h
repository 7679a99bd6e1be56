#pragma once

#include <QWidget>

class QLabel;

// Stands in for a view that is not built yet: it carries the view's class name (as its
// object and accessible name) and its caption.
class CPlaceholderView : public QWidget {
    Q_OBJECT
public:
    CPlaceholderView(const QString& className, const QString& caption, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const;

private:
    QLabel* m_caption;
};
