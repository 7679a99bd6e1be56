#pragma once

#include "PanelRules.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <map>

// The state picture of the control panel: the main circuit with its switch states for
// the models that show one, else the model's picture of the state from
// <program>/Pic/<model>/ (Stop.png, Run.png, Fault.png, Unknown.png), or a plain state
// box with the state text when the model has none.
class CPanelPicture : public QWidget {
    Q_OBJECT
public:
    CPanelPicture(const QString& pictureFolder, bool diagram, QWidget* parent = nullptr);

    void SetState(enPanelState state, const QString& text, const std::array<int32_t, 3>& switches);
    enPanelState State() const { return m_state; }
    // The picture drawn for the state; null when the plain box stands in.
    QPixmap Picture(enPanelState state) const;
    static QString PictureName(enPanelState state);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintBox(QPainter& painter, const QRect& rect) const;

    QString m_folder;
    bool m_diagram;
    enPanelState m_state = enPanelState::Unknown;
    QString m_text;
    std::array<int32_t, 3> m_switches{};
    mutable std::map<enPanelState, QPixmap> m_pictures;
};
