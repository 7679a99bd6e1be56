/*
 * Builds a widget holding one centred, greyed label with the caption. The class name becomes the
 * widget's object and accessible name.
 */
#include "PlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

CPlaceholderView::CPlaceholderView(const QString& className, const QString& caption,
                                   QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)) {
    setObjectName(className);
    setAccessibleName(className);
    m_caption->setAlignment(Qt::AlignCenter);
    // A disabled label is drawn in the palette's disabled colours.
    m_caption->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    SetCaption(caption);
}

// Keeps the label's text, its accessible name and the widget's accessible description the same.
void CPlaceholderView::SetCaption(const QString& caption) {
    m_caption->setText(caption);
    m_caption->setAccessibleName(caption);
    setAccessibleDescription(caption);
}

QString CPlaceholderView::Caption() const {
    return m_caption->text();
}
