/*
 * Paints cells, with grid lines when switched on, and builds the in-place editor picked by the
 * latest PrepareEditor call. The stored options and index must therefore be set before the view
 * opens an editor, because createEditor and setEditorData read them. setModelData reports the
 * result through edited and leaves the model unchanged.
 */
#include "TreeListDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

void CTreeListDelegate::PrepareEditor(const QStringList& options, int current) {
    m_options = options;
    m_current = current;
}

void CTreeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_gridLines)
        return;
    // Saving and restoring keeps the grid pen from leaking into later painting with the same
    // painter.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // Only the bottom and right edges are drawn, so neighbouring cells together form one grid line
    // between them.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QWidget* CTreeListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    if (m_options.isEmpty())
        return new QLineEdit(parent);
    auto* combo = new QComboBox(parent);
    combo->addItems(m_options);
    return combo;
}

void CTreeListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(m_current);
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    line->setText(index.data(Qt::DisplayRole).toString());
    // Selecting everything lets typing replace the old cell text at once.
    line->selectAll();
}

void CTreeListDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const {
    // The model is left alone: the owner of the list decides whether the value is taken.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        emit edited(index, combo->currentText(), combo->currentIndex());
    else
        emit edited(index, qobject_cast<QLineEdit*>(editor)->text(), -1);
}
