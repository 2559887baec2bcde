#pragma once

#include "model/document.h"
#include "output/order_table.h"
#include "output/production_order.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The rows of a production order as the print dialog lists them: a tick per
// row, the file's line, the quantity as read (or why it cannot be read), the
// printed rows and labels it gives on the label's columns, and the values of
// every column but the quantity. Every row that prints starts
// ticked; a row with quantity 0 or an unreadable quantity cannot be ticked.
// The table is read, never copied: it must outlive the model.
class OrderRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OrderRowsModel(const OrderTable &table, const LabelConfig &config, QObject *parent = nullptr);

    // The tick, the line and what the row prints come first, where they stay
    // in sight however many columns the file has; the file's values follow.
    static constexpr int TICK_COLUMN = 0;
    static constexpr int LINE_COLUMN = 1;
    static constexpr int QUANTITY_COLUMN = 2;
    static constexpr int PRINTED_ROWS_COLUMN = 3;
    static constexpr int PRINTED_TOTAL_COLUMN = 4;
    static constexpr int FIRST_VALUE_COLUMN = 5;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Why the row's quantity cannot be read; empty when it can.
    QString quantity_problem(int row) const;
    // Whether the row (an index into OrderTable::rows) has labels to print.
    bool can_tick(int row) const;
    bool is_ticked(int row) const;
    // Ticking a row that cannot be ticked does nothing.
    void set_ticked(int row, bool ticked);
    void set_all_ticked(bool ticked);
    int ticked_count() const { return _ticked_count; }

    // The ticked rows as they print, in the file's order.
    production_order::OrderPlan plan() const;

signals:
    void ticksChanged();

private:
    const OrderTable &_table;
    QList<int> _value_columns;
    // Every row that prints, from plan_order, and for each table row its entry (-1: none).
    production_order::OrderPlan _all;
    std::vector<int> _entry_of;
    std::vector<QString> _quantity_problem;
    std::vector<char> _ticked;
    int _ticked_count = 0;
};
