#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <memory>

namespace Tessora {

// Sorts a list model the way people read names: numbers inside texts by
// value, letters without regard to case. The vertical header numbers the rows
// 1..n in the order shown.
class NaturalSortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit NaturalSortProxyModel(QObject* parent = nullptr);
    ~NaturalSortProxyModel() override;

    // Negative: a first; 0: equal; positive: b first.
    static int naturalCompare(const QString& a, const QString& b, Qt::CaseSensitivity cs);

    void setSourceModel(QAbstractItemModel* model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Orders the rows by groupColumn and rows of equal group by withinColumn,
    // in one pass: the order a stable sort by withinColumn followed by a
    // stable sort by groupColumn gives, at half the cost. The proxy then
    // counts as sorted by groupColumn.
    void sortGrouped(int groupColumn, int withinColumn, Qt::SortOrder order);
    // True while the rows are in the order of sortGrouped, until another sort.
    bool isGrouped() const { return m_withinColumn >= 0; }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct KeyCache;

    void dropKeys();

    // Sort keys of the sorted column, built once per row: a large list is
    // compared some n log n times, and tokenizing on every comparison would
    // cost far more than reading the rows did.
    std::unique_ptr<KeyCache> m_keys;
    // While sorted by sortGrouped: the column that orders rows of equal group.
    int m_withinColumn = -1;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace Tessora
