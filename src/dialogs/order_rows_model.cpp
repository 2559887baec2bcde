#include "dialogs/order_rows_model.h"

#include <QBrush>
#include <QColor>

OrderRowsModel::OrderRowsModel(const OrderTable &table, const LabelConfig &config, QObject *parent)
    : QAbstractTableModel(parent), _table(table), _all(production_order::plan_order(config, table)),
      _entry_of(table.rows.size(), -1), _quantity_problem(table.rows.size()), _ticked(table.rows.size(), 0)
{
    for (int column = 0; column < table.columns.size(); ++column)
        if (column != table.quantity_column)
            _value_columns << column;
    for (std::size_t i = 0; i < _all.entries.size(); ++i)
        _entry_of[std::size_t(_all.entries[i].row)] = int(i);
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        QString problem;
        if (!row_quantity(table, table.rows[row], &problem))
            _quantity_problem[row] = problem.isEmpty() ? QStringLiteral("Quantidade ilegível") : problem;
        if (_entry_of[row] >= 0) {
            _ticked[row] = 1;
            ++_ticked_count;
        }
    }
}

int OrderRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_table.rows.size()); }

int OrderRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FIRST_VALUE_COLUMN + int(_value_columns.size());
}

QVariant OrderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t row = std::size_t(index.row());
    const int column = index.column();
    const int entry = _entry_of[row];
    const QString &problem = _quantity_problem[row];
    if (column == TICK_COLUMN) {
        if (role == Qt::CheckStateRole)
            return _ticked[row] ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole && entry < 0)
            return problem.isEmpty() ? QStringLiteral("Quantidade 0: a linha não imprime.") : problem;
        return {};
    }
    if (role == Qt::ForegroundRole) {
        if (!problem.isEmpty() && column == QUANTITY_COLUMN)
            return QBrush(QColor(QStringLiteral("#b91c1c")));
        if (entry < 0 || !_ticked[row])
            return QBrush(QColor(QStringLiteral("#9ca3af")));
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const bool number = column == LINE_COLUMN || column == PRINTED_ROWS_COLUMN || column == PRINTED_TOTAL_COLUMN
                            || (column == QUANTITY_COLUMN && problem.isEmpty());
        return number ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const OrderRow &data_row = _table.rows[row];
    if (column == LINE_COLUMN)
        return data_row.line;
    if (column >= FIRST_VALUE_COLUMN)
        return data_row.values.value(_value_columns.value(column - FIRST_VALUE_COLUMN));
    if (column == QUANTITY_COLUMN) {
        if (!problem.isEmpty())
            return problem;
        return entry >= 0 ? QString::number(_all.entries[std::size_t(entry)].quantity) : QStringLiteral("0");
    }
    if (entry < 0)
        return {};
    const PrintRows &print = _all.entries[std::size_t(entry)].print;
    return column == PRINTED_ROWS_COLUMN ? QString::number(print.rows) : QString::number(print.total);
}

QVariant OrderRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole) {
        if (section == TICK_COLUMN)
            return QStringLiteral("Desmarque as linhas que não devem ser impressas (espaço marca e desmarca).");
        if (section == PRINTED_ROWS_COLUMN)
            return QStringLiteral("Linhas impressas: as linhas de etiquetas que a quantidade ocupa nas colunas da etiqueta.");
        if (section == PRINTED_TOTAL_COLUMN)
            return QStringLiteral("Total impresso: as etiquetas que saem, com as colunas das linhas completas.");
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TICK_COLUMN:
        return QString();
    case LINE_COLUMN:
        return QStringLiteral("Linha");
    case QUANTITY_COLUMN:
        return _table.quantity_column >= 0 ? _table.columns.value(_table.quantity_column) : QStringLiteral("Quantidade");
    case PRINTED_ROWS_COLUMN:
        return QStringLiteral("Linhas");
    case PRINTED_TOTAL_COLUMN:
        return QStringLiteral("Etiquetas");
    default:
        return _table.columns.value(_value_columns.value(section - FIRST_VALUE_COLUMN));
    }
}

Qt::ItemFlags OrderRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == TICK_COLUMN) {
        if (can_tick(index.row()))
            flags |= Qt::ItemIsUserCheckable;
        else
            flags &= ~Qt::ItemIsEnabled;
    }
    return flags;
}

bool OrderRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != TICK_COLUMN || role != Qt::CheckStateRole || !can_tick(index.row()))
        return false;
    set_ticked(index.row(), Qt::CheckState(value.toInt()) == Qt::Checked);
    return true;
}

QString OrderRowsModel::quantity_problem(int row) const
{
    return row >= 0 && row < rowCount() ? _quantity_problem[std::size_t(row)] : QString();
}

bool OrderRowsModel::can_tick(int row) const { return row >= 0 && row < rowCount() && _entry_of[std::size_t(row)] >= 0; }

bool OrderRowsModel::is_ticked(int row) const { return row >= 0 && row < rowCount() && _ticked[std::size_t(row)]; }

void OrderRowsModel::set_ticked(int row, bool ticked)
{
    if (!can_tick(row) || bool(_ticked[std::size_t(row)]) == ticked)
        return;
    _ticked[std::size_t(row)] = ticked ? 1 : 0;
    _ticked_count += ticked ? 1 : -1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit ticksChanged();
}

void OrderRowsModel::set_all_ticked(bool ticked)
{
    bool changed = false;
    for (const production_order::OrderEntry &entry : _all.entries) {
        char &mark = _ticked[std::size_t(entry.row)];
        if (bool(mark) != ticked) {
            mark = ticked ? 1 : 0;
            _ticked_count += ticked ? 1 : -1;
            changed = true;
        }
    }
    if (!changed)
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit ticksChanged();
}

production_order::OrderPlan OrderRowsModel::plan() const
{
    production_order::OrderPlan plan;
    // A quantity that cannot be read stops the order even though its row
    // cannot be ticked: the sheet asked for labels that would not print.
    plan.unreadable = _all.unreadable;
    for (const production_order::OrderEntry &entry : _all.entries) {
        if (!_ticked[std::size_t(entry.row)])
            continue;
        plan.requested += entry.print.requested;
        plan.rows += entry.print.rows;
        plan.total += entry.print.total;
        plan.entries.push_back(entry);
    }
    return plan;
}
