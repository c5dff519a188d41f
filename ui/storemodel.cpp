/*
 * Presents a store's visible records as table rows, reading cell values from the store on demand.
 * The only things held are the list of record numbers and the store generation it was built from;
 * refresh compares these with the store to choose between a rebuild and a repaint. Edits pass
 * through the optional filter into one store operation, and the optional hooks can replace a
 * cell's text or background.
 */
#include "ui/storemodel.h"

#include <QBrush>

#include "base/host.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"

namespace zelvan {

storemodel::storemodel(store& s, std::vector<storecolumn> columns, QObject* parent)
    : QAbstractTableModel(parent), store_(s), cols_(std::move(columns)) {
  mapvisible();
}

void storemodel::mapvisible() {
  visible_ = visiblerecords(store_);
  generation_ = store_.generation();
}

void storemodel::refresh() {
  // A changed generation or count means the row list may be out of date, so the views must drop
  // their indexes in a full reset. Otherwise the rows stand and a repaint is enough, which keeps
  // the selection.
  if (store_.generation() != generation_ || int(visible_.size()) != store_.count()) {
    beginResetModel();
    mapvisible();
    endResetModel();
    return;
  }
  if (!visible_.empty())
    emit dataChanged(index(0, 0), index(int(visible_.size()) - 1, columnCount() - 1));
}

void storemodel::setcolumncolors(int column, const QColor& fore, const QColor& back) {
  if (column < 0 || column >= int(cols_.size())) return;
  // The colour list stays empty until the first column is coloured, which is why data checks its
  // size before indexing it.
  if (column_colors_.size() < cols_.size()) column_colors_.resize(cols_.size());
  if (fore.isValid()) column_colors_[size_t(column)].first = fore;
  if (back.isValid()) column_colors_[size_t(column)].second = back;
  if (!visible_.empty()) emit dataChanged(index(0, column), index(int(visible_.size()) - 1, column));
}

void storemodel::setcaption(int column, const QString& caption) {
  if (column < 0 || column >= int(cols_.size())) return;
  cols_[size_t(column)].caption = caption;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

int storemodel::recordat(int row) const {
  return row >= 0 && row < int(visible_.size()) ? visible_[size_t(row)] : 0;
}

int storemodel::rowof(int record) const {
  for (size_t i = 0; i < visible_.size(); ++i)
    if (visible_[i] == record) return int(i);
  return -1;
}

int storemodel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(visible_.size());
}

int storemodel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(cols_.size());
}

QVariant storemodel::data(const QModelIndex& index, int role) const {
  int rec = recordat(index.row());
  if (!rec || index.column() < 0 || index.column() >= int(cols_.size())) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    // The hook's text wins for the edit role too, so an editor opens with that text and not with
    // the stored value.
    if (celltext)
      if (std::optional<QString> t = celltext(rec, index.column())) return *t;
    int f = store_.fieldindex(cols_[size_t(index.column())].field);
    if (f < 0) return {};
    const fielddef& d = store_.fields()[size_t(f)];
    if (d.kind == fieldkind::number) return QString::number(store_.number_in(rec, f), 'f', d.decimals);
    return QString::fromLatin1(trim(store_.raw_in(rec, f)).c_str());
  }
  if (role == Qt::BackgroundRole) {
    // A valid colour for the single cell comes before the column's background.
    if (cellcolor) {
      QColor c = cellcolor(rec, index.column());
      if (c.isValid()) return QBrush(c);
    }
    if (size_t(index.column()) < column_colors_.size() && column_colors_[size_t(index.column())].second.isValid())
      return QBrush(column_colors_[size_t(index.column())].second);
  }
  if (role == Qt::ForegroundRole && size_t(index.column()) < column_colors_.size() &&
      column_colors_[size_t(index.column())].first.isValid())
    return QBrush(column_colors_[size_t(index.column())].first);
  return {};
}

QVariant storemodel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal)
    return section >= 0 && section < int(cols_.size()) ? cols_[size_t(section)].caption : QVariant();
  // Rows are headed by record number, not position: with records 1 and 3 visible, the second row
  // is headed 3.
  int rec = recordat(section);
  return rec ? QVariant(rec) : QVariant();
}

Qt::ItemFlags storemodel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() < int(cols_.size()) && cols_[size_t(index.column())].editable)
    f |= Qt::ItemIsEditable;
  return f;
}

bool storemodel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  int rec = recordat(index.row());
  if (!rec || index.column() >= int(cols_.size()) || !cols_[size_t(index.column())].editable) return false;
  const std::string& field = cols_[size_t(index.column())].field;
  int f = store_.fieldindex(field);
  if (f < 0) return false;
  std::string typed = value.toString().toLatin1().toStdString();
  // The filter runs before the operation begins, so a refused edit leaves the store untouched.
  if (filter) {
    auto v = filter(rec, field, typed);
    if (!v) return false;
    typed = *v;
  }
  db::beginop();
  store_.set_in(rec, f, typed);
  // This runs while the operation is still open, before it is known whether the commit succeeds.
  if (edited) edited(rec, field);
  if (!db::commitop()) {
    lasterror = QString::fromStdString(db::lasterror());
    current_host().message(db::lasterror());
    // Repaints the cells from the store, so the grid shows what it holds after the failed commit.
    refresh();
    return false;
  }
  lasterror.clear();
  // Takes the generation left by this edit as already seen, so the next refresh does not reset the
  // grid on its account.
  generation_ = store_.generation();
  emit dataChanged(index, index);
  return true;
}

}  // namespace zelvan
