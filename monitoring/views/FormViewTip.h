#pragma once

#include <QWidget>

class CKSLanHandle;

// One hint for the user, drawn centred in the view.
class CFormViewTip : public QWidget {
    Q_OBJECT
public:
    explicit CFormViewTip(const CKSLanHandle* lan, QWidget* parent = nullptr);

    const QString& Hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hint;
};
