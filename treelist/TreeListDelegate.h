#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// Draws grid lines when asked and makes the in-place editor that the tree-list requests
// for one cell: an edit box, or a drop-down with given entries.
class CTreeListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetGridLines(bool on) { m_gridLines = on; }
    // The next editor opened is an edit box (options empty) or a drop-down.
    void PrepareEditor(const QStringList& options, int current);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

signals:
    void edited(const QModelIndex& index, const QString& text, int comboIndex) const;

private:
    bool m_gridLines = false;
    QStringList m_options;
    int m_current = 0;
};
