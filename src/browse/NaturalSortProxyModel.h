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
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace Tessora
