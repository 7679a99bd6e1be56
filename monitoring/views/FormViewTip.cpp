/*
 * Draws one translated hint, centred and word-wrapped, in 15-pixel Arial across the whole widget;
 * without a language handle the hint is empty.
 */
#include "FormViewTip.h"

#include "KSLanHandle.h"

#include <QPainter>

CFormViewTip::CFormViewTip(const CKSLanHandle* lan, QWidget* parent)
    : QWidget(parent),
      m_hint(QString::fromStdString(lan ? lan->LoadIniString("IDS_CFormViewTip_str2") : "")) {
    QFont hintFont("Arial");
    hintFont.setPixelSize(15);
    setFont(hintFont);
    setAccessibleName(m_hint);
}

void CFormViewTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_hint);
}
